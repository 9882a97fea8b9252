#include "billing/billing_record.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/little_endian.h"

namespace app {
namespace {

// A record: the node's address, the date as six words from the year down
// to the second, the number of files, and the amount as a 6-byte real.
namespace recordOffset {
constexpr std::size_t address = 0;
constexpr std::size_t year = 8;
constexpr std::size_t month = 10;
constexpr std::size_t day = 12;
constexpr std::size_t hour = 14;
constexpr std::size_t minute = 16;
constexpr std::size_t second = 18;
constexpr std::size_t files = 20;
constexpr std::size_t amount = 22;
static_assert(amount + sizeof(text::Real48::bytes) == billingRecordSize);
}  // namespace recordOffset

using platform::wordAt;

// The fields lie where the file's bytes do, without padding: on a
// little-endian machine a record is its bytes, copied in one move.
constexpr bool recordIsItsBytes =
    std::endian::native == std::endian::little && sizeof(BillingRecord) == billingRecordSize &&
    std::has_unique_object_representations_v<BillingRecord> &&
    offsetof(BillingRecord, address) == recordOffset::address &&
    offsetof(BillingRecord, date) + offsetof(DateStamp, year) == recordOffset::year &&
    offsetof(BillingRecord, date) + offsetof(DateStamp, second) == recordOffset::second &&
    offsetof(BillingRecord, files) == recordOffset::files && offsetof(BillingRecord, amount) == recordOffset::amount;

}  // namespace

BillingRecord billingRecordFromBytes(const std::uint8_t* bytes28) {
    BillingRecord record;
    if constexpr (recordIsItsBytes) {
        std::memcpy(&record, bytes28, billingRecordSize);
        return record;
    }
    record.address = nodeAddressFromBytes(bytes28 + recordOffset::address);
    record.date.year = wordAt(bytes28 + recordOffset::year);
    record.date.month = wordAt(bytes28 + recordOffset::month);
    record.date.day = wordAt(bytes28 + recordOffset::day);
    record.date.hour = wordAt(bytes28 + recordOffset::hour);
    record.date.minute = wordAt(bytes28 + recordOffset::minute);
    record.date.second = wordAt(bytes28 + recordOffset::second);
    record.files = wordAt(bytes28 + recordOffset::files);
    record.amount = text::real48FromBytes(bytes28 + recordOffset::amount);
    return record;
}

}  // namespace app
