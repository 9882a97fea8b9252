#include "app/json_report.h"

#include <cstring>
#include <string>
#include <string_view>

#include "app/report_fields.h"
#include "platform/decimal_digits.h"
#include "text/exact_amount.h"
#include "text/json_text.h"

namespace app {

namespace {

// A history names a few dozen nodes over and over: each node's quoted text
// is kept by its address, so that it is made about once, not once a line.
// A few neighbouring slots are tried before one is taken over, so that
// two nodes that hash alike do not push each other out on every line.
struct QuotedNodes {
    static constexpr std::size_t slots = 256;
    std::uint64_t keys[slots] = {};
    bool filled[slots] = {};
    std::string texts[slots];
};

const std::string& quotedNode(QuotedNodes& known, const NodeAddress& address) {
    constexpr std::size_t probes = 8;
    const std::uint64_t key = addressKey(address);
    const std::size_t home = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 56);
    std::size_t slot = home;
    for (std::size_t i = 0; i < probes; ++i) {
        const std::size_t probed = (home + i) % QuotedNodes::slots;
        if (!known.filled[probed]) {
            slot = probed;
            break;
        }
        if (known.keys[probed] == key) return known.texts[probed];
    }
    known.texts[slot].clear();
    text::appendJsonString(known.texts[slot], wholeNodeAddress(address).view());
    known.keys[slot] = key;
    known.filled[slot] = true;
    return known.texts[slot];
}

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

}  // namespace

void writeRecordObjects(BillingHistory& history, const ReportQuery& query, const LineSink& sink) {
    QuotedNodes nodes;
    // Laid out in place, field by field: the longest node text escaped
    // whole and an amount of every digit stay far below it.
    char object[512];
    auto take = [&](const BillingRecord& record, std::uint64_t recordNumber) {
        char* at = put(object, "{\"entry\":");
        at = platform::putDecimal(at, entryNumberOf(recordNumber));
        at = put(at, ",\"node\":");
        at = put(at, quotedNode(nodes, record.address));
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
