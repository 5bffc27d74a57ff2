#include "main/run.h"

#include <chrono>
#include <string>

#include "common/console_output.h"
#include "graph_input/data_file.h"
#include "loop_search/loop_search.h"
#include "main/elapsed_time.h"
#include "report/loop_report.h"

namespace loopfinder {

void runLoopfinder() {
    startConsole();
    printStdout("Starting...\n");

    const auto [NodeList, MainGrandine] = extractListData("./Data.txt");

    // Only the search is timed, and with it the writing of its trace.
    const auto now = std::chrono::steady_clock::now();
    const LoopList ListOfViableLoops = getAllValidLoops(NodeList, MainGrandine);
    const Duration elapsed_time = toDuration(std::chrono::steady_clock::now() - now);

    const std::string text = generate_full_list_to_output(ListOfViableLoops);
    printStdout(text);
    printStdout("\n");

    printStdout("Job done...\n");
    printStdout("Algorithm took ");
    printStdout(format_elapsed_time(elapsed_time));
    printStdout(".\n");
    flushStdout();
}

}  // namespace loopfinder
