#include "platform/qt/QtLauncher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "platform/qt/QtText.h"

namespace velmora {

namespace {

QString DescriptorPath(int fd) { return QStringLiteral("/proc/self/fd/%1").arg(fd); }

// The C locale, whose texts for the system's errors are the English ones the rest of the
// program's messages use, whatever the user's language (the toolkit sets the user's locale).
locale_t EnglishTexts() {
    static const locale_t kCLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return kCLocale;
}

std::string SystemReason(int error) {
    if (EnglishTexts() == static_cast<locale_t>(nullptr)) return "error " + std::to_string(error);
    return ::strerror_l(error, EnglishTexts());
}

// Starts the program, keeping in inherited the copies of opened files (without close-on-exec)
// that the started process inherits; the caller closes them once it has started.
ProgramStart StartInheriting(const std::filesystem::path& program, const std::string& argument,
                             const std::filesystem::path& workingDirectory, int openedProgram,
                             const std::vector<OpenedInterpreter>& interpreters,
                             std::vector<int>& inherited) {
    // The path under which the started process finds an opened file, or "" with errno set.
    const auto inherit = [&inherited](int opened) {
        const int copy = ::fcntl(opened, F_DUPFD, 3);
        if (copy < 0) return QString();
        inherited.push_back(copy);
        return DescriptorPath(copy);
    };
    QString path = QFile::decodeName(program.c_str());
    QStringList arguments{FromCp1252(argument)};
    // An opened program runs through its descriptor, named by the system's path for it.
    if (openedProgram >= 0) {
        path = inherit(openedProgram);
        // The system's own reason, such as too many open files.
        if (path.isEmpty()) return ProgramStart{false, SystemReason(errno)};
    }
    // A script is handed to its interpreter here as the system would do it when running the
    // script (the interpreter, the line's argument, the script, then the script's arguments),
    // but with the interpreter's checked descriptor in place of its name. Only the last
    // interpreter is run, so the system checks only that one for the right to run it; every
    // script before it must be runnable by this user too.
    int script = openedProgram;
    for (const OpenedInterpreter& interpreter : interpreters) {
        if (script >= 0 &&
            ::faccessat(AT_FDCWD, QFile::encodeName(DescriptorPath(script)).constData(), X_OK,
                        AT_EACCESS) != 0) {
            return ProgramStart{false, SystemReason(errno)};
        }
        arguments.prepend(path);
        if (!interpreter.Argument.empty())
            arguments.prepend(QFile::decodeName(interpreter.Argument.c_str()));
        path = inherit(interpreter.Descriptor);
        if (path.isEmpty()) return ProgramStart{false, SystemReason(errno)};
        script = interpreter.Descriptor;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFile::decodeName(workingDirectory.c_str()));
    ProgramStart result;
    // The toolkit words a failure in this thread's language: the C locale's for the time of the
    // start, so that the reason reads in English too.
    const locale_t userLocale = EnglishTexts() != static_cast<locale_t>(nullptr)
                                    ? ::uselocale(EnglishTexts())
                                    : static_cast<locale_t>(nullptr);
    result.Started = process.startDetached();
    if (userLocale != static_cast<locale_t>(nullptr)) ::uselocale(userLocale);
    if (!result.Started) {
        // The toolkit names the call that failed before the system's words ("execv: ...").
        QString reason = process.errorString();
        const qsizetype colon = reason.indexOf(QLatin1String(": "));
        if (colon > 0 && !reason.left(colon).contains(QLatin1Char(' '))) reason = reason.mid(colon + 2);
        result.Reason = ToCp1252(reason);
    }
    return result;
}

}  // namespace

void QtLauncher::OpenInBrowser(const std::filesystem::path& page) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(page.c_str())));
}

ProgramStart QtLauncher::StartProgram(const std::filesystem::path& program,
                                      const std::string& argument,
                                      const std::filesystem::path& workingDirectory,
                                      int openedProgram,
                                      const std::vector<OpenedInterpreter>& interpreters) {
    std::vector<int> inherited;
    const ProgramStart result = StartInheriting(program, argument, workingDirectory, openedProgram,
                                                interpreters, inherited);
    for (int fd : inherited) ::close(fd);
    return result;
}

}  // namespace velmora
