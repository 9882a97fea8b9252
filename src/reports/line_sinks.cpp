#include "reports/line_sinks.h"

#include "platform/standard_output.h"

namespace app {

LineSink standardOutputLines(bool crLf) {
    if (crLf) return {[](void*, std::string_view line) { platform::writeStandardOutputLine(line, "\r\n"); }, nullptr};
    return {[](void*, std::string_view line) { platform::writeStandardOutputLine(line, "\n"); }, nullptr};
}

LineSink fileLines(platform::DosFile& file) {
    return {[](void* context, std::string_view line) {
                auto& out = *static_cast<platform::DosFile*>(context);
                platform::writeBytes(out, line.data(), line.size());
                platform::writeBytes(out, "\r\n", 2);
            },
            &file};
}

}  // namespace app
