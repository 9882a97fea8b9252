// The totals per node alone, in process, over the records of the homes of
// 1,000,000 records billed in turn to 1,000,000 and to 48 distinct nodes,
// read into memory first: the records added up by node and sorted, and
// then a million rows laid out for a sink that only counts their bytes.
// Apart, the two say what the many nodes cost the table and what their
// rows cost, which the whole runs of --by-node only give together.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "billing/billing_record.h"
#include "billing/node_totals.h"
#include "figures.h"
#include "reports/line_sinks.h"
#include "reports/report_writer.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

const std::vector<app::BillingRecord>& recordsOf(const std::string& home) {
    static std::string read;
    static std::vector<app::BillingRecord> records;
    if (read != home) {
        std::ifstream file(home + "/BILLHIS.PV", std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        records.clear();
        for (std::size_t at = 0; at + app::billingRecordSize <= bytes.size(); at += app::billingRecordSize)
            records.push_back(app::billingRecordFromBytes(bytes.data() + at));
        read = home;
    }
    return records;
}

app::NodesInOrder nodesOf(const std::vector<app::BillingRecord>& records) {
    app::NodeGrouping grouping = app::nodeGroupingFor(records.size());
    for (const app::BillingRecord& record : records)
        app::addToNode(grouping, record.address, record.files, record.amount);
    return app::nodesInOrder(std::move(grouping));
}

void runTable(benchmark::State& state, const std::string& home, const char* figure) {
    const std::vector<app::BillingRecord>& records = recordsOf(home);
    for (auto _ : state) {
        const auto start = Clock::now();
        const app::NodesInOrder nodes = nodesOf(records);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(nodes.nodes.data());
        state.SetIterationTime(seconds);
        addSample(figure, seconds);
    }
}

void BM_NodeTableDistinct(benchmark::State& state) { runTable(state, settings().nodesHome, "nodes.table.distinct"); }
void BM_NodeTableFew(benchmark::State& state) { runTable(state, settings().fewNodesHome, "nodes.table.few"); }

void BM_NodeRows(benchmark::State& state) {
    const app::NodesInOrder nodes = nodesOf(recordsOf(settings().nodesHome));
    std::size_t bytes = 0;
    const app::LineSink counting{
        [](void* count, std::string_view line) { *static_cast<std::size_t*>(count) += line.size(); }, &bytes};
    for (auto _ : state) {
        const auto start = Clock::now();
        app::writeNodeTotalLines(nodes, app::ReportFormat::text, counting);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        addSample("nodes.rows", seconds / static_cast<double>(nodes.nodes.size()));
    }
    benchmark::DoNotOptimize(bytes);
}

}  // namespace

BENCHMARK(BM_NodeTableDistinct)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeTableFew)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeRows)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace bench
