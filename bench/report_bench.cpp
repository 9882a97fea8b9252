// The report's build over the big history, against programs that turn the
// same file into text (xxd, od) and against merely reading it (cat).

#include <benchmark/benchmark.h>

#include <chrono>

#include "app_setup.h"
#include "figures.h"
#include "lists/line_store.h"
#include "processes.h"
#include "run/viewer_run.h"
#include "viewer/billing_report.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Times only the call that builds the report. Modules and home are set up once before the loop,
// and each pass empties the store after its clock has stopped.
void buildReport(benchmark::State& state, const std::string& home, const char* nodeText, const char* figure) {
    startModules();
    useHome(home);
    std::uint32_t lines = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        app::buildBillingReport(app::parameterChoiceOf(nodeText, 0), {});
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        addSample(figure, seconds);
        // The count has to be read before the store is freed.
        lines = lists::lineCount();
        lists::freeLineStore();
        releaseFreedMemory();
    }
    // The library multiplies by the iterations and divides by the manual time, so 1,000,000
    // records in 0.05 s show as 20,000,000 a second. The number is bigRecords whatever home is
    // passed, so that home must hold as many.
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(bigRecords), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lines"] = lines;
}

void BM_ReportBuildAllListed(benchmark::State& state) { buildReport(state, settings().bigHome, "", "build.all"); }
void BM_ReportBuildNodeFilter(benchmark::State& state) {
    buildReport(state, settings().filteredHome, filteredNodeText, "build.node");
}

// The command is taken by value, so the history's path is added to a private copy as the last
// argument.
void dumpWith(benchmark::State& state, std::vector<std::string> command, const char* figure) {
    command.push_back(settings().bigHome + "/BILLHIS.PV");
    for (auto _ : state) {
        const ProcessRun run = runProcess(command, {}, "");
        // Also catches a program that could not be started, whose exit code stays -1; no sample is
        // added then.
        if (run.exitCode != 0) {
            state.SkipWithError("the command failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        addSample(figure, run.seconds);
    }
}

void BM_DumpXxd(benchmark::State& state) { dumpWith(state, {"xxd"}, "dump.xxd"); }
// With -v od writes repeated lines in full instead of folding them into a star; -w28 with -tu2
// puts 14 numbers on a line.
void BM_DumpOd(benchmark::State& state) { dumpWith(state, {"od", "-An", "-v", "-tu2", "-w28"}, "dump.od"); }
void BM_ReadCat(benchmark::State& state) { dumpWith(state, {"cat"}, "dump.cat"); }
void BM_Floor(benchmark::State& state) { dumpWith(state, {settings().floor}, "floor"); }

}  // namespace

// Manual time makes the library report the seconds the loops hand over, not the processor time of
// this process, which mostly waits for the child.
BENCHMARK(BM_ReadCat)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportBuildAllListed)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportBuildNodeFilter)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpXxd)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpOd)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace bench
