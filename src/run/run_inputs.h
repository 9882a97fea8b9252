// The two files the run reads from its home, known again by any name:
// nothing the run writes may take their place.
#pragma once

#include "platform/dos_files.h"

namespace app {

// The billing history and the setup file as this run opened them (the
// history's file, the setup file's in setupRecord), for every creation of
// a file to refuse them by any name, another case or through links.
platform::KeptFiles runInputs(const platform::DosFile& history);

// Standard output, which the shell opened and may have led to an input
// (>>SETUP.PV), asked once the history is open and before a record of it
// is read, where the run writes there (standardOutputUsed): leading to
// one, it ends the run saying so, the history closed first.
void refuseStreamsLeadingToInputs(platform::DosFile& history, bool standardOutputUsed);

}  // namespace app
