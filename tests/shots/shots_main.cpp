// tarvik_shots: the program with its screenshot scenes, for
// scripts/screenshots.sh (TARVIK_SHOTS_DIR: the folder of the sequence's
// pictures) and scripts/screenshot_handoff.sh (TARVIK_SHOT_FILE: the one
// picture after a hand-off). The shipped tarvik reads neither variable.
#include <QString>

#include "app/startup.h"
#include "shots/shots.h"

int main(int argc, char** argv) {
    return tv::RunTarvik(argc, argv, [](tv::Program& program) {
        QString shots = qEnvironmentVariable("TARVIK_SHOTS_DIR");
        if (!shots.isEmpty()) tv::StartShotSequence(program, shots);
        QString shot = qEnvironmentVariable("TARVIK_SHOT_FILE");
        if (!shot.isEmpty()) tv::StartHandOffShot(program, shot);
    });
}
