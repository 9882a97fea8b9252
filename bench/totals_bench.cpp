// The totals by node over the viewer's report of the 1,000,000-record home:
// Tab, which opens their window over the list, a key in it, and Enter on a
// node, which lists that node's entries. Each is timed as a browse that
// reads its keys and then Escape against one that reads only the keys
// before it, from the same start, so the difference is its own work and
// the redraws after it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app_setup.h"
#include "figures.h"
#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "run/viewer_run.h"
#include "run/viewer_selection.h"
#include "viewer/billing_report.h"
#include "viewer/key_list.h"
#include "viewer/node_views.h"
#include "viewer/select_dialog.h"
#include "viewer/viewer_screen.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

const std::string tab(1, static_cast<char>(platform::keyCode::tab));
const std::string enter(1, static_cast<char>(platform::keyCode::enter));
const std::string escape(1, static_cast<char>(platform::keyCode::escape));
const std::string down = std::string("\0", 1) + static_cast<char>(platform::scanCode::down);

// The report of one home at a time, with the views' hooks installed.
app::ViewerReport& reportOf(const std::string& home) {
    static app::ViewerReport report;
    static std::string built;
    if (built != home) {
        startModules();
        useHome(home);
        setListWindow();
        report = app::buildBillingReport(app::parameterChoiceOf("", 0), {});
        app::installNodeViews(report);
        built = home;
    }
    return report;
}

double timeBrowse(const std::string& keyCodes) {
    platform::scriptKeys(keyCodes);
    const auto start = Clock::now();
    lists::browseList(app::listWindow, lists::withScrollMarks, lists::withSearch, app::searchedWord, app::firstLine);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct TimedKeys {
    const char* figure;
    const std::string& before;  // read in both browses
    const std::string& keys;    // read in the timed one only
    bool first;                 // the totals made anew for the timed browse
};

// What the keys cost: a browse of before and the keys less one of before
// alone, each closed again where before opened a window.
void timeKeys(benchmark::State& state, const app::ViewerReport& report, const TimedKeys& timed) {
    const std::string closing = timed.before.empty() ? "" : escape;
    for (auto _ : state) {
        const double alone = timeBrowse(timed.before + closing);
        if (timed.first) app::installNodeViews(report);
        const double keyed = timeBrowse(timed.before + timed.keys + closing);
        const double seconds = keyed > alone ? keyed - alone : 0;
        state.SetIterationTime(seconds);
        addSample(timed.figure, seconds);
    }
}

struct TotalsCase {
    const char* figure;
    const char* label;
    std::string before;  // read in both browses
    std::string keys;    // read in the timed one only
    bool first = false;  // the totals per node made anew for the timed browse, as at the first Tab
};
const TotalsCase totalsCases[] = {
    {"totals.open.first", "Tab the first time: the totals by node read from the history, opened and closed", "",
     tab + escape, true},
    {"totals.open", "Tab again: the totals' window opened and closed", "", tab + escape},
    {"totals.down", "Down in the totals", tab, down},
    {"totals.node", "Enter on the first node: its entries listed, and Escape", tab, enter + escape},
};

void BM_Totals(benchmark::State& state) {
    const TotalsCase& c = totalsCases[state.range(0)];
    const app::ViewerReport& report = reportOf(settings().bigHome);
    state.SetLabel(std::string(c.label) + ", 1,000,000 records");
    timeKeys(state, report, {c.figure, c.before, c.keys, c.first});
}

// Every record billed to a node of its own: the totals have 1,000,000 lines.
void BM_TotalsOfDistinctNodes(benchmark::State& state) {
    const app::ViewerReport& report = reportOf(settings().nodesHome);
    state.SetLabel("Tab the first time: the totals' window opened and closed, 1,000,000 distinct nodes");
    for (auto _ : state) {
        const double alone = timeBrowse("");
        app::installNodeViews(report);
        const double keyed = timeBrowse(tab + escape);
        const double seconds = keyed > alone ? keyed - alone : 0;
        state.SetIterationTime(seconds);
        addSample("totals.open.distinct", seconds);
    }
}

// The desk's keys: F4's totals by month and Enter on a month, the find, the
// keys' window and F2's report made anew, on the 1,000,000-record home
// against a 60 Hz frame and on the 10,000,000-record one against 100 ms,
// with Tab and Enter on a node there too. F2 applies the fields as they
// show, so the new list is the whole report read again.
const std::string f2 = std::string("\0", 1) + static_cast<char>(platform::scanCode::f2);
const std::string f3 = std::string("\0", 1) + static_cast<char>(platform::scanCode::f3);
const std::string f4 = std::string("\0", 1) + static_cast<char>(platform::scanCode::f4);

struct DeskCase {
    const char* figure;
    bool huge;           // the 10,000,000-record home
    std::string before;  // read in both browses
    std::string keys;    // read in the timed one only
    bool first = false;  // the totals made anew for the timed browse
};
const DeskCase deskCases[] = {
    {"desk.months.first", false, "", f4 + escape, true},
    {"desk.months.open", false, "", f4 + escape},
    {"desk.month", false, f4, enter + escape},
    {"desk.find.nowhere", false, "", "/zzz" + enter},
    {"desk.find.digits", false, "", "/0000000" + enter},  // no column holds seven digits
    {"desk.find.spaced", false, "", "/00 00" + enter},    // no field begins with 00
    {"desk.find.date", false, "", "/31-02" + enter},      // no day of February is the 31st
    // A text new to the find: the one before was another.
    {"desk.find.new", false, "/9999999" + enter, "/0000000" + enter},
    {"desk.keys", false, "", "?" + escape},
    {"desk.select", false, "", f2 + enter + enter},
    {"desk.f3.first", false, "", f3 + escape, true},
    {"desk.huge.tab.first", true, "", tab + escape, true},
    {"desk.huge.months.first", true, "", f4 + escape, true},
    {"desk.huge.node", true, tab, enter + escape},
    {"desk.huge.month", true, f4, enter + escape},
    {"desk.huge.select", true, "", f2 + enter + enter},
    {"desk.huge.f3.first", true, "", f3 + escape, true},
};

void BM_Desk(benchmark::State& state) {
    const DeskCase& c = deskCases[state.range(0)];
    app::ViewerReport& report = reportOf(c.huge ? settings().hugeHome : settings().bigHome);
    app::ViewerViews& views = *app::viewerViews;
    views.selectable = &report;
    views.makeSelection = &app::makeSelection;
    views.selectionTexts = &app::selectionTextsOf;
    lists::listF2Hook = &app::selectAnew;
    lists::listFindHook = &app::askFindText;
    lists::listHelpHook = &app::showKeyList;
    lists::listNotFoundHook = &app::tellNotFound;  // a find that fails tells so, as in the viewer
    state.SetLabel(c.figure);
    timeKeys(state, report, {c.figure, c.before, c.keys, c.first});
    // The next benchmark finds the views as the others leave them.
    lists::listF2Hook = nullptr;
    lists::listFindHook = nullptr;
    lists::listHelpHook = nullptr;
    lists::listNotFoundHook = nullptr;
    views.selectable = nullptr;
}

}  // namespace

BENCHMARK(BM_Desk)
    ->DenseRange(0, std::size(deskCases) - 1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TotalsOfDistinctNodes)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Totals)
    ->DenseRange(0, std::size(totalsCases) - 1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace bench
