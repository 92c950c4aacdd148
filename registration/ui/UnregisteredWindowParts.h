#pragma once
// Pieces shared by the windows of the unregistered-remotes review: the background picture,
// the two tab buttons, the help frame, and the ten-row lists of text boxes paged by a vertical
// scroll bar.

#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace velmora {

// Rows a list shows at most; further entries are reached with the scroll bar.
inline constexpr int kReviewRowCount = 10;

// Positions shared by the remotes and the students window: the tabs and the help frame at the
// top, the column headers, the rows below them, the scroll bar at the right and the command
// buttons under the rows.
inline constexpr int kReviewWindowWidth = 562;
inline constexpr int kReviewHeaderTop = 68;
inline constexpr int kReviewHeaderHeight = 28;
inline constexpr int kReviewRowsTop = kReviewHeaderTop + kReviewHeaderHeight;
inline constexpr int kReviewRowHeight = 26;
inline constexpr int kReviewListLeft = 16;    // the unlabelled position column
inline constexpr int kReviewSerialWidth = 48;
inline constexpr int kReviewFirstColumnX = kReviewListLeft + kReviewSerialWidth;
inline constexpr int kReviewListRight = 524;  // the scroll bar follows
inline constexpr int kReviewButtonsTop = kReviewRowsTop + kReviewRowCount * kReviewRowHeight + 16;

// The two tab buttons at the top: the remotes window's and the students window's. The one of
// the window they sit on is shown current.
struct ReviewTabs {
    QPushButton* remotes;   // CmdUnRegisteredRazarazs "Unregistered Quillora(s)"
    QPushButton* students;  // CmdUnRegisteredStudents "Unregistered Student(s)"
};
ReviewTabs AddReviewTabs(QWidget* window, bool remotesWindow);

// A painted background covering the window, placed under every control.
QWidget* AddReviewBackground(QWidget* window);

// A command button with the control's name.
QPushButton* AddReviewButton(QWidget* window, const char* name, const QString& caption, const QRect& place);

// The tab button that stands for the window it sits on: shown pressed, and a click does
// nothing.
void MarkCurrentTab(QPushButton* button);

// The frame labelled "Help" with an information picture; its balloon is attached by the window.
QGroupBox* AddHelpFrame(QWidget* window, const QRect& place);

// A label with the control's name, showing a fixed text.
QWidget* AddReviewLabel(QWidget* window, const char* name, const QString& text, const QRect& place);

// The row controls of a list: one text box per column and row (element 0 of each column exists
// from the start, further rows directly below), and the scroll bar choosing the first entry
// shown. PageUp and PageDown in a column's box move the scroll bar to its minimum or maximum
// and focus that column's first or last row.
class ReviewRows : public QObject {
    Q_OBJECT
public:
    struct Column {
        const char* name;
        int x;
        int width;
        Qt::Alignment alignment;
    };

    // A column of text boxes under its header button; the first column is the unlabelled
    // position column.
    struct ListColumn {
        const char* headerName;
        const char* caption;
        Column rows;
    };

    ReviewRows(QWidget* window, std::vector<Column> columns, int top, int rowHeight,
               QScrollBar* scrollBar);

    // The header buttons (no action of their own), the rows and the scroll bar of a list window
    // at the shared positions. The header buttons are returned in column order.
    static ReviewRows* AddList(QWidget* window, const std::vector<ListColumn>& columns,
                               std::vector<QPushButton*>* headers);

    int RowCount() const { return rowCount_; }
    int ColumnCount() const { return static_cast<int>(cells_.size()); }
    QLineEdit* Cell(int column, int row) const;
    int RowTop(int row) const { return top_ + row * rowHeight_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }
    // Creates the next element of every column below the last row and shows it.
    void AddRow();
    // Removes the elements 1 and up.
    void RemoveExtraRows();
    // Runs when the scroll bar's value changes.
    void SetOnScroll(std::function<void()> onScroll) { onScroll_ = std::move(onScroll); }

    // Scroll bar for count entries over the rows: minimum 0, maximum count minus the rows, shown
    // at value 0 only when count is above 9.
    void SetScrollRange(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool PageKey(int column, const QKeyEvent* key);

    QWidget* window_;
    std::vector<Column> columns_;
    std::vector<std::vector<QLineEdit*>> cells_;  // [column][row]
    int top_;
    int rowHeight_;
    int rowCount_ = 0;
    QScrollBar* scrollBar_;
    std::function<void()> onScroll_;
};

}  // namespace velmora
