#include "common/heap_pages.h"
#include "main/run.h"

// Arguments are ignored and standard input is never read: the run depends on ./Data.txt only.
int main() {
    loopfinder::giveHeapHugePages();
    loopfinder::runLoopfinder();
    return 0;
}
