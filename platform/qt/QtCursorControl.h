#pragma once
// The application's mouse pointer as one override cursor: the last shape set stays until
// another is set; Default removes the override.

#include "platform/Cursor.h"

namespace velmora {

class QtCursorControl : public CursorControl {
public:
    CursorShape Current() const override { return current_; }
    void Set(CursorShape shape) override;

private:
    CursorShape current_ = CursorShape::Default;
};

}  // namespace velmora
