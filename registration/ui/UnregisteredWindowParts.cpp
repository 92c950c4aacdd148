/*
 * Builds the controls that the two review windows share: a painted background, command and tab
 * buttons, the help frame, labels, and ReviewRows. ReviewRows owns a grid of read-only text boxes
 * together with a vertical scroll bar. It starts with row 0, adds rows below on request, and
 * reports each scroll-bar change through one callback that the window sets and uses to redraw. It
 * also filters key presses on its boxes, so that Page Up and Page Down jump the scroll bar to
 * either end.
 */
#include "registration/ui/UnregisteredWindowParts.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace velmora {

namespace {

// The gradient's top and bottom colours and the colour of the band across the top edge.
const QColor kTopColour(236, 244, 232);
const QColor kBottomColour(250, 251, 248);
const QColor kBandColour(46, 110, 160);

class ReviewBackground : public QWidget {
public:
    explicit ReviewBackground(QWidget* parent) : QWidget(parent) {}

protected:
    // Fills the widget with a vertical gradient, then paints a 4-pixel band along its top.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, kTopColour);
        gradient.setColorAt(1, kBottomColour);
        p.fillRect(rect(), gradient);
        p.fillRect(QRect(0, 0, width(), 4), kBandColour);
    }
};

// Joins a name and an index with an underscore: TxtTotal and 3 give TxtTotal_3.
QString ElementName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

}  // namespace

QWidget* AddReviewBackground(QWidget* window) {
    auto* picture = new ReviewBackground(window);
    picture->setObjectName(QStringLiteral("Image1"));
    // Sized to the window at the time of the call; lower() places it below every sibling widget.
    picture->setGeometry(0, 0, window->width(), window->height());
    picture->lower();
    return picture;
}

QPushButton* AddReviewButton(QWidget* window, const char* name, const QString& caption, const QRect& place) {
    auto* button = new QPushButton(caption, window);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    // Enter in a text box never presses a button of these windows.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void MarkCurrentTab(QPushButton* button) {
    // Checkable and checked, so the button draws pressed. The toggled handler re-checks it
    // whenever a click unchecks it, so it always stays pressed.
    button->setCheckable(true);
    button->setChecked(true);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    QObject::connect(button, &QPushButton::toggled, button, [button](bool on) {
        if (!on) button->setChecked(true);
    });
}

ReviewTabs AddReviewTabs(QWidget* window, bool remotesWindow) {
    ReviewTabs tabs{};
    // Both tabs are 190 wide at y 16, starting at x 16 and 210, with a 4-pixel gap between them.
    tabs.remotes = AddReviewButton(window, "CmdUnRegisteredRazarazs", QStringLiteral("Unregistered Quillora(s)"),
                                   QRect(kReviewListLeft, 16, 190, 32));
    tabs.students = AddReviewButton(window, "CmdUnRegisteredStudents", QStringLiteral("Unregistered Student(s)"),
                                    QRect(kReviewListLeft + 194, 16, 190, 32));
    MarkCurrentTab(remotesWindow ? tabs.remotes : tabs.students);
    return tabs;
}

QGroupBox* AddHelpFrame(QWidget* window, const QRect& place) {
    auto* frame = new QGroupBox(QStringLiteral("Help"), window);
    frame->setObjectName(QStringLiteral("FrmHelp"));
    frame->setGeometry(place);
    auto* picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("PicHelp"));
    const int side = 24;
    picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(side, side));
    // The picture is centred across the frame and sits 6 pixels above its bottom: in an 80 by 56
    // frame, x = 28 and y = 26.
    picture->setGeometry((place.width() - side) / 2, place.height() - side - 6, side, side);
    // The whole frame, picture included, is the area the help balloon belongs to.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    return frame;
}

QWidget* AddReviewLabel(QWidget* window, const char* name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, window);
    label->setObjectName(QLatin1String(name));
    // Plain text, so the label's text is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The window is the QObject parent, so ReviewRows is deleted with it; the text boxes are children
// of the window itself.
ReviewRows::ReviewRows(QWidget* window, std::vector<Column> columns, int top, int rowHeight,
                       QScrollBar* scrollBar)
    : QObject(window),
      window_(window),
      columns_(std::move(columns)),
      cells_(columns_.size()),
      top_(top),
      rowHeight_(rowHeight),
      scrollBar_(scrollBar) {
    scrollBar_->setObjectName(QStringLiteral("VsScr"));
    // The range stays 0 to 0 and the bar stays hidden until SetScrollRange sets them.
    scrollBar_->setRange(0, 0);
    scrollBar_->hide();
    // Value changes go to onScroll_ only when a callback has been set.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] {
        if (onScroll_) onScroll_();
    });
    // Because row 0 exists from the start, both windows add further rows from index 1.
    AddRow();  // element 0
}

