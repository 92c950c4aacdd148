#pragma once
// One running instance per program file and user: a lock file in the user's own runtime folder
// (private to the user), named after a hash of the program's absolute path. The lock goes with
// the object; a lock left behind by a process that no longer runs is taken over.

#include <QString>
#include <memory>

#include "platform/SingleInstance.h"

class QLockFile;

namespace velmora {

class QtSingleInstance : public SingleInstance {
public:
    // The lock of this program (QCoreApplication::applicationFilePath) in the runtime folder.
    QtSingleInstance();
    // The lock at an explicit lock-file path.
    explicit QtSingleInstance(const QString& lockFilePath);
    ~QtSingleInstance() override;

    InstanceLock TryAcquire() override;
    std::string UnavailableReason() const override;
    // Gives the lock up (also done on destruction).
    void Release();

    const QString& LockFilePath() const { return path_; }
    // The lock-file path for a program file, in the given folder.
    static QString LockFilePathFor(const QString& programPath, const QString& folder);
    // The user's private runtime folder, or an empty text when there is none that only this
    // user can write.
    static QString PrivateRuntimeFolder();

private:
    QString path_;
    QString reason_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace velmora
