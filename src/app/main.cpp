// The program's entry: the application object, the start-up, the event loop.
#include "app/startup.h"

int main(int argc, char** argv) {
    return tv::RunTarvik(argc, argv);
}
