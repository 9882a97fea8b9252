#include "run/run_inputs.h"

#include <string>

#include "platform/process.h"
#include "platform/standard_output.h"
#include "run/startup.h"

namespace app {

platform::KeptFiles runInputs(const platform::DosFile& history) {
    return {keptFileOf(history, std::string(billingHistoryWhat)), setupRecord.file};
}

void refuseStreamsLeadingToInputs(platform::DosFile& history, bool standardOutputUsed) {
    if (!platform::settleStandardStreams(runInputs(history), standardOutputUsed)) return;
    platform::closeAfterReading(history);
    platform::endProgram(platform::failureExitCode);
}

}  // namespace app
