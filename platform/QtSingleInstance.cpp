/*
 * Allows one running instance per program location through a QLockFile in the temporary folder,
 * named from a hash of the program's absolute path. TryAcquire takes the lock without waiting. If
 * the lock is held by a process that no longer exists on this machine, it removes that lock and
 * tries once more. Release, which the destructor also runs, unlocks the file and drops it.
 */
#include "platform/QtSingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>
#include <csignal>

namespace velmora {

namespace {

QString TempFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder;
}

bool ProcessIsGone(qint64 pid) {
    if (pid <= 0) return true;
    // Signal 0 only checks for the process. ESRCH means none exists, while any other failure, such
    // as EPERM for another user's process, counts as alive. A pid at or below 0 counts as gone,
    // since kill would then address process groups.
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

}  // namespace

QString QtSingleInstance::LockFilePathFor(const QString& programPath, const QString& folder) {
    const QString absolute = QFileInfo(programPath).absoluteFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("velmora-") + QString::fromLatin1(hash) +
                                 QStringLiteral(".lock"));
}

QtSingleInstance::QtSingleInstance()
    : QtSingleInstance(LockFilePathFor(QCoreApplication::applicationFilePath(), TempFolder())) {}

QtSingleInstance::QtSingleInstance(const QString& lockFilePath) : path_(lockFilePath) {}

QtSingleInstance::~QtSingleInstance() { Release(); }

bool QtSingleInstance::TryAcquire() {
    // A lock this object already holds counts as acquired again.
    if (lock_ && lock_->isLocked()) return true;
    lock_ = std::make_unique<QLockFile>(path_);
    // No age limit: a lock is stale only when the process that holds it is gone, however
    // long the other instance has been running.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    if (lock_->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString app;
        // A lock from another host, or one whose process still runs, is left in place and this
        // call fails.
        if (lock_->getLockInfo(&pid, &host, &app) &&
            (host.isEmpty() || host == QSysInfo::machineHostName()) && ProcessIsGone(pid)) {
            lock_->removeStaleLockFile();
            if (lock_->tryLock(0)) return true;
        }
    }
    lock_.reset();
    return false;
}

void QtSingleInstance::Release() {
    if (lock_) lock_->unlock();
    lock_.reset();
}

}  // namespace velmora
