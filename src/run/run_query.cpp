#include "run/run_query.h"

#include <string>

#include "billing/node_pattern.h"
#include "platform/code_page.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "run/run_inputs.h"

namespace app {

BillingHistory openBillingHistory(bool standardOutputUsed) {
    BillingHistory history;
    if (const platform::FileResult opened = openHomeFile(history.file, billingHistoryName); !opened) {
        stopOnHomeFile("Cannot find " + homeDirectory + "BILLHIS.PV", "Cannot find", *opened.error);
    }
    refuseStreamsLeadingToInputs(history.file, standardOutputUsed);
    return history;
}

ReportQuery makeReportQuery(const ParameterChoice& parameters, const CommandOptions& options, BillingHistory& history) {
    ReportQuery query;
    // typedBytes: the same as it came, for standard error.
    auto takePattern = [&](const text::Text<>& typed, std::string_view typedBytes) {
        const PatternReading reading = readNodePattern(typed.view(), setupRecord.ownAddress());
        if (!reading.ok) {
            platform::closeFile(history.file);
            stopWithTypedValue("Incorrect nodenumber: ", typed, typedBytes, true);
        }
        query.nodes.patterns.push_back(reading.pattern);
    };
    if (!parameters.nodeText.empty()) takePattern(parameters.nodeText, parameters.nodeBytes);
    // Read again with the own address, which may refuse what the options'
    // pass let through: a zone without a net where the own net is 0.
    for (const std::string& typed : options.nodePatterns)
        takePattern(text::Text<>(platform::fromLocaleEncoding(typed)), typed);
    query.month = monthFilter;
    query.year = parameters.year;
    query.days = options.days;
    return query;
}

}  // namespace app
