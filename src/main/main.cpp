#include "common/console_output.h"

int main() {
    loopfinder::startConsole();
    loopfinder::printStdout("Starting...\n");
    loopfinder::flushStdout();
    return 0;
}
