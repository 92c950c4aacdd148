#pragma once
// Acting on a modal window from the test that opens it: the call that shows the window returns
// only when the window closes, so the work waits on the event loop until the window is up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace velmora::test {

namespace detail {

// Looks for the modal window after delay milliseconds, then again every 5 ms until deadline.
// Each look schedules the next one with the work it carries, so nothing refers to itself and
// nothing is left behind once the window was found or the time is up.
template <typename T>
void LookForModal(std::function<void(T*)> work, QDeadlineTimer deadline, int delay) {
    QTimer::singleShot(delay, [work = std::move(work), deadline]() mutable {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
            work(modal);
            // Whatever the work left open is closed, so the test goes on.
            if (modal->isVisible()) modal->close();
            return;
        }
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "no modal window showed";
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        LookForModal<T>(std::move(work), deadline, 5);
    });
}

}  // namespace detail

// Runs work on the first modal window of type T that shows, then closes it. A window that does
// not show within ten seconds fails the test instead of hanging it.
template <typename T>
void WhenModalShows(std::function<void(T*)> work) {
    detail::LookForModal<T>(std::move(work), QDeadlineTimer(10000), 0);
}

}  // namespace velmora::test
