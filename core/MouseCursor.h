#pragma once
// The busy cursor of a long operation: set on creation of the first SetCursor, restored when
// the object goes, also on an early return.

#include <optional>

#include "platform/Cursor.h"

namespace velmora {

class CMouseCursor {
public:
    explicit CMouseCursor(CursorControl* control) : control_(control) {}
    ~CMouseCursor();
    CMouseCursor(const CMouseCursor&) = delete;
    CMouseCursor& operator=(const CMouseCursor&) = delete;

    void SetCursor(CursorShape shape);

private:
    CursorControl* control_;
    std::optional<CursorShape> previous_;
};

}  // namespace velmora
