#include "main/run.h"

#include <sys/resource.h>

#include <chrono>
#include <new>
#include <string>
#include <utility>

#include "common/console_output.h"
#include "common/fatal_stop.h"
#include "graph_input/data_file.h"
#include "loop_search/loop_search.h"
#include "main/elapsed_time.h"
#include "report/draw_image.h"
#include "report/loop_report.h"

namespace loopfinder {

namespace {

// What the user can change: a limit set with ulimit -v or prlimit --as is named.
std::string outOfMemoryMessage() {
    std::string message = "out of memory: the system refused an allocation";
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        message += " under an address-space limit of " + std::to_string(limit.rlim_cur >> 20) +
                   " MiB (ulimit -v)";
    }
    return message;
}

void runSteps() {
    printStdout("Starting...\n");

    auto [NodeList, MainGrandine] = extractListData("./Data.txt");

    // Only the search is timed, and with it the writing of its trace.
    const auto now = std::chrono::steady_clock::now();
    LoopList ListOfViableLoops = getAllValidLoops(NodeList, MainGrandine);
    const Duration elapsed_time = toDuration(std::chrono::steady_clock::now() - now);

    // The report is written line by line from the loop views, never held whole: it grows with
    // the cube of the chain's length. The panel of the picture writes its lines again.
    printLoopReport(ListOfViableLoops, MainGrandine);
    printStdout("\n");

    // The loops are views of the main chain, which stays alive until the end of the run.
    if (auto failure = draw_image(std::move(NodeList), std::move(ListOfViableLoops))) {
        fatalStop("Failed to draw graph: " + failure->diagnostic);
    }

    printStdout("Job done...\n");
    printStdout("Algorithm took ");
    printStdout(format_elapsed_time(elapsed_time));
    printStdout(".\n");
    flushStdout();
}

}  // namespace

void runLoopfinder() {
    startConsole();
    // A refused allocation unwinds to here, freeing what the run held, so that the stop can
    // still write out the lines held for standard output and its own diagnostic.
    try {
        runSteps();
    } catch (const std::bad_alloc&) {
        fatalStop(outOfMemoryMessage());
    }
}

}  // namespace loopfinder
