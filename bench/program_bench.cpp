// The real binary as a whole process: start, first screen, Escape from a
// pipe, out; on the big home and on the demo home. Also its peak memory
// per stored line and the processor time it takes while the export
// dialog waits.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "figures.h"
#include "processes.h"

namespace bench {
namespace {

void runWholeProgram(benchmark::State& state, const std::string& home, const char* figure) {
    for (auto _ : state) {
        const ProcessRun run = runProcess({settings().pvtally}, {{"PARVOLO", home}}, "\033");
        if (run.exitCode != 0) {
            state.SkipWithError("pvtally failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        addSample(figure, run.seconds);
    }
    addSample(std::string(figure) + ".rss", peakResidentBytes({settings().pvtally}, {{"PARVOLO", home}}, "\033",
                                                              settings().workDir + "/peak.txt"));
}

void BM_ProgramBigHome(benchmark::State& state) { runWholeProgram(state, settings().bigHome, "program.big"); }
void BM_ProgramDemoHome(benchmark::State& state) { runWholeProgram(state, settings().demoHome, "program.demo"); }

// A child of this benchmark measures its own peak before and after it
// fills the store, so nothing the parent freed can be reused by it.
void BM_MemoryPerLine(benchmark::State& state) {
    for (auto _ : state) {
        const auto [code, output] = captureProcess({"/proc/self/exe", "--memory-child", settings().bigHome});
        if (code != 0) {
            state.SkipWithError("the memory child failed");
            return;
        }
        addSample("memory.perLine", std::stod(output));
    }
    state.counters["bytes/line"] = median("memory.perLine");
}

void BM_IdleInExportDialog(benchmark::State& state) {
    for (auto _ : state) {
        const double seconds = idleProcessorSeconds(settings().pvtally, settings().demoHome, 0.5, 5.0);
        if (std::isnan(seconds)) {
            state.SkipWithError("no terminal for the idle run");
            return;
        }
        state.SetIterationTime(seconds);
        addSample("idle.cpu", seconds);
    }
}

}  // namespace

BENCHMARK(BM_ProgramBigHome)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramDemoHome)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerLine)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleInExportDialog)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace bench