ReviewRows* ReviewRows::AddList(QWidget* window, const std::vector<ListColumn>& columns,
                                std::vector<QPushButton*>* headers) {
    std::vector<Column> rowColumns;
    for (const ListColumn& column : columns) {
        QPushButton* header =
            AddReviewButton(window, column.headerName, QString::fromLatin1(column.caption),
                            QRect(column.rows.x, kReviewHeaderTop, column.rows.width, kReviewHeaderHeight));
        // headers may be null; the students window passes null because it keeps no header buttons.
        if (headers) headers->push_back(header);
        rowColumns.push_back(column.rows);
    }
    auto* scrollBar = new QScrollBar(Qt::Vertical, window);
    // The scroll bar sits 4 pixels right of the list at x 528 and spans the ten rows: 10 × 26 =
    // 260 pixels from y 96.
    scrollBar->setGeometry(kReviewListRight + 4, kReviewRowsTop, 18, kReviewRowCount * kReviewRowHeight);
    return new ReviewRows(window, std::move(rowColumns), kReviewRowsTop, kReviewRowHeight, scrollBar);
}

QLineEdit* ReviewRows::Cell(int column, int row) const {
    // Returns null for any column or row outside the grid.
    if (column < 0 || column >= ColumnCount() || row < 0 || row >= rowCount_) return nullptr;
    return cells_[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
}

void ReviewRows::AddRow() {
    // The new row's index is the current count, so RowTop places it directly under the last row.
    const int row = rowCount_;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const Column& column = columns_[c];
        auto* box = new QLineEdit(window_);
        box->setObjectName(ElementName(column.name, row));
        box->setReadOnly(true);
        box->setAlignment(column.alignment);
        box->setGeometry(column.x, RowTop(row), column.width, rowHeight_);
        // Every box is filtered so Page Up and Page Down reach PageKey.
        box->installEventFilter(this);
        // Shown explicitly, since the window may already be visible when a row is added.
        box->show();
        cells_[c].push_back(box);
    }
    ++rowCount_;
}

void ReviewRows::RemoveExtraRows() {
    for (auto& column : cells_) {
        // Element 0 of each column is kept; only the later boxes are deleted.
        while (column.size() > 1) {
            delete column.back();
            column.pop_back();
        }
    }
    // Leaves at most row 0, matching the boxes that remain.
    rowCount_ = std::min(rowCount_, 1);
}

void ReviewRows::SetScrollRange(int count) {
    // The blocker keeps the range and value changes from calling onScroll_; callers redraw after
    // this call.
    const QSignalBlocker quiet(scrollBar_);
    // The maximum is count minus the rows, floored at 0: 25 entries over 10 rows give 15, and 4
    // entries over 4 rows give 0.
    scrollBar_->setRange(0, std::max(0, count - rowCount_));
    scrollBar_->setPageStep(rowCount_);
    scrollBar_->setValue(0);
    // With exactly 10 entries over 10 rows, the bar is shown although its maximum is 0.
    scrollBar_->setVisible(count > kReviewRowCount - 1);
}

bool ReviewRows::PageKey(int column, const QKeyEvent* key) {
    // Page Up goes to the first entry and focuses row 0 of the same column; returning true
    // consumes the key.
    if (key->key() == Qt::Key_PageUp) {
        scrollBar_->setValue(scrollBar_->minimum());
        Cell(column, 0)->setFocus();
        return true;
    }
    if (key->key() == Qt::Key_PageDown) {
        scrollBar_->setValue(scrollBar_->maximum());
        // Page Down goes to the last scroll position and focuses the bottom row of the same
        // column.
        Cell(column, rowCount_ - 1)->setFocus();
        return true;
    }
    // Any other key is left to the box.
    return false;
}

bool ReviewRows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (int c = 0; c < ColumnCount(); ++c) {
            const auto& column = cells_[static_cast<std::size_t>(c)];
            // Finds the column that holds the box; PageKey's result decides whether the key is
            // consumed.
            if (std::find(column.begin(), column.end(), watched) != column.end())
                return PageKey(c, static_cast<QKeyEvent*>(event));
        }
    }
    // Events that are not key presses, or that come from objects outside the grid, get the default
    // handling.
    return QObject::eventFilter(watched, event);
}

}  // namespace velmora
