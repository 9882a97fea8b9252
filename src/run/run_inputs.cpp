#include "run/run_inputs.h"

#include "run/startup.h"

namespace app {

platform::KeptFiles runInputs(const platform::DosFile& history) {
    return {keptFileOf(history, "the billing history"), setupRecord.file};
}

}  // namespace app
