#include "platform/qt/QtLauncher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "platform/qt/QtText.h"

namespace velmora {

void QtLauncher::OpenInBrowser(const std::filesystem::path& page) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(page.c_str())));
}

ProgramStart QtLauncher::StartProgram(const std::filesystem::path& program, const std::string& argument,
                                      const std::filesystem::path& workingDirectory, int openedProgram) {
    QString path = QFile::decodeName(program.c_str());
    // An opened program runs through its descriptor: a copy without close-on-exec that the
    // started process inherits, named by the system's path for it.
    int inherited = -1;
    if (openedProgram >= 0) {
        inherited = ::fcntl(openedProgram, F_DUPFD, 3);
        // The system's own reason, such as too many open files.
        if (inherited < 0) return ProgramStart{false, std::strerror(errno)};
        path = QStringLiteral("/proc/self/fd/%1").arg(inherited);
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments({FromCp1252(argument)});
    process.setWorkingDirectory(QFile::decodeName(workingDirectory.c_str()));
    ProgramStart result;
    result.Started = process.startDetached();
    if (inherited >= 0) ::close(inherited);
    if (!result.Started) {
        // The toolkit names the call that failed before the system's words ("execv: ...").
        QString reason = process.errorString();
        const qsizetype colon = reason.indexOf(QLatin1String(": "));
        if (colon > 0 && !reason.left(colon).contains(QLatin1Char(' '))) reason = reason.mid(colon + 2);
        result.Reason = ToCp1252(reason);
    }
    return result;
}

}  // namespace velmora
