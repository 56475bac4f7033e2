// The program's entry: the application object, the start-up, the event loop.
#include <QApplication>

#include "ui/startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvik"));
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<tv::Program> program = tv::StartProgram(tv::JoinCommandLine(argc, argv));
    int rc = QApplication::exec();
    return rc;
}
