#include "run/program_run.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/standard_output.h"
#include "run/batch_reports.h"
#include "run/command_options.h"
#include "run/startup.h"
#include "run/viewer_run.h"

namespace app {

namespace {

// A report without the screen: no layer below the application is started,
// so nothing touches the terminal and an error stop's line goes to
// standard error.
[[noreturn]] void runReport(const CommandOptions& options) {
    const ParameterChoice parameters = readStartUpInputs(options.home);
    writeBatchReport(options, parameters);
    platform::endProgram(0);
}

// The answers to --help, --version and a wrong option: standard output or
// standard error only, before anything touches the terminal.
[[noreturn]] void answerWithoutScreen(const CommandOptions& options) {
    if (options.mode == RunMode::usageError) {
        // The hint is a line of its own without the program's name, in the
        // same write as the message.
        platform::writeDiagnostic(options.usageMessage, options.suggestHelp ? "Try 'pvtally --help'." : "");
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

// A person at the keys with the screen going to a pipe or a file (pvtally
// | less, pvtally > file) and no report asked for: the report as --print
// writes it, as a pager writes its text into a pipe. Keys from a pipe keep
// the screen, whatever standard output is.
RunMode modeForStandardStreams(RunMode mode) {
    if (mode == RunMode::viewer && platform::standardInputIsTerminal() && !platform::standardOutputIsTerminal()) {
        return RunMode::report;
    }
    return mode;
}

// The parameters left after the options, for paramStr: setCommandLine
// splits them again at every character up to 32.
void keepParameters(const char* programName, const std::vector<std::string>& parameters) {
    std::vector<const char*> words{programName};
    for (const std::string& parameter : parameters) words.push_back(parameter.c_str());
    platform::setCommandLine(static_cast<int>(words.size()), words.data());
}

// A viewer's or report's run with a problem in its parameters is a usage
// error, before anything is read or shown.
void refuseParameterProblem(CommandOptions& options) {
    if (options.mode != RunMode::viewer && options.mode != RunMode::report) return;
    std::string problem = parameterProblem(!options.nodePatterns.empty());
    if (problem.empty()) return;
    options.mode = RunMode::usageError;
    options.usageMessage = std::move(problem);
    options.suggestHelp = true;
}

}  // namespace

int runProgram(int argc, const char* const* argv) {
    // Every run starts without the screen; the viewer's console gives it one.
    platform::setErrorLineWriter(nullptr);
    // Before anything is written: a standard stream may lead to an input.
    const bool streamsHeld = platform::holdStandardStreams();
    try {
        // A shortage anywhere on the way, the options' pass included, is
        // the error stop 203.
        try {
            if (streamsHeld) expectInputsOfHome(std::nullopt);
            CommandOptions options = readCommandOptions(argc, argv);
            if (streamsHeld && options.home) expectInputsOfHome(options.home);
            options.mode = modeForStandardStreams(options.mode);
            keepParameters(argc > 0 ? argv[0] : "pvtally", options.parameters);
            refuseParameterProblem(options);
            if (options.mode == RunMode::report) runReport(options);
            if (options.mode != RunMode::viewer) answerWithoutScreen(options);
            runViewer(options);
        } catch (const std::bad_alloc&) {
            platform::errorStop(platform::errorOutOfMemory, "out of memory");
        }
    } catch (const platform::ProgramEnd& end) {
        return end.exitCode;
    }
    return 0;
}

}  // namespace app
