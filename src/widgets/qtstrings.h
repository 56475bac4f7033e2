// The one place where the windows cross between the program's byte strings
// and Qt's text. The bytes are taken as UTF-8 for display only; text goes
// back as its UTF-8 bytes. A window that shows stored bytes compares the
// edited text with the shown one before it writes anything back, so bytes
// that are not UTF-8 survive an untouched box.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tv {

inline QString toQString(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string toBytes(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace tv
