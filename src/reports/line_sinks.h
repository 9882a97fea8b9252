// Where a report's lines go, one line at a time without its line end:
// standard output with LF (or CR LF, as an export holds them), a file
// with CR LF (an --export and the viewer's F1 alike), or whatever else
// takes lines, such as the viewer's line store.
#pragma once

#include <string_view>

#include "platform/dos_files.h"

namespace app {

// Takes one line without its line end; the context is the sink's own.
struct LineSink {
    void (*take)(void* context, std::string_view line);
    void* context;
};

inline void writeLine(const LineSink& sink, std::string_view line) { sink.take(sink.context, line); }

// Each line ended by LF on standard output, or CR LF as in an export.
LineSink standardOutputLines(bool crLf);
// Each line ended by CR LF in file, which must outlive the sink.
LineSink fileLines(platform::DosFile& file);

}  // namespace app
