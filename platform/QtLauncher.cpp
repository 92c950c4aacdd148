/*
 * Opens a local file through the desktop's default handler for its URL and starts a program
 * detached, so neither call waits for what it starts.
 */
#include "platform/QtLauncher.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include "platform/QtText.h"

namespace velmora {

void QtLauncher::OpenInBrowser(const std::filesystem::path& page) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(page.c_str())));
}

// Paths are decoded with Qt's local file-name encoding, and the argument goes from Windows-1252
// bytes to a QString.
void QtLauncher::StartProgram(const std::filesystem::path& program, const std::string& argument,
                              const std::filesystem::path& workingDirectory) {
    QProcess::startDetached(QFile::decodeName(program.c_str()), {FromCp1252(argument)},
                            QFile::decodeName(workingDirectory.c_str()));
}

}  // namespace velmora
