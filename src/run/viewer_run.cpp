#include "run/viewer_run.h"

#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "run/run_inputs.h"
#include "run/run_query.h"
#include "run/startup.h"
#include "run/viewer_selection.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "screen/text_output.h"
#include "viewer/billing_report.h"
#include "viewer/key_list.h"
#include "viewer/node_views.h"
#include "viewer/select_dialog.h"
#include "viewer/viewer_screen.h"
#include "viewer/viewer_views.h"
#include "windows/field_editor.h"
#include "windows/saved_areas.h"
#include "windows/window_stack.h"

namespace app {

namespace {

// viewerViews points at the run's views while they live: an end of the
// program that a test catches unwinds past them.
struct ViewsInUse {
    explicit ViewsInUse(ViewerViews& views) { viewerViews = &views; }
    ~ViewsInUse() { viewerViews = nullptr; }
    ViewsInUse(const ViewsInUse&) = delete;
    ViewsInUse& operator=(const ViewsInUse&) = delete;
};

}  // namespace

void startLowerLayers() {
    screen::initConsole();
    screen::initScreen();
    windows::initSavedAreas();
    windows::initWindowStack();
    lists::initListBrowser();
}

ViewerReport buildBillingReport(const ParameterChoice& parameters, const CommandOptions& options) {
    // With keys from no terminal the screen ends as text on standard
    // output.
    BillingHistory history = openBillingHistory(true);
    const ReportQuery query = makeReportQuery(parameters, options, history);
    return buildBillingReport(std::move(history), query);
}

void runViewer(const CommandOptions& options) {
    startLowerLayers();
    const ParameterChoice parameters = startUp(options.home);
    ViewerReport report = buildBillingReport(parameters, options);
    ViewerViews views;
    views.inputs = runInputs(*report.history);
    views.selectable = &report;
    views.makeSelection = &makeSelection;
    views.selectionTexts = &selectionTextsOf;
    const ViewsInUse inUse(views);
    lists::listF1Hook = &exportReport;
    lists::listFindHook = &askFindText;
    lists::listNotFoundHook = &tellNotFound;
    lists::listHelpHook = &showKeyList;
    lists::listF2Hook = &selectAnew;
    installNodeViews(report);
    // Ctrl-Z stops the program as in any terminal program, in the list and
    // in the export dialog's field alike.
    lists::listCtrlZHook = &platform::suspendProgram;
    windows::fieldCtrlZHook = &platform::suspendProgram;
    runViewerScreen(reportNotice(report));

    screen::fillBox(1, 5, 80, keyLineRow(), screen::colour::lightGrey, screen::colour::black, ' ');
    platform::setEndBelowScreen(false);  // the screen is gone: the shell's prompt follows at the cursor
    lists::freeLineStore();
    screen::normalCursor();
    platform::endProgram(0);
}

}  // namespace app
