#include "reports/json_report.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/decimal_digits.h"
#include "reports/report_fields.h"
#include "text/exact_amount.h"
#include "text/json_text.h"

namespace app {

namespace {

// The node's whole address quoted: its characters need no escape, so it
// takes two more than the whole address.
std::size_t makeQuotedNode(const NodeAddress& address, char* out) {
    static_assert(wholeAddressLength + 2 <= AddressTexts::room);
    std::string quoted;
    text::appendJsonString(quoted, wholeNodeAddress(address).view());
    std::memcpy(out, quoted.data(), quoted.size());
    return quoted.size();
}

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

}  // namespace

void writeRecordObjects(BillingHistory& history, const ReportQuery& query, const LineSink& sink) {
    AddressTexts nodes;
    // Laid out in place, field by field: the longest node text escaped
    // whole and an amount of every digit stay far below it.
    char object[512];
    auto take = [&](const BillingRecord& record, std::uint64_t recordNumber) {
        char* at = put(object, "{\"entry\":");
        at = platform::putDecimal(at, entryNumberOf(recordNumber));
        at = put(at, ",\"node\":");
        at = put(at, keptAddressText(nodes, record.address, &makeQuotedNode));
        at = put(at, ",\"date\":\"");
        at = putDate(at, record.date);
        at = put(at, "\",\"files\":");
        at = platform::putDecimal(at, record.files);
        at = put(at, ",\"amount\":");
        at = put(at, text::centsToText(text::centsOf(record.amount)).view());
        at = put(at, ",\"record\":");
        at = platform::putDecimal(at, recordNumber);
        *at++ = '}';
        writeLine(sink, std::string_view(object, static_cast<std::size_t>(at - object)));
    };
    readListedRecords(history, query, recordSinkOf(take));
}

}  // namespace app
