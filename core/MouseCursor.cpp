/*
 * Switches the cursor shape, remembering the shape it had before the first change and restoring it
 * on destruction.
 */
#include "core/MouseCursor.h"

namespace velmora {

CMouseCursor::~CMouseCursor() {
    if (control_ && previous_) control_->Set(*previous_);
}

void CMouseCursor::SetCursor(CursorShape shape) {
    if (!control_) return;
    if (!previous_) previous_ = control_->Current();
    control_->Set(shape);
}

}  // namespace velmora
