#include "platform/qt/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "core/Limits.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowStacking.h"

namespace velmora {

namespace {

QMessageBox::StandardButtons ButtonsFor(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconFor(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The style's picture of a message box's icon, as a message box itself draws it.
QStyle::StandardPixmap PixmapFor(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Critical: return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Question: return QStyle::SP_MessageBoxQuestion;
    case QMessageBox::Warning: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

// The answer of a box closed without a button: what Esc would have chosen.
MsgResult DismissedResult(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return MsgResult::Ok;
    case MsgButtons::YesNo: return MsgResult::No;
    default: return MsgResult::Cancel;
    }
}

MsgResult ResultOf(QMessageBox::StandardButton pressed, MsgButtons buttons) {
    switch (pressed) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Retry: return MsgResult::Retry;
    default: return DismissedResult(buttons);
    }
}

// A message box whose text is followed by a table: the text as a message box shows it, the
// table in a read-only box below it, as large as its lines within most of the screen.
class TableBox : public QDialog {
public:
    static constexpr int kLeastWidth = 480;  // the instructions above the table read in lines, not a column

    TableBox(QWidget* parent, const QString& text, const QString& table, MsgButtons buttons, MsgIcon icon)
        : QDialog(parent) {
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        auto* view = new QPlainTextEdit(this);
        view->setObjectName(QLatin1String(QtMessageBoxes::kTableName));
        view->setReadOnly(true);
        view->setLineWrapMode(QPlainTextEdit::NoWrap);
        view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        view->setPlainText(table);

        const QFontMetrics fm(view->font());
        int widest = 0;
        const QStringList lines = table.split(QLatin1Char('\n'));
        for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
        const QScreen* where = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
        const QRect screen = where != nullptr ? where->availableGeometry() : QRect(0, 0, 1024, 768);
        const int frame = 2 * view->frameWidth() + 2 * qRound(view->document()->documentMargin()) + 4;
        const int bar = view->verticalScrollBar()->sizeHint().width();
        const int widestAllowed = screen.width() * 9 / 10 - 60;
        const int width = std::clamp(widest + frame + bar, std::min(kLeastWidth, widestAllowed), widestAllowed);
        const int height =
            std::min(static_cast<int>(lines.size()) * fm.lineSpacing() + frame + bar, screen.height() / 2);
        view->setFixedSize(width, height);

        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("qt_msgbox_label"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* iconLabel = new QLabel(this);
        const QMessageBox::Icon standard = IconFor(icon);
        if (standard != QMessageBox::NoIcon) {
            const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            iconLabel->setPixmap(
                style()->standardIcon(PixmapFor(standard), nullptr, this).pixmap(size, size));
        }
        auto* box = new QDialogButtonBox(
            QDialogButtonBox::StandardButtons(static_cast<int>(ButtonsFor(buttons))), this);
        // Enter presses the first button, as in any message box.
        if (!box->buttons().isEmpty()) {
            auto* first = qobject_cast<QPushButton*>(box->buttons().constFirst());
            if (first != nullptr) {
                first->setDefault(true);
                first->setFocus();
            }
        }
        connect(box, &QDialogButtonBox::clicked, this, [this, box](QAbstractButton* button) {
            pressed_ = static_cast<QMessageBox::StandardButton>(box->standardButton(button));
            accept();
        });

        auto* grid = new QGridLayout(this);
        grid->addWidget(iconLabel, 0, 0, Qt::AlignTop);
        grid->addWidget(label, 0, 1);
        grid->addWidget(view, 1, 0, 1, 2);
        grid->addWidget(box, 2, 0, 1, 2);
        grid->setColumnStretch(1, 1);
        grid->setSizeConstraint(QLayout::SetFixedSize);
        label->setFixedWidth(width - (iconLabel->pixmap().isNull() ? 0 : iconLabel->sizeHint().width()) -
                             grid->horizontalSpacing());
        iconLabel->setVisible(standard != QMessageBox::NoIcon);
        // Its final size before it shows, so that it is centred on the window it stands over.
        grid->activate();
        adjustSize();
    }

    QMessageBox::StandardButton Pressed() const { return pressed_; }

private:
    QMessageBox::StandardButton pressed_ = QMessageBox::NoButton;
};

// A box that stands centred on the window it belongs to, with that window's icon (the program's),
// also where it is no child of that window. It is placed as it shows, when its size is final and
// before the window manager maps it.
template <class Box>
class CentredBox : public Box {
public:
    template <class... Args>
    explicit CentredBox(QWidget* owner, Args&&... args)
        : Box(std::forward<Args>(args)...), owner_(owner) {
        if (owner != nullptr) this->setWindowIcon(owner->windowIcon());
    }

protected:
    void showEvent(QShowEvent* event) override {
        Box::showEvent(event);
        if (!owner_.isNull()) StandCentredOn(this, owner_.data());
    }

private:
    QPointer<QWidget> owner_;
};

// Shows a box made for the call modally, titled (the program's name when title is empty), and
// gives the answer of the button pressed(box) names. A parent closed while the box waits takes
// the box with it; the box then counts as closed without a button.
template <class Box, class Pressed>
MsgResult Ask(Box* made, const std::string& title, MsgButtons buttons, Pressed pressed) {
    QPointer<Box> box = made;
    box->setWindowTitle(title.empty() ? QString::fromLatin1(kProgramName) : FromCp1252(title));
    box->exec();
    if (box.isNull()) return DismissedResult(buttons);
    const QMessageBox::StandardButton button = pressed(*box);
    delete box.data();
    return ResultOf(button, buttons);
}

}  // namespace

QWidget* QtMessageBoxes::Owner() const {
    if (stacking_ == nullptr) return QApplication::activeWindow();
    QWidget* over = stacking_->OwnerForModal();
    return over != nullptr ? over : stacking_->WindowInFront();
}

QWidget* QtMessageBoxes::Parent() const {
    // Over a top-most or modal window the box has no parent widget: as it shows it becomes that
    // window's transient (WindowStacking), is centred on it, and does not go with it when the
    // program closes that window itself (the progress window at the end of a load).
    if (stacking_ != nullptr && stacking_->OwnerForModal() != nullptr) return nullptr;
    return Owner();
}

MsgResult QtMessageBoxes::Show(const std::string& text, const std::string& title, MsgButtons buttons,
                               MsgIcon icon) {
    auto* box = new CentredBox<QMessageBox>(Owner(), Parent());
    box->setTextFormat(Qt::PlainText);
    box->setText(FromCp1252(text));
    box->setIcon(IconFor(icon));
    box->setStandardButtons(ButtonsFor(buttons));
    return Ask(box, title, buttons,
               [](const QMessageBox& b) { return b.standardButton(b.clickedButton()); });
}

MsgResult QtMessageBoxes::ShowWithTable(const std::string& text, const std::string& table,
                                        const std::string& title, MsgButtons buttons, MsgIcon icon) {
    const auto lines = [](const std::string& bytes) {
        return FromCp1252(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    };
    return Ask(
        new CentredBox<TableBox>(Owner(), Parent(), lines(text), lines(table), buttons, icon),
        title, buttons, [](const TableBox& b) { return b.Pressed(); });
}

}  // namespace velmora
