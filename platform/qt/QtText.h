#pragma once
// Course text (Windows-1252 bytes) at the edge of the Qt windows.

#include <QString>
#include <string>
#include <string_view>

#include "core/Text.h"

namespace velmora {

inline QString FromCp1252(std::string_view text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// Characters without a Windows-1252 code become "?".
inline std::string ToCp1252(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

}  // namespace velmora
