#include "app/program_run.h"

#include <new>

#include "app/billing_report.h"
#include "app/startup.h"
#include "app/viewer_screen.h"
#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/process.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "screen/text_output.h"
#include "windows/saved_areas.h"
#include "windows/window_stack.h"

namespace app {

void startLowerLayers() {
    screen::initConsole();
    screen::initScreen();
    windows::initSavedAreas();
    windows::initWindowStack();
    lists::initListBrowser();
}

namespace {

void runAll() {
    try {
        startLowerLayers();
        text::Text<> nodeText = startUp();
        buildBillingReport(nodeText);
        lists::listF1Hook = &exportReport;
        runViewerScreen();

        screen::fillBox(1, 5, 80, 25, 7, 0, ' ');
        lists::freeLineStore();
        screen::normalCursor();
        platform::endProgram(unattendedExportFailed ? platform::failureExitCode : 0);
    } catch (const std::bad_alloc&) {
        platform::errorStop(platform::errorOutOfMemory, "out of memory");
    }
}

}  // namespace

int runProgram(int argc, const char* const* argv) {
    platform::setCommandLine(argc, argv);
    try {
        runAll();
    } catch (const platform::ProgramEnd& end) {
        return end.exitCode;
    }
    return 0;
}

}  // namespace app
