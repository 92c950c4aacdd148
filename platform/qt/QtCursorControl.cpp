/*
 * Shows the requested pointer shape as the application's single override cursor, and clears all
 * overrides for Default.
 */
#include "platform/qt/QtCursorControl.h"

#include <QCursor>
#include <QGuiApplication>

namespace velmora {

void QtCursorControl::Set(CursorShape shape) {
    current_ = shape;
    Qt::CursorShape qtShape = Qt::ArrowCursor;
    switch (shape) {
    // Default pops every stacked override, including any pushed elsewhere, so the ordinary cursor
    // shows again.
    case CursorShape::Default:
        while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
        return;
    case CursorShape::Arrow: qtShape = Qt::ArrowCursor; break;
    case CursorShape::Hand: qtShape = Qt::PointingHandCursor; break;
    case CursorShape::Busy: qtShape = Qt::WaitCursor; break;
    }
    // Changing an existing override instead of pushing another keeps the stack one deep however
    // often this is called.
    if (QGuiApplication::overrideCursor() == nullptr)
        QGuiApplication::setOverrideCursor(QCursor(qtShape));
    else
        QGuiApplication::changeOverrideCursor(QCursor(qtShape));
}

}  // namespace velmora
