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
    addSample(std::string(figure) + ".rss",
              peakResidentBytes({settings().pvtally}, {{"PARVOLO", home}}, "\033", settings().workDir + "/peak.txt"));
}

void BM_ProgramBigHome(benchmark::State& state) { runWholeProgram(state, settings().bigHome, "program.big"); }
void BM_ProgramHugeHome(benchmark::State& state) { runWholeProgram(state, settings().hugeHome, "program.huge"); }

// On a terminal, as the operator meets it: the first screen, and the end
// after an Escape typed at once.
void BM_ProgramOnTerminal(benchmark::State& state) {
    for (auto _ : state) {
        const TerminalRun run = viewerOnTerminal(settings().pvtally, settings().bigHome);
        if (std::isnan(run.endSeconds)) {
            state.SkipWithError("no terminal for the viewer, or it did not end");
            return;
        }
        state.SetIterationTime(run.firstScreenSeconds);
        addSample("terminal.firstScreen", run.firstScreenSeconds);
        addSample("terminal.end", run.endSeconds);
    }
}
void BM_ProgramDemoHome(benchmark::State& state) { runWholeProgram(state, settings().demoHome, "program.demo"); }

// A child of this benchmark measures its own peak before and after it
// fills the store, so nothing the parent freed can be reused by it.
void memoryPerLine(benchmark::State& state, const std::string& home, const char* figure) {
    for (auto _ : state) {
        const auto [code, output] = captureProcess({"/proc/self/exe", "--memory-child", home});
        if (code != 0) {
            state.SkipWithError("the memory child failed");
            return;
        }
        addSample(figure, std::stod(output));
    }
    state.counters["bytes/line"] = median(figure);
}
void BM_MemoryPerLine(benchmark::State& state) { memoryPerLine(state, settings().bigHome, "memory.perLine"); }
void BM_MemoryPerLineHuge(benchmark::State& state) { memoryPerLine(state, settings().hugeHome, "memory.perLine.huge"); }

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
BENCHMARK(BM_ProgramHugeHome)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramOnTerminal)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerLine)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerLineHuge)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleInExportDialog)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace bench
