#include "app/program_run.h"

#include <new>
#include <string>
#include <vector>

#include "app/batch_reports.h"
#include "app/billing_report.h"
#include "app/command_options.h"
#include "app/startup.h"
#include "app/viewer_screen.h"
#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/process.h"
#include "platform/standard_output.h"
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
    startLowerLayers();
    text::Text<> nodeText = startUp();
    buildBillingReport(nodeText);
    lists::listF1Hook = &exportReport;
    runViewerScreen();

    screen::fillBox(1, 5, 80, 25, 7, 0, ' ');
    lists::freeLineStore();
    screen::normalCursor();
    platform::endProgram(unattendedExportFailed ? platform::failureExitCode : 0);
}

// A report without the screen: no layer below the application is started,
// so nothing touches the terminal and an error stop's line goes to
// standard error.
void runBatch() {
    const text::Text<> nodeText = readStartUpInputs();
    writeBatchReport(commandOptions.mode, nodeText);
    platform::endProgram(0);
}

// The answers to --help, --version and a wrong option: standard output or
// standard error only, before anything touches the terminal.
[[noreturn]] void answerWithoutScreen(const CommandOptions& options) {
    if (options.mode == RunMode::usageError) {
        // The hint is a line of its own without the program's name, in the
        // same write as the message.
        platform::writeDiagnostic(options.suggestHelp ? options.usageMessage + "\nTry 'pvtally --help'."
                                                      : options.usageMessage);
        platform::endProgram(usageExitCode);
    }
    if (options.mode == RunMode::help) {
        platform::writeStandardOutput(usageText);
    } else {
        platform::writeStandardOutput(versionLine);
        platform::writeStandardOutput("\n");
    }
    platform::flushStandardOutput();
    platform::endProgram(0);
}

// The parameters left after the options, split as DOS split them.
void keepParameters(const char* programName, const std::vector<std::string>& parameters) {
    std::vector<const char*> words{programName};
    for (const std::string& parameter : parameters) words.push_back(parameter.c_str());
    platform::setCommandLine(static_cast<int>(words.size()), words.data());
}

}  // namespace

int runProgram(int argc, const char* const* argv) {
    try {
        // A shortage anywhere on the way, the options' pass included, is
        // the error stop 203.
        try {
            commandOptions = readCommandOptions(argc, argv);
            keepParameters(argc > 0 ? argv[0] : "pvtally", commandOptions.parameters);
            if (isBatchMode(commandOptions.mode)) runBatch();
            if (commandOptions.mode != RunMode::viewer) answerWithoutScreen(commandOptions);
            runAll();
        } catch (const std::bad_alloc&) {
            platform::errorStop(platform::errorOutOfMemory, "out of memory");
        }
    } catch (const platform::ProgramEnd& end) {
        return end.exitCode;
    }
    return 0;
}

}  // namespace app
