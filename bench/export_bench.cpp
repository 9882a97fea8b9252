// The export (F1, a file name, Enter) of stores of 10,000, 100,000 and
// 1,000,000 lines: the time per line should not grow with the store.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app_setup.h"
#include "figures.h"
#include "lists/line_store.h"
#include "platform/keyboard.h"
#include "viewer/viewer_screen.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* exportName = "EXPORT.TXT";

void BM_Export(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    startModules();
    setListWindow();
    fillStore(settings().bigHome, lines);
    // The export name is relative, so the file lands in the current directory. The change lasts
    // for the rest of the process, which is why the settings must hold absolute paths by now.
    if (chdir(settings().workDir.c_str()) != 0) {
        state.SkipWithError("no work directory");
        return;
    }
    const std::string figure = "export." + std::to_string(lines);
    for (auto _ : state) {
        // The keys are queued before the clock starts: the file name, then the carriage return
        // that stands for Enter.
        platform::scriptKeys(std::string(exportName) + "\r");
        const auto start = Clock::now();
        app::exportReport();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        // Divides by the lines the store really holds, since a short history can leave fewer than
        // the argument asks for.
        addSample(figure, seconds / static_cast<double>(lists::lineCount()));
        std::remove(exportName);  // every export creates its file afresh
    }
    // The rate is scaled by the iterations and divided by the total manual time: 10,000 lines at 2
    // ms an export show as 5,000,000 lines/s.
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
    // Emptying the store and trimming the heap keeps one size's memory from serving the next.
    lists::freeLineStore();
    releaseFreedMemory();
}

}  // namespace

// The argument also forms the sample name, here "export.10000", which printTable looks up by that
// exact text.
BENCHMARK(BM_Export)->Arg(10000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(100000)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(1000000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace bench
