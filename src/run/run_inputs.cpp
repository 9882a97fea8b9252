#include "run/run_inputs.h"

#include <string>

#include "platform/process.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"
#include "run/startup.h"

namespace app {

platform::KeptFiles runInputs(const platform::DosFile& history) {
    return {keptFileOf(history, "the billing history"), setupRecord.file};
}

void refuseStreamsLeadingToInputs(platform::DosFile& history, bool standardOutputUsed) {
    const platform::KeptFiles inputs = runInputs(history);
    if (platform::standardErrorKeptFile(inputs) != nullptr) {
        platform::withholdDiagnostics();
        platform::withholdScreenText();
        platform::closeAfterReading(history);
        platform::endProgram(platform::failureExitCode);
    }
    if (!standardOutputUsed) return;
    if (const platform::KeptFile* input = platform::standardOutputKeptFile(inputs)) {
        // The viewer's screen ends as text there when its keys come from
        // no terminal.
        platform::withholdScreenText();
        platform::closeAfterReading(history);
        platform::writeDiagnostic(std::string("cannot write ") + std::string(platform::standardOutputName) +
                                  ": it is " + input->what);
        platform::endProgram(platform::failureExitCode);
    }
}

}  // namespace app
