#include "run/run_inputs.h"

#include "run/startup.h"
#include "platform/dos_files.h"

namespace app {

std::optional<std::string> writingRefusal(std::string_view path) {
    const std::optional<platform::FileIdentity> target = platform::identityOfPath(path);
    if (!target) return std::nullopt;
    struct Input {
        std::string_view fileName;
        std::string_view what;
    };
    for (const Input input : {Input{"billhis.pv", "the billing history"}, Input{"SETUP.PV", "the setup file"}}) {
        if (homeDirectory.length() + input.fileName.size() > text::maxTextLength) continue;
        const std::string name = platform::mapDosName((homeDirectory + input.fileName).view());
        if (platform::identityOfPath(name) == target) return "it is " + std::string(input.what);
    }
    return std::nullopt;
}

}  // namespace app
