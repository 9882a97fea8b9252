// The figures of one benchmark run: every measured sample by name, the
// places the benchmarks read their inputs from, and the one table that
// sums it all up.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace bench {

struct Settings {
    std::string bigHome;       // the 1,000,000-record home
    std::string smallHome;     // 100,000 records
    std::string hugeHome;      // 10,000,000 records
    std::string filteredHome;  // the same history with one record in 1000 billed to filteredNode
    std::string demoHome;
    std::string nodesHome;     // 1,000,000 records billed to as many distinct nodes
    std::string fewNodesHome;  // 1,000,000 records billed to 48 nodes in turn, as nodesHome's are
    std::string floor;         // the floor program: every record read in 1 MB blocks, one field summed
    std::string pvtally;       // the real binary
    std::string workDir;       // scratch space for exports
};
Settings& settings();

// The node that filteredHome bills once every filteredStride records, and
// that no generated history names.
inline constexpr std::uint16_t filteredNode[4] = {3, 333, 333, 3};
inline constexpr const char* filteredNodeText = "3:333/333.3";
inline constexpr std::size_t filteredStride = 1000;

inline constexpr std::size_t bigRecords = 1000000;
inline constexpr std::size_t smallRecords = 100000;
inline constexpr std::size_t hugeRecords = 10000000;

void addSample(std::string_view name, double value);
bool hasFigure(std::string_view name);
double median(std::string_view name);  // NaN when nothing was measured

void printTable(std::ostream& out);

}  // namespace bench
