#include "platform/qt/QtWindowStacking.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace velmora {

namespace {

// A window of the program's own: not a tool tip, pop-up menu or balloon.
bool IsOwnWindow(const QWidget* w) {
    if (w == nullptr || !w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

bool IsModal(const QWidget* w) { return w->windowModality() != Qt::NonModal; }

bool StaysOnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// True when window stands, through its chain of transient parents, over other.
bool StandsOver(const QWindow* window, const QWindow* other) {
    for (const QWindow* w = window; w != nullptr; w = w->transientParent())
        if (w == other) return true;
    return false;
}

// The frame the window manager drew around a window with a title bar, as the window system tells it
// now; none while it is not drawn, and none for a window without a title bar (whose native window
// the same window manager leaves misinformed).
QMargins FrameOf(const QWidget* w) {
    if (w->windowFlags().testFlag(Qt::FramelessWindowHint) || w->windowHandle() == nullptr)
        return {};
    const QMargins frame = w->windowHandle()->frameMargins();
    const bool drawn = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 &&
                       frame.bottom() >= 0 && !frame.isNull();
    return drawn ? frame : QMargins();
}

// The frame box will be given: its own once drawn, before that the one of another window with a
// title bar showing.
QMargins ExpectedFrame(const QWidget* box, const QWidget* owner) {
    if (box->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    QMargins frame = FrameOf(box);
    if (frame.isNull()) frame = FrameOf(owner);
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (!frame.isNull()) break;
        if (w != box && IsOwnWindow(w) && w->isVisible()) frame = FrameOf(w);
    }
    return frame;
}

// Centres box on owner, taking box's frame to be frame; see StandCentredOn.
void Centre(QWidget* box, const QWidget* owner, const QMargins& frame) {
    QRect outer = QRect(QPoint(0, 0), box->size()).marginsAdded(frame);
    // Where owner's widget stands: its native window's own idea of its place can be stale.
    outer.moveCenter(owner->geometry().marginsAdded(FrameOf(owner)).center());
    if (const QScreen* screen = owner->screen()) {
        // Wholly on the screen: a box larger than the room around its owner keeps to the edge.
        const QRect free = screen->availableGeometry();
        outer.moveRight(std::min(outer.right(), free.right()));
        outer.moveBottom(std::min(outer.bottom(), free.bottom()));
        outer.moveLeft(std::max(outer.left(), free.left()));
        outer.moveTop(std::max(outer.top(), free.top()));
    }
    // The place of the box's contents, which no reading of frames can shift.
    box->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), box->size()));
}

// Centres a box once more when the window manager has framed it, if its frame is not the one it
// was centred with, and whenever its owner moves before that (a window shown just before the box,
// which the window manager places only now). It ends once the box's frame is known, or with the
// box.
class CentreWhenFramed : public QObject {
public:
    CentreWhenFramed(QWidget* box, QWidget* owner, const QMargins& frame)
        : QObject(box), box_(box), owner_(owner), frame_(frame) {
        box->installEventFilter(this);
        if (box->windowHandle() != nullptr) box->windowHandle()->installEventFilter(this);
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (owner_.isNull() || !box_->isVisible()) {
            End();
        } else if (watched == owner_) {
            if (type == QEvent::Move || type == QEvent::Resize) Settle(true);
        } else if (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize ||
                   type == QEvent::WindowActivate) {
            Settle(false);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Settle(bool ownerMoved) {
        const QMargins frame = FrameOf(box_);
        if (frame.isNull()) {
            if (ownerMoved) Centre(box_, owner_.data(), frame_);
            return;
        }
        if (frame != frame_ || ownerMoved) Centre(box_, owner_.data(), frame);
        End();
    }
    void End() {
        owner_ = nullptr;  // the filters go with this object
        deleteLater();
    }

    QWidget* box_;
    QPointer<QWidget> owner_;
    QMargins frame_;
};

}  // namespace

void StandCentredOn(QWidget* box, QWidget* owner) {
    if (box == nullptr || owner == nullptr || owner == box || !owner->isVisible() ||
        owner->isMinimized())
        return;
    const QMargins frame = ExpectedFrame(box, owner);
    Centre(box, owner, frame);
    if (!box->windowFlags().testFlag(Qt::FramelessWindowHint))
        new CentreWhenFramed(box, owner, frame);
}

WindowStacking::WindowStacking(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

WindowStacking::~WindowStacking() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

QWidget* WindowStacking::OwnerForModal(const QWidget* modal) const {
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        QWidget* w = it->data();
        if (w == nullptr || w == modal || !w->isVisible() || w->isMinimized()) continue;
        if (StaysOnTop(w) || IsModal(w)) return w;
    }
    return nullptr;
}

QWidget* WindowStacking::WindowInFront() const {
    const auto showing = [](const QWidget* w) { return w->isVisible() && !w->isMinimized(); };
    // The window a window belongs to: its parent widget's window.
    const auto above = [](const QWidget* w) {
        return w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr;
    };
    std::vector<QWidget*> candidates{QApplication::activeWindow()};
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) candidates.push_back(it->data());
    for (QWidget* window : candidates) {
        for (QWidget* w = window; w != nullptr; w = above(w))
            if (showing(w)) return w;
    }
    return nullptr;
}

void WindowStacking::Remember(QWidget* window) {
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; }),
                 order_.end());
    order_.emplace_back(window);
}

bool WindowStacking::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::WindowActivate) && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (IsOwnWindow(window)) {
            // The show event comes before the window is mapped, so the window manager learns of
            // the transient parent with the window itself.
            if (type == QEvent::Show && IsModal(window)) {
                QWidget* owner = OwnerForModal(window);
                QWindow* own = window->windowHandle();
                QWindow* over = owner != nullptr ? owner->windowHandle() : nullptr;
                // A window shown again never stands over one that already stands over it.
                if (own != nullptr && over != nullptr && !StandsOver(over, own)) own->setTransientParent(over);
            }
            Remember(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velmora
