#pragma once
// Detects another running instance of the program.

namespace velmora {

class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    // Takes the instance lock; false when another instance holds it.
    virtual bool TryAcquire() = 0;
};

}  // namespace velmora
