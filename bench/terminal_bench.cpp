// Bytes written to the terminal: the viewer's first paint, one Down and
// one PgDn, as the presenter turns snapshots of the video buffer into
// output. The screens are the real ones: the viewer runs in test mode over
// the big store and an F3 hook takes each snapshot.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app_setup.h"
#include "figures.h"
#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/video.h"
#include "screen/console.h"
#include "viewer/viewer_screen.h"

namespace bench {
namespace {

struct Snapshot {
    std::array<std::uint8_t, platform::usualVideoBytes> cells;
    platform::CursorView cursor;
};
std::vector<Snapshot> snapshots;

void takeSnapshot(std::uint32_t) {
    Snapshot s;
    std::memcpy(s.cells.data(), platform::videoMemory(platform::colourSegment), s.cells.size());
    s.cursor = platform::cursorViewOf(platform::cursorColumn(), platform::cursorRow(), platform::biosCursorType());
    snapshots.push_back(s);
}

int changedCells(const Snapshot& a, const Snapshot& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.cells.size(); i += 2)
        if (a.cells[i] != b.cells[i] || a.cells[i + 1] != b.cells[i + 1]) ++count;
    return count;
}

std::string extendedKey(std::uint8_t scan) {
    return std::string{static_cast<char>(platform::keyCode::extended), static_cast<char>(scan)};
}

void BM_TerminalBytes(benchmark::State& state) {
    startModules();
    if (lists::lineCount() != bigRecords) fillStore(settings().bigHome, bigRecords);
    lists::listF3Hook = &takeSnapshot;
    const std::string f3 = extendedKey(platform::scanCode::f3);
    const std::string down = extendedKey(platform::scanCode::down);
    const std::string pageDown = extendedKey(platform::scanCode::pageDown);
    snapshots.clear();
    platform::scriptKeys(f3 + down + f3 + pageDown + f3);
    app::runViewerScreen();
    lists::listF3Hook = nullptr;
    if (snapshots.size() != 3) {
        state.SkipWithError("the viewer did not reach every snapshot");
        return;
    }

    const platform::PresentOptions options;  // a colour UTF-8 terminal of 80 x 25
    std::size_t full = 0;
    std::size_t first = 0;
    std::size_t downBytes = 0;
    std::size_t pageDownBytes = 0;
    for (auto _ : state) {
        std::string out;
        platform::TerminalView view;  // nothing known: every cell is written
        platform::presentChanges(view, snapshots[0].cells.data(), snapshots[0].cursor, options, out);
        first = out.size();
        out.clear();
        platform::presentChanges(view, snapshots[1].cells.data(), snapshots[1].cursor, options, out);
        downBytes = out.size();
        out.clear();
        platform::presentChanges(view, snapshots[2].cells.data(), snapshots[2].cursor, options, out);
        pageDownBytes = out.size();
        out.clear();
        view.known = false;  // as after a resize: the first screen again, all of it
        platform::presentChanges(view, snapshots[0].cells.data(), snapshots[0].cursor, options, out);
        full = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    addSample("terminal.full", static_cast<double>(full));
    addSample("terminal.first", static_cast<double>(first));
    addSample("terminal.down", static_cast<double>(downBytes));
    addSample("terminal.pgdn", static_cast<double>(pageDownBytes));
    addSample("terminal.down.cells", changedCells(snapshots[0], snapshots[1]));
    addSample("terminal.pgdn.cells", changedCells(snapshots[1], snapshots[2]));
    state.counters["first"] = static_cast<double>(first);
    state.counters["down"] = static_cast<double>(downBytes);
    state.counters["pgdn"] = static_cast<double>(pageDownBytes);
    state.counters["full"] = static_cast<double>(full);
}

}  // namespace

BENCHMARK(BM_TerminalBytes)->Unit(benchmark::kMicrosecond);

}  // namespace bench
