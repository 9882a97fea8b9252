// The billing history of the run's home opened, and the query that the
// command line and the setup file's own address make of it.
#pragma once

#include "billing/billing_history.h"
#include "billing/report_query.h"
#include "run/command_options.h"
#include "run/startup.h"

namespace app {

// Opens homeDirectory's billing history; stops on a missing file, and
// where a standard stream leads to an input (refuseStreamsLeadingToInputs:
// standard output counts where standardOutputUsed).
BillingHistory openBillingHistory(bool standardOutputUsed);

// The run's query: the node of the parameters completed from setupRecord's
// own address, monthFilter, the year option and the options' days. Stops
// on an address that does not read, closing the history first: the file
// is opened before the address is looked at, so a missing file is
// reported even when the address is bad as well.
ReportQuery makeReportQuery(const ParameterChoice& parameters, const CommandOptions& options, BillingHistory& history);

}  // namespace app
