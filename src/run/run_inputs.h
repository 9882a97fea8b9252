// The two files the run reads from its home, known again by any name:
// nothing the run writes may take their place.
#pragma once

#include "platform/dos_files.h"

namespace app {

// The billing history and the setup file as this run opened them (the
// history's file, the setup file's in setupRecord), for every creation of
// a file to refuse them by any name, another case or through links.
platform::KeptFiles runInputs(const platform::DosFile& history);

// The standard streams, which the shell opened and may have led to an
// input (2>>BILLHIS.PV, >>SETUP.PV), asked once the history is open and
// before a record of it is read; standard output only where the run
// writes there (standardOutputUsed). Standard error leading to an input
// ends the run at once with the failure status and not a word more, as
// there is nowhere safe to say it; standard output leading to one ends it
// saying so. Either closes the history first. Else what the run held for
// the streams until now goes out (settleStandardStreams).
void refuseStreamsLeadingToInputs(platform::DosFile& history, bool standardOutputUsed);

}  // namespace app
