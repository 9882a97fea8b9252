// The reports without the screen as the real binary writes them to
// /dev/null: --print, --csv, --by-node, --by-month and --json on the
// 1,000,000-record home against xxd on the same file; --print's time per
// record from 100,000 to 10,000,000 records in processor time, less the
// run of an empty history; the peak memory of --print, --csv, --by-month
// and --json at 10,000,000, and of --by-node over a million distinct nodes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "figures.h"
#include "processes.h"

namespace bench {
namespace {

void runReport(benchmark::State& state, const std::string& home, const char* option, const std::string& figure) {
    for (auto _ : state) {
        const ProcessRun run = runProcess({settings().pvtally, option}, {{"PARVOLO", home}}, "");
        if (run.exitCode != 0) {
            state.SkipWithError("pvtally failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        addSample(figure, run.seconds);
        addSample(figure + ".cpu", run.processorSeconds);
    }
}

void BM_BatchPrint(benchmark::State& state) { runReport(state, settings().bigHome, "--print", "batch.print"); }
void BM_BatchCsv(benchmark::State& state) { runReport(state, settings().bigHome, "--csv", "batch.csv"); }
void BM_BatchByNode(benchmark::State& state) { runReport(state, settings().bigHome, "--by-node", "batch.byNode"); }
// 1,000,000 records over 1,000,000 distinct nodes against the same over 48.
void BM_BatchByNodeDistinct(benchmark::State& state) {
    runReport(state, settings().nodesHome, "--by-node", "batch.byNode.distinct");
}
void BM_BatchByNodeFew(benchmark::State& state) {
    runReport(state, settings().fewNodesHome, "--by-node", "batch.byNode.few");
}
void BM_BatchByMonth(benchmark::State& state) { runReport(state, settings().bigHome, "--by-month", "batch.byMonth"); }
void BM_BatchJson(benchmark::State& state) { runReport(state, settings().bigHome, "--json", "batch.json"); }

// The run's fixed cost, start and end of the process, that a record does
// not add to: a home whose history is empty.
void BM_BatchPrintEmpty(benchmark::State& state) {
    namespace fs = std::filesystem;
    const std::string home = settings().workDir + "/home-empty";
    fs::create_directories(home);
    fs::copy_file(settings().bigHome + "/SETUP.PV", home + "/SETUP.PV", fs::copy_options::overwrite_existing);
    std::ofstream(home + "/BILLHIS.PV", std::ios::trunc);
    runReport(state, home, "--print", "batch.print.empty");
}

void BM_BatchPrintSmall(benchmark::State& state) {
    runReport(state, settings().smallHome, "--print", "batch.print.small");
}
void BM_BatchPrintHuge(benchmark::State& state) {
    runReport(state, settings().hugeHome, "--print", "batch.print.huge");
}

void BM_BatchPeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* option : {"--print", "--csv", "--by-month", "--json"}) {
            const double bytes = peakResidentBytes({settings().pvtally, option}, {{"PARVOLO", settings().hugeHome}}, "",
                                                   settings().workDir + "/batch-peak.txt");
            addSample(std::string("batch.rss.") + option, bytes);
        }
    }
}

// What a million distinct nodes take: their table, its sort and the rows.
void BM_BatchByNodeDistinctPeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        addSample("batch.rss.byNode.distinct",
                  peakResidentBytes({settings().pvtally, "--by-node"}, {{"PARVOLO", settings().nodesHome}}, "",
                                    settings().workDir + "/batch-peak-nodes.txt"));
    }
}

}  // namespace

BENCHMARK(BM_BatchPrint)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchCsv)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchByNode)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchByNodeDistinct)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchByNodeFew)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchByMonth)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchJson)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchPrintEmpty)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchPrintSmall)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchPrintHuge)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchByNodeDistinctPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace bench
