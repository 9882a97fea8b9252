// The work of one key in the list browser over a 1,000,000-line store, at
// the top of the list and at its bottom, and over 2,000,000 lines. A browse
// that reads one key and then Escape is timed against one that reads Escape
// alone from the same start, so the difference is the key: its move and the
// redraw after it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "app_setup.h"
#include "figures.h"
#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "screen/console.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

struct KeyCase {
    const char* name;
    std::uint8_t scanCode;
};
constexpr KeyCase keyCases[] = {
    {"Down", platform::scanCode::down}, {"PgDn", platform::scanCode::pageDown}, {"End", platform::scanCode::end},
    {"Up", platform::scanCode::up},     {"PgUp", platform::scanCode::pageUp},
};

void ensureBigStore() {
    if (lists::lineCount() == bigRecords) return;
    startModules();
    setListWindow();
    fillStore(settings().bigHome, bigRecords);
}

double timeBrowse(const std::string& keys, std::uint32_t startLine) {
    platform::scriptKeys(keys);
    const auto start = Clock::now();
    lists::browseList(1, lists::withScrollMarks, lists::withSearch, 1, startLine);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_Key(benchmark::State& state) {
    const KeyCase& key = keyCases[state.range(0)];
    const bool atBottom = state.range(1) != 0;
    ensureBigStore();
    const std::uint32_t startLine = atBottom ? lists::lineCount() : 1;
    const std::string withKey = std::string("\0", 1) + static_cast<char>(key.scanCode);
    const std::string figure = std::string("key.") + key.name + (atBottom ? ".bottom" : ".top");
    state.SetLabel(std::string(key.name) + (atBottom ? " at the bottom" : " at the top"));
    for (auto _ : state) {
        const double alone = timeBrowse("", startLine);  // Escape only: the first draw
        const double keyed = timeBrowse(withKey, startLine);
        const double seconds = keyed > alone ? keyed - alone : 0;
        state.SetIterationTime(seconds);
        addSample(figure, seconds);
    }
}

void keyArguments(benchmark::internal::Benchmark* b) {
    for (int place = 0; place < 2; ++place)
        for (int k = 0; k < static_cast<int>(std::size(keyCases)); ++k) b->Args({k, place});
}

// The long list: 2,000,000 lines over the big history's records, twice
// over, leaving out those whose entry number begins with 9. A step back at
// its end is set against a step forward at its top; a search key that finds
// nothing looks at every line after the bar: a letter, which no entry
// number holds, and a 9, which none of these lines' does.
constexpr std::uint32_t longLines = 2 * bigRecords;

bool numberBeginsWith9(std::uint64_t place) {
    const auto entry = static_cast<std::uint16_t>(place + 1);
    return std::to_string(entry)[0] == '9';
}

void ensureLongStore() {
    if (lists::lineCount() == longLines) return;
    startModules();
    setListWindow();
    std::vector<std::uint64_t> places;
    for (std::uint64_t n = 0; places.size() < longLines; ++n) {
        if (!numberBeginsWith9(n % bigRecords)) places.push_back(n % bigRecords);
    }
    fillStoreWith(settings().bigHome, places);
}

struct LongCase {
    const char* figure;
    const char* label;
    std::string keys;
    bool atEnd;
};
const LongCase longCases[] = {
    {"long.down.top", "Down at the top", std::string("\0", 1) + static_cast<char>(platform::scanCode::down), false},
    {"long.up.end", "Up at the end", std::string("\0", 1) + static_cast<char>(platform::scanCode::up), true},
    {"long.end.top", "End at the top", std::string("\0", 1) + static_cast<char>(platform::scanCode::end), false},
    {"long.search.none", "a search that finds nothing", "Z", false},
    {"long.search.digit", "a search for a number that finds nothing", "9", false},
};

void BM_LongList(benchmark::State& state) {
    const LongCase& c = longCases[state.range(0)];
    ensureLongStore();
    const std::uint32_t startLine = c.atEnd ? lists::lineCount() : 1;
    state.SetLabel(std::string(c.label) + " of 2,000,000 lines");
    for (auto _ : state) {
        const double alone = timeBrowse("", startLine);
        const double keyed = timeBrowse(c.keys, startLine);
        const double seconds = keyed > alone ? keyed - alone : 0;
        state.SetIterationTime(seconds);
        addSample(c.figure, seconds);
    }
}

// What a search cannot beat: one look at each of 2,000,000 lines' keys,
// laid out one after another as the store lays them.
void BM_MemoryPass(benchmark::State& state) {
    std::vector<lists::LineKey> keys(longLines, 1);
    for (auto _ : state) {
        const auto start = Clock::now();
        lists::LineKey sum = 0;
        for (const lists::LineKey key : keys) sum += key;
        benchmark::DoNotOptimize(sum);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        addSample("long.memory.pass", seconds);
    }
}

}  // namespace

BENCHMARK(BM_Key)->Apply(keyArguments)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongList)
    ->DenseRange(0, std::size(longCases) - 1)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryPass)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace bench
