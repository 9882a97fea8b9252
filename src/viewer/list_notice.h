// The notice on row 3 of the viewer: what the list below holds, in words
// an operator reads at a glance - the nodes, the days, the number of
// entries and their exact total.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "billing/report_query.h"
#include "text/bounded_text.h"

namespace app {

// The notice's room: columns 3 to 78.
inline constexpr std::size_t noticeWidth = 76;

// A day as dayKey holds it, written as the options take it: 2026-03-05.
std::string dayText(std::uint64_t key);

// "every node", "node 2:280/1", "nodes 2:280/*, 1:*".
text::Text<> selectionText(const NodeSelection& nodes);

// "every day", "2026", "March 2026", "March of every year", "from
// 2026-03-05", "2026-03-01 to 2026-03-31", and the month or year with days.
text::Text<> periodText(const ReportQuery& query);

// "every node, March 2026: 42 entries, total 123.45"; where memory ran
// short and the list holds only the first `listed` of them, "every node:
// memory ran short: first 163838 of 1000000 entries, total 5000405135.80".
// The figures are never cut: where the whole does not fit, the words before
// them are.
text::Text<> listNotice(const text::Text<>& selection, const text::Text<>& period, std::uint64_t entries,
                        const text::Text<>& total, std::optional<std::uint64_t> listed = std::nullopt);

}  // namespace app
