#include "main/run.h"

// Arguments are ignored and standard input is never read: the run depends on ./Data.txt only.
int main() {
    loopfinder::runLoopfinder();
    return 0;
}
