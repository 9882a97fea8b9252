// The viewer's report: the report lines, the rule and the total in the
// line store, which the list browser shows and F1 exports.
#pragma once

#include "app/command_options.h"
#include "app/startup.h"

namespace app {

// The records that the parameters and options choose. Stops on a missing
// history or a refused address, before the line store is touched.
void buildBillingReport(const ParameterChoice& parameters, const CommandOptions& options);

}  // namespace app
