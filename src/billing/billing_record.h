// A record of the billing history file BILLHIS.PV.
#pragma once

#include <cstddef>
#include <cstdint>

#include "billing/node_address.h"
#include "text/number_text.h"

namespace app {

inline constexpr std::size_t billingRecordSize = 28;
// The history is read in blocks of whole records, the first number of them
// that makes 64 KB or more: a whole read costs few system calls.
inline constexpr std::size_t recordsPerBlock = 2341;

struct DateStamp {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
};

struct BillingRecord {
    NodeAddress address;
    DateStamp date;
    std::uint16_t files = 0;
    text::Real48 amount;
};

BillingRecord billingRecordFromBytes(const std::uint8_t* bytes28);

}  // namespace app
