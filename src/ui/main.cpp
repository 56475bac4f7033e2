// The program's entry: the application object, the start-up, the event loop.
#include <QApplication>

#include <string>
#include <vector>

#include "core/cmdline.h"
#include "ui/shots.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
    // What follows "--" is tarvik's own (the browser passes a page's address
    // there): Qt is never shown it, so no page can hand Qt an option such as
    // -stylesheet.
    int qtArgc = tv::OptionsEnd(argc, argv);
    const std::string own = tv::JoinCommandLine(argc - qtArgc, argv + qtArgc);
    std::vector<char*> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationName(QStringLiteral("tarvik"));
    QApplication::setQuitOnLastWindowClosed(false);
    std::string commandLine = tv::JoinCommandLine(qtArgc, qtArgv.data());
    if (!commandLine.empty() && !own.empty()) commandLine += ' ';
    commandLine += own;
    std::unique_ptr<tv::Program> program = tv::StartProgram(commandLine);
    // Test-only: scripts/screenshots.sh photographs the window this way.
    QString shots = qEnvironmentVariable("TARVIK_SHOTS_DIR");
    if (!shots.isEmpty()) tv::StartShotSequence(*program, shots);
    QString shot = qEnvironmentVariable("TARVIK_SHOT_FILE");
    if (!shot.isEmpty()) tv::StartHandOffShot(*program, shot);
    int rc = QApplication::exec();
    return rc;
}
