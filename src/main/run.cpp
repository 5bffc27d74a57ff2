#include "main/run.h"

#include <chrono>
#include <cstdlib>
#include <exception>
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

std::terminate_handler default_terminate = nullptr;

// A refused allocation that would end the process without a word (one thrown through a
// function that may not throw) ends it with the out-of-memory stop instead.
[[noreturn]] void stopOnTerminate() {
    if (const std::exception_ptr exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::bad_alloc&) {
            outOfMemoryStop();
        } catch (...) {
        }
    }
    default_terminate();
    std::abort();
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
    default_terminate = std::set_terminate(stopOnTerminate);
    // A refused allocation unwinds to here; the stop allocates nothing, so it ends the run the
    // same way however many allocations would fail after the first.
    try {
        runSteps();
    } catch (const std::bad_alloc&) {
        outOfMemoryStop();
    }
}

}  // namespace loopfinder
