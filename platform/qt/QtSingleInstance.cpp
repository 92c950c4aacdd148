/*
 * Holds one lock file per program path and user through QLockFile. The default constructor takes
 * the path from PrivateRuntimeFolder and LockFilePathFor, or records why there is none. TryAcquire
 * then takes the lock, taking over one whose holder on this host has exited, and answers Acquired,
 * HeldByAnother or Unavailable; UnavailableReason gives the reason in Windows-1252. Release, also
 * run by the destructor, unlocks and drops the QLockFile.
 */
#include "platform/qt/QtSingleInstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>
#include <csignal>

#include "platform/qt/QtText.h"

namespace velmora {

namespace {

// Signal 0 only probes. ESRCH means no such process, while EPERM means one exists under another
// user, so it counts as alive. A pid of 0 or below would address a process group, so it is taken
// as gone without a probe.
bool ProcessIsGone(qint64 pid) {
    if (pid <= 0) return true;
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

}  // namespace

QString QtSingleInstance::PrivateRuntimeFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return {};
    // Only a folder of our own that nobody else may write keeps another user from planting the
    // lock first.
    struct stat st {};
    // stat follows the path to its target, which must be a directory owned by the effective user
    // that neither group nor others can write.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return folder;
}

QString QtSingleInstance::LockFilePathFor(const QString& programPath, const QString& folder) {
    const QString absolute = QFileInfo(programPath).absoluteFilePath();
    // The first 16 hex digits of the SHA-256 of the absolute path. Copies of the program in
    // different places get different locks, and the same copy started through a relative path gets
    // the same one.
    const QByteArray hash =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("velmora-") + QString::fromLatin1(hash) +
                                 QStringLiteral(".lock"));
}

QtSingleInstance::QtSingleInstance() {
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty()) {
        reason_ = QStringLiteral("there is no runtime folder that only you can write");
        return;
    }
    path_ = LockFilePathFor(QCoreApplication::applicationFilePath(), folder);
}

QtSingleInstance::QtSingleInstance(const QString& lockFilePath) : path_(lockFilePath) {}

QtSingleInstance::~QtSingleInstance() { Release(); }

InstanceLock QtSingleInstance::TryAcquire() {
    // A second call while the lock is held succeeds without making a new QLockFile.
    if (lock_ && lock_->isLocked()) return InstanceLock::Acquired;
    if (path_.isEmpty()) return InstanceLock::Unavailable;
    lock_ = std::make_unique<QLockFile>(path_);
    // No age limit: a lock is stale only when the process that holds it is gone, however
    // long the other instance has been running.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return InstanceLock::Acquired;
    const QLockFile::LockError error = lock_->error();
    if (error == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString app;
        // Only a lock written on this host, or naming no host, is taken over, since a pid from
        // another machine says nothing here.
        if (lock_->getLockInfo(&pid, &host, &app) &&
            (host.isEmpty() || host == QSysInfo::machineHostName()) && ProcessIsGone(pid)) {
            lock_->removeStaleLockFile();
            if (lock_->tryLock(0)) return InstanceLock::Acquired;
        }
        // Still LockFailedError after the takeover attempt means a live holder; any other error
        // falls through to Unavailable.
        if (lock_->error() == QLockFile::LockFailedError) {
            lock_.reset();
            return InstanceLock::HeldByAnother;
        }
    }
    reason_ = lock_->error() == QLockFile::PermissionError
                  ? QStringLiteral("the lock file %1 cannot be created (no permission)").arg(path_)
                  : QStringLiteral("the lock file %1 cannot be created").arg(path_);
    lock_.reset();
    return InstanceLock::Unavailable;
}

std::string QtSingleInstance::UnavailableReason() const { return ToCp1252(reason_); }

void QtSingleInstance::Release() {
    if (lock_) lock_->unlock();
    lock_.reset();
}

}  // namespace velmora
