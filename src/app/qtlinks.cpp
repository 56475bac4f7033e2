// Starting programs through QProcess, with an argument list and no shell.
#include "app/qtlinks.h"

#include <QProcess>
#include <QStringList>

#include "widgets/qtstrings.h"

namespace tv {

bool QtLauncher::startDetached(const std::string& program, const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << toQString(a);
    return QProcess::startDetached(toQString(program), list);
}

}  // namespace tv
