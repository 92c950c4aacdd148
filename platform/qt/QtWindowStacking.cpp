#include "platform/qt/QtWindowStacking.h"

#include <QApplication>
#include <QEvent>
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

}  // namespace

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
