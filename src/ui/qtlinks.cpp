// Starting programs through QProcess, with an argument list and no shell.
#include "ui/qtlinks.h"

#include <QProcess>
#include <QStringList>

namespace tv {

bool QtLauncher::startDetached(const std::string& program, const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    return QProcess::startDetached(
        QString::fromUtf8(program.data(), static_cast<qsizetype>(program.size())), list);
}

}  // namespace tv
