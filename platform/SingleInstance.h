#pragma once
// Detects another running instance of the program.

#include <string>

namespace velmora {

enum class InstanceLock {
    Acquired,       // this is the only instance
    HeldByAnother,  // another running instance holds the lock
    Unavailable,    // the lock could not be created or checked at all
};

class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    // Takes the instance lock.
    virtual InstanceLock TryAcquire() = 0;
    // Why the lock was unavailable (after TryAcquire gave Unavailable), for the user.
    virtual std::string UnavailableReason() const = 0;
};

}  // namespace velmora
