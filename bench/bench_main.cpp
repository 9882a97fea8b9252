// pvtally_bench: the benchmark suite. bench/run.sh gives it its inputs;
// after the benchmarks it prints the table of figures and ratios.
//
//   pvtally_bench --big-home DIR --small-home DIR --huge-home DIR
//                 --filtered-home DIR --demo-home DIR --nodes-home DIR
//                 --few-nodes-home DIR --floor PATH
//                 --pvtally PATH --work-dir DIR [--table FILE] [--benchmark_...]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "app_setup.h"
#include "billing/billing_record.h"
#include "figures.h"
#include "lists/line_store.h"
#include "processes.h"
#include "run/viewer_run.h"
#include "viewer/billing_report.h"

namespace {

// Run in a fresh process: the growth of the peak while the report of a
// home is built, per stored line.
int memoryChild(const std::string& home) {
    bench::startModules();
    bench::useHome(home);
    const double before = bench::ownPeakResidentBytes();
    app::buildBillingReport(app::parameterChoiceOf("", 0), {});
    const double after = bench::ownPeakResidentBytes();
    std::printf("%.3f\n", (after - before) / lists::lineCount());
    return 0;
}

// The big history with every filteredStride-th record billed to a node of
// its own, so that a node filter lists one record in a thousand.
bool makeFilteredHome(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    if (fs::exists(to + "/BILLHIS.PV") && fs::file_size(to + "/BILLHIS.PV") == fs::file_size(from + "/BILLHIS.PV"))
        return true;
    std::error_code error;
    fs::create_directories(to, error);
    fs::copy_file(from + "/SETUP.PV", to + "/SETUP.PV", fs::copy_options::overwrite_existing, error);
    if (error) return false;
    std::ifstream in(from + "/BILLHIS.PV", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = 0; at + app::billingRecordSize <= bytes.size();
         at += app::billingRecordSize * bench::filteredStride) {
        for (int w = 0; w < 4; ++w) {
            bytes[at + 2 * w] = static_cast<char>(bench::filteredNode[w] & 0xFF);
            bytes[at + 2 * w + 1] = static_cast<char>(bench::filteredNode[w] >> 8);
        }
    }
    std::ofstream out(to + "/BILLHIS.PV", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string tableFile;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--memory-child" && hasValue) return memoryChild(argv[i + 1]);
        if (arg == "--launch" && i + 2 < argc)
            return bench::launchAndReportPeak(argv[i + 1], std::vector<std::string>(argv + i + 2, argv + argc));
        if (arg == "--big-home" && hasValue) {
            bench::settings().bigHome = argv[++i];
        } else if (arg == "--small-home" && hasValue) {
            bench::settings().smallHome = argv[++i];
        } else if (arg == "--huge-home" && hasValue) {
            bench::settings().hugeHome = argv[++i];
        } else if (arg == "--filtered-home" && hasValue) {
            bench::settings().filteredHome = argv[++i];
        } else if (arg == "--demo-home" && hasValue) {
            bench::settings().demoHome = argv[++i];
        } else if (arg == "--nodes-home" && hasValue) {
            bench::settings().nodesHome = argv[++i];
        } else if (arg == "--few-nodes-home" && hasValue) {
            bench::settings().fewNodesHome = argv[++i];
        } else if (arg == "--floor" && hasValue) {
            bench::settings().floor = argv[++i];
        } else if (arg == "--pvtally" && hasValue) {
            bench::settings().pvtally = argv[++i];
        } else if (arg == "--work-dir" && hasValue) {
            bench::settings().workDir = argv[++i];
        } else if (arg == "--table" && hasValue) {
            tableFile = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    bench::Settings& s = bench::settings();
    if (s.bigHome.empty() || s.smallHome.empty() || s.hugeHome.empty() || s.filteredHome.empty() ||
        s.demoHome.empty() || s.nodesHome.empty() || s.fewNodesHome.empty() || s.floor.empty() || s.pvtally.empty() ||
        s.workDir.empty()) {
        std::cerr << "pvtally_bench: give --big-home, --small-home, --huge-home, --filtered-home, --demo-home, "
                     "--nodes-home, --few-nodes-home, --floor, --pvtally and --work-dir\n";
        return 2;
    }
    // The export benchmarks work in workDir; every other path must still lead
    // where it did.
    for (std::string* path : {&s.bigHome, &s.smallHome, &s.hugeHome, &s.filteredHome, &s.demoHome, &s.nodesHome,
                              &s.fewNodesHome, &s.floor, &s.pvtally, &s.workDir})
        *path = std::filesystem::absolute(*path).string();
    std::filesystem::create_directories(s.workDir);
    if (!makeFilteredHome(s.bigHome, s.filteredHome)) {
        std::cerr << "pvtally_bench: cannot write " << s.filteredHome << "\n";
        return 1;
    }

    // Both histories come from the page cache in every figure.
    for (const std::string& home : {s.smallHome, s.bigHome, s.filteredHome, s.hugeHome, s.nodesHome, s.fewNodesHome}) {
        std::ifstream in(home + "/BILLHIS.PV", std::ios::binary);
        char buffer[1 << 16];
        while (in.read(buffer, sizeof buffer)) {
        }
    }

    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::cout << '\n';
    bench::printTable(std::cout);
    if (!tableFile.empty()) {
        std::ofstream table(tableFile);
        bench::printTable(table);
    }
    return 0;
}
