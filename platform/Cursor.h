#pragma once
// The screen's mouse pointer, set directly as the long operations and hover feedback do.

namespace velmora {

enum class CursorShape { Default, Arrow, Hand, Busy };

class CursorControl {
public:
    virtual ~CursorControl() = default;
    virtual CursorShape Current() const = 0;
    virtual void Set(CursorShape shape) = 0;
};

}  // namespace velmora
