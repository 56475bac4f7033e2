// The program's entry: the application object, the start-up, the event loop.
#include <QApplication>

#include "ui/shots.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvik"));
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<tv::Program> program = tv::StartProgram(tv::JoinCommandLine(argc, argv));
    // Test-only: scripts/screenshots.sh photographs the window this way.
    QString shots = qEnvironmentVariable("TARVIK_SHOTS_DIR");
    if (!shots.isEmpty()) tv::StartShotSequence(*program, shots);
    QString shot = qEnvironmentVariable("TARVIK_SHOT_FILE");
    if (!shot.isEmpty()) tv::StartHandOffShot(*program, shot);
    int rc = QApplication::exec();
    return rc;
}
