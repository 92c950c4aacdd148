#pragma once
// The window tests in each sans font a Debian desktop commonly draws its windows in: the fonts
// differ most in how far apart they set their lines (from 1.15 to 1.5 times their size, and some
// with a negative leading), which is where a text measured in one of them gets cut in another.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <string>

namespace velmora::test {

// The system's own font (an empty name) and each of fonts-dejavu-core's, fonts-noto-core's and
// fonts-urw-base35's sans fonts that is installed here.
inline QStringList SansFamiliesHere() {
    QStringList families{QString()};
    for (const char* family : {"DejaVu Sans", "Noto Sans", "Nimbus Sans"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            families << QString::fromLatin1(family);
    return families;
}

// The application's font in another family for as long as it lives (windows made meanwhile take
// it); an empty family leaves the system's own. The application's font comes back afterwards.
class ApplicationFontFamily {
public:
    explicit ApplicationFontFamily(const QString& family) : before_(QApplication::font()) {
        if (family.isEmpty()) return;
        QFont font = before_;
        font.setFamilies({family});
        QApplication::setFont(font);
    }
    ~ApplicationFontFamily() { QApplication::setFont(before_); }
    ApplicationFontFamily(const ApplicationFontFamily&) = delete;
    ApplicationFontFamily& operator=(const ApplicationFontFamily&) = delete;

private:
    QFont before_;
};

inline std::string FamilyName(const QString& family) {
    return family.isEmpty() ? "the system's font" : family.toStdString();
}

}  // namespace velmora::test
