#include "lists/line_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

// Lets a test refuse the store's allocations, which all go through the
// non-throwing form of new.
namespace {
bool refuseNothrowNew = false;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (refuseNothrowNew) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

class LineStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        platform::setLargestFreeBlockForTesting(std::size_t{1} << 20);
        lists::initLineStore();
    }
    void TearDown() override {
        refuseNothrowNew = false;
        lists::freeLineStore();
        platform::setLargestFreeBlockForTesting(std::nullopt);
    }

    static void appendNumbered(std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t i = from; i <= to; ++i) lists::appendLine(lineText(i));
    }
    static std::string lineText(std::uint32_t i) { return "line " + std::to_string(i); }
    static std::string got(std::uint32_t index) { return lists::getLine(index).str(); }
};

TEST_F(LineStoreTest, FreshStoreIsEmpty) {
    EXPECT_EQ(lists::lineCount(), 0u);
    EXPECT_EQ(got(0), "");
    EXPECT_EQ(got(1), "");
}

TEST_F(LineStoreTest, LinesComeBackInOrderAndIndexZeroIsLineOne) {
    lists::appendLine("first");
    lists::appendLine("second");
    lists::appendLine("third");
    EXPECT_EQ(lists::lineCount(), 3u);
    EXPECT_EQ(got(1), "first");
    EXPECT_EQ(got(2), "second");
    EXPECT_EQ(got(3), "third");
    EXPECT_EQ(got(4), "");  // the spare node is never read
    EXPECT_EQ(got(0), "first");
    EXPECT_EQ(got(0xFFFFFFFFu), "");
}

TEST_F(LineStoreTest, TextIsCutTo75AndEmptyLinesCount) {
    const std::string eighty(80, 'x');
    std::string marked = eighty;
    marked[74] = 'E';  // the last character kept
    marked[75] = 'F';  // the first one dropped
    lists::appendLine(marked);
    lists::appendLine("");
    lists::appendLine(std::string(75, 'y'));
    ASSERT_EQ(lists::lineCount(), 3u);
    EXPECT_EQ(got(1), marked.substr(0, 75));
    EXPECT_EQ(got(2), "");
    EXPECT_EQ(got(3), std::string(75, 'y'));
}

TEST_F(LineStoreTest, LargestFreeBlockMustBeMoreThan500Bytes) {
    struct Case {
        std::size_t freeBytes;
        std::uint32_t expectedCount;
    };
    const Case cases[] = {{0, 0}, {499, 0}, {500, 0}, {501, 1}, {1u << 20, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freeBytes);
        lists::initLineStore();
        platform::setLargestFreeBlockForTesting(c.freeBytes);
        lists::appendLine("only");
        EXPECT_EQ(lists::lineCount(), c.expectedCount);
        EXPECT_EQ(got(1), c.expectedCount ? "only" : "");
    }
}

// A shortage drops the line and every one after it, even once memory
// could be had again: the store keeps the first lines of the list, never
// a list with a gap, and counts what it lacks.
TEST_F(LineStoreTest, AShortageDropsTheRestOfTheListAndCountsIt) {
    appendNumbered(1, 3);
    EXPECT_EQ(lists::droppedLineCount(), 0u);
    platform::setLargestFreeBlockForTesting(500);
    appendNumbered(4, 6);
    EXPECT_EQ(lists::lineCount(), 3u);
    EXPECT_EQ(got(3), lineText(3));
    EXPECT_EQ(got(4), "");
    platform::setLargestFreeBlockForTesting(501);
    lists::appendLine("after");
    lists::appendKeyedLine(1);
    EXPECT_EQ(lists::lineCount(), 3u);
    EXPECT_EQ(lists::droppedLineCount(), 5u);
    for (std::uint32_t i = 1; i <= 3; ++i) EXPECT_EQ(got(i), lineText(i));
    // A list made anew starts whole, and a store taken keeps its count.
    lists::LineStore taken = lists::takeLineStore();
    lists::initLineStore();
    EXPECT_EQ(lists::droppedLineCount(), 0u);
    lists::appendLine("new");
    EXPECT_EQ(lists::lineCount(), 1u);
    lists::putLineStore(std::move(taken));
    EXPECT_EQ(lists::droppedLineCount(), 5u);
}

// Nodes may come from memory the store took before; once that is used up,
// a refused allocation is a shortage like the measured one.
TEST_F(LineStoreTest, RefusedAllocationInAppendDropsTheRest) {
    appendNumbered(1, 2);
    refuseNothrowNew = true;
    constexpr std::uint32_t attempts = 100000;
    for (std::uint32_t i = 0; i < attempts; ++i) lists::appendLine("refused");
    const std::uint32_t countWhileRefused = lists::lineCount();
    EXPECT_LT(countWhileRefused, attempts + 2);
    EXPECT_EQ(lists::droppedLineCount(), attempts + 2 - countWhileRefused);
    refuseNothrowNew = false;
    lists::appendLine("not kept");
    EXPECT_EQ(lists::lineCount(), countWhileRefused);
    EXPECT_EQ(lists::droppedLineCount(), attempts + 3 - countWhileRefused);
    EXPECT_EQ(got(2), lineText(2));
}

// Reads in any order, between appends, give what a plain walk from the head
// would give.
TEST_F(LineStoreTest, ReadsInAnyOrderMatchAPlainWalk) {
    std::vector<std::string> model;
    auto append = [&](std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            model.push_back(lineText(static_cast<std::uint32_t>(model.size()) + 1));
            lists::appendLine(model.back());
        }
    };
    auto expected = [&](std::uint32_t index) -> std::string {
        if (index == 0) index = 1;
        return index <= model.size() ? model[index - 1] : "";
    };
    struct Step {
        std::uint32_t appendCount;
        std::vector<std::uint32_t> reads;
    };
    const Step steps[] = {
        {0, {1, 0, 2}},
        {10, {1, 2, 3, 10, 11}},          // forward, then past the end
        {0, {10, 5, 5, 4, 9, 1, 0, 10}},  // backward, repeated, back to the head
        {5, {10, 11, 15, 16, 12}},        // on from the old last line into new ones
        {1, {16, 17, 3, 16, 1}},
        {100, {116, 60, 61, 59, 117, 116, 0, 1}},
        // Thousands of lines: walks on and back over the places where one
        // block of nodes ends and the next begins.
        {3000, {3116, 2049, 2048, 2047, 1025, 1024, 1023, 1025, 2049, 3117, 1, 1024, 1025, 1024, 2000, 3116}},
        // A block's last node as the spare, then as the last line: a read
        // far from the head starts from the newest block.
        {979, {4095, 1, 4094, 4096, 2048, 4095, 1}},
        {1, {4096, 1, 4095, 4097, 3000, 4096, 1}},
        {1, {4097, 1, 4096, 4098, 4097}},
    };
    for (const Step& step : steps) {
        append(step.appendCount);
        ASSERT_EQ(lists::lineCount(), model.size());
        for (std::uint32_t index : step.reads) {
            SCOPED_TRACE(index);
            EXPECT_EQ(got(index), expected(index));
        }
    }
    // Reading every line in turn, as the export does, and back again, as Up
    // held from the end does.
    for (std::uint32_t i = 1; i <= model.size(); ++i) ASSERT_EQ(got(i), model[i - 1]);
    for (auto i = static_cast<std::uint32_t>(model.size()); i >= 1; --i) ASSERT_EQ(got(i), model[i - 1]);
}

// The first line from a start on whose text passes the test; reads after
// a search still give their own lines.
TEST_F(LineStoreTest, FindLineLooksFromItsStartOn) {
    appendNumbered(1, 3000);
    const auto endsIn = [](std::string_view text, const void* tail) {
        const std::string_view wanted = *static_cast<const std::string_view*>(tail);
        return text.size() >= wanted.size() && text.substr(text.size() - wanted.size()) == wanted;
    };
    struct Case {
        std::uint32_t from;
        std::string_view tail;
        std::uint32_t found;
    };
    const Case cases[] = {
        {1, " 7", 7},   {0, " 7", 7}, {7, " 7", 7},        {8, "7", 17},     {2999, "0", 3000},     {3000, "0", 3000},
        {3001, "0", 0}, {1, "x", 0},  {1500, "025", 2025}, {2026, "025", 0}, {4000000000u, "1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lists::findLine(c.from, endsIn, &c.tail), c.found) << c.from << " " << c.tail;
        for (std::uint32_t index : {c.found, c.from, 1u, 3000u, 1024u, 1025u}) {
            EXPECT_EQ(got(index), index == 0 ? lineText(1) : index <= 3000 ? lineText(index) : "") << index;
        }
    }
    lists::freeLineStore();
    lists::initLineStore();
    const std::string_view any;
    EXPECT_EQ(lists::findLine(1, endsIn, &any), 0u);  // an empty store has no line to pass
}

TEST_F(LineStoreTest, FreeEmptiesTheStoreAndItCanStartAgain) {
    appendNumbered(1, 5);
    EXPECT_EQ(got(4), lineText(4));
    lists::freeLineStore();
    EXPECT_EQ(lists::lineCount(), 0u);
    EXPECT_EQ(got(1), "");
    lists::initLineStore();
    lists::appendLine("again");
    EXPECT_EQ(lists::lineCount(), 1u);
    EXPECT_EQ(got(1), "again");  // no stale read position from the old store
    EXPECT_EQ(got(2), "");
}

// Keyed lines read "<key> keyed"; the layouts count what they lay out.
int layouts = 0;
std::string keyedText(lists::LineKey key) { return std::to_string(key) + " keyed"; }
void layOutKeyed(void*, lists::LineKey key, text::Text<>& line) {
    ++layouts;
    line = text::Text<>(keyedText(key));
}

// Lines 1 to count appended, as texts where isText says so and keyed
// (n times keyFactor) elsewhere; what each reads back as, in order.
template <typename IsText, typename TextOf>
std::vector<std::string> appendMixed(std::uint32_t count, IsText isText, TextOf textOf, lists::LineKey keyFactor) {
    std::vector<std::string> model;
    for (std::uint32_t n = 1; n <= count; ++n) {
        if (isText(n)) {
            model.push_back(textOf(n));
            lists::appendLine(model.back());
        } else {
            model.push_back(keyedText(n * keyFactor));
            lists::appendKeyedLine(n * keyFactor);
        }
    }
    return model;
}

void layOutLong(void*, lists::LineKey key, text::Text<>& line) {
    ++layouts;
    line = text::Text<>(std::string(80, static_cast<char>('a' + key % 26)));
}
// Answers a search on the first word from the keys alone, as an owner that
// knows its layout does; nothing for any other word.
std::optional<std::size_t> findKeyedNumber(void*, const lists::LineKey* keys, std::size_t count,
                                           const lists::WordSearch& search) {
    if (search.word != 1) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        if (keys[i] > lists::largestLineKey) ADD_FAILURE() << "a text's key reached the layout";
        if (std::to_string(keys[i]).starts_with(search.wanted)) return i;
    }
    return count;
}

TEST_F(LineStoreTest, KeyedLinesAreLaidOutWhenReadAndCutTo75) {
    lists::setLineLayout({layOutKeyed, nullptr, nullptr});
    lists::appendKeyedLine(7);
    lists::appendLine("text");
    lists::appendKeyedLine(lists::largestLineKey);
    lists::appendKeyedLine(lists::largestLineKey + 1);  // not kept
    lists::appendKeyedLine(0);
    ASSERT_EQ(lists::lineCount(), 4u);
    EXPECT_EQ(got(1), "7 keyed");
    EXPECT_EQ(got(2), "text");
    EXPECT_EQ(got(3), keyedText(lists::largestLineKey));
    EXPECT_EQ(got(4), "0 keyed");
    EXPECT_EQ(got(5), "");
    EXPECT_EQ(got(0), "7 keyed");
    // Another layout from now on: lines read before are laid out anew.
    lists::setLineLayout({layOutLong, nullptr, nullptr});
    EXPECT_EQ(got(1), std::string(75, 'h'));
    EXPECT_EQ(got(2), "text");
    // Without a layout a keyed line has no text, but it counts.
    lists::setLineLayout({});
    EXPECT_EQ(got(4), "");
    EXPECT_EQ(lists::lineCount(), 4u);
}

// A list made of some of another's lines takes their keys: a keyed line
// gives the key it came with, a text and a number beyond the list none.
TEST_F(LineStoreTest, AKeyedLineGivesItsKeyBack) {
    lists::setLineLayout({layOutKeyed, nullptr, nullptr});
    lists::appendKeyedLine(7);
    lists::appendLine("text");
    lists::appendKeyedLine(lists::largestLineKey);
    lists::appendKeyedLine(0);
    EXPECT_EQ(lists::lineKey(1), std::optional<lists::LineKey>(7));
    EXPECT_EQ(lists::lineKey(2), std::nullopt);
    EXPECT_EQ(lists::lineKey(3), std::optional<lists::LineKey>(lists::largestLineKey));
    EXPECT_EQ(lists::lineKey(4), std::optional<lists::LineKey>(0));
    EXPECT_EQ(lists::lineKey(0), std::nullopt);
    EXPECT_EQ(lists::lineKey(5), std::nullopt);
}

// The rows on screen are read again after every key; reading them again
// lays out none of them, and a store made afresh shows its own lines.
TEST_F(LineStoreTest, RowsReadAgainAreNotLaidOutAgain) {
    lists::setLineLayout({layOutKeyed, nullptr, nullptr});
    for (lists::LineKey key = 1; key <= 40; ++key) lists::appendKeyedLine(key);
    for (std::uint32_t row = 1; row <= 17; ++row) EXPECT_EQ(got(row), keyedText(row));
    layouts = 0;
    for (std::uint32_t row = 1; row <= 17; ++row) EXPECT_EQ(got(row), keyedText(row));
    EXPECT_EQ(layouts, 0);
    for (std::uint32_t row = 18; row <= 34; ++row) EXPECT_EQ(got(row), keyedText(row));
    EXPECT_EQ(layouts, 17);
    lists::initLineStore();
    lists::setLineLayout({layOutKeyed, nullptr, nullptr});
    for (lists::LineKey key = 100; key <= 140; ++key) lists::appendKeyedLine(key);
    for (std::uint32_t row = 1; row <= 34; ++row) EXPECT_EQ(got(row), keyedText(row + 99));
}

// Keyed lines among texts, over several chunks of keys: the word search
// finds what a look at every laid-out line finds, whether the layout
// answers from the keys or the lines are laid out.
TEST_F(LineStoreTest, WordSearchFindsWhatTheLaidOutLinesSay) {
    const std::vector<std::uint32_t> textLines = {1, 5, 8192, 8193, 8194, 16385, 20000};
    const std::vector<std::string> model = appendMixed(
        20001, [&](std::uint32_t n) { return std::find(textLines.begin(), textLines.end(), n) != textLines.end(); },
        [](std::uint32_t n) { return "  " + std::to_string(n % 100) + " text"; }, 7);
    struct Case {
        std::uint32_t from;
        std::uint8_t word;
        std::string_view wanted;
    };
    const Case cases[] = {
        {1, 1, "1"},     {1, 1, "94"},    {0, 1, "93"},     {2, 1, "1"},      {8191, 1, "92"},
        {8192, 1, "93"}, {8195, 1, "94"}, {1, 1, "139"},    {1, 1, "140007"}, {1, 1, "9999"},
        {20000, 1, "0"}, {20001, 1, "1"}, {16000, 1, "85"}, {1, 2, "TEXT"},   {6, 2, "T"},
        {2, 2, "KEY"},   {1, 1, "X"},     {20002, 1, "1"},  {1, 1, ""},       {7, 0, ""},
    };
    for (const auto& layout :
         {lists::LineLayout{layOutKeyed, findKeyedNumber, nullptr}, lists::LineLayout{layOutKeyed, nullptr, nullptr}}) {
        lists::setLineLayout(layout);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.wanted) + " from " + std::to_string(c.from) + " in word " +
                         std::to_string(c.word) + (layout.findKey ? " from the keys" : " laid out"));
            std::uint32_t expected = 0;
            for (std::size_t n = std::max<std::uint32_t>(c.from, 1); n <= model.size() && expected == 0; ++n) {
                std::vector<std::string> words;
                std::string upper = model[n - 1];
                for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                std::istringstream in(upper);
                for (std::string w; in >> w;) words.push_back(w);
                const bool found =
                    c.word == 0 ? c.wanted.empty() : c.word <= words.size() && words[c.word - 1].starts_with(c.wanted);
                if (found) expected = static_cast<std::uint32_t>(n);
            }
            EXPECT_EQ(lists::findLine(c.from, lists::WordSearch{c.word, c.wanted}), expected);
        }
    }
}

// A pass over the lines in order takes their keys a run at a time: each
// run ends at a text or at its chunk's end, and together they give every
// keyed line's key in order.
TEST_F(LineStoreTest, KeyRunsGiveEveryKeyInOrder) {
    lists::setLineLayout({layOutKeyed, nullptr, nullptr});
    const std::uint32_t total = 2 * lists::keysPerChunk + 100;
    const std::vector<std::uint32_t> textLines = {3, lists::keysPerChunk, 2 * lists::keysPerChunk + 1};
    std::vector<std::optional<lists::LineKey>> model;
    for (std::uint32_t n = 1; n <= total; ++n) {
        if (std::find(textLines.begin(), textLines.end(), n) != textLines.end()) {
            lists::appendLine("text");
            model.push_back(std::nullopt);
        } else {
            lists::appendKeyedLine(n * 3);
            model.push_back(n * 3);
        }
    }
    for (const std::uint32_t from : {0u, 1u, 3u, 4u, 8000u, 8193u, 16384u, 16385u, total, total + 1}) {
        SCOPED_TRACE(from);
        const std::span<const lists::LineKey> run = lists::keyRun(from);
        std::size_t expected = 0;
        for (std::uint32_t n = from; n >= 1 && n <= total && model[n - 1]; ++n) {
            if (n != from && (n - 1) % lists::keysPerChunk == 0) break;
            ASSERT_LT(expected, run.size());
            EXPECT_EQ(run[expected++], *model[n - 1]);
        }
        EXPECT_EQ(run.size(), expected);
    }
    std::vector<lists::LineKey> walked;
    for (std::uint32_t n = 1; n <= total;) {
        const std::span<const lists::LineKey> run = lists::keyRun(n);
        walked.insert(walked.end(), run.begin(), run.end());
        n += run.empty() ? 1 : static_cast<std::uint32_t>(run.size());
    }
    std::vector<lists::LineKey> keys;
    for (const auto& key : model)
        if (key) keys.push_back(*key);
    EXPECT_EQ(walked, keys);
}

// A layout that says none of its lines can hold a text: a find for it lays
// out none of them and tests only the texts; for another text it lays them
// out as before.
bool holdsNoZ(void*, std::string_view text) { return text.find('Z') == std::string_view::npos; }
bool holdsWanted(std::string_view line, const void* wanted) {
    std::string upper(line);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return upper.find(*static_cast<const std::string_view*>(wanted)) != std::string::npos;
}

TEST_F(LineStoreTest, AFindPassesOverTheKeyedLinesThatCannotHoldItsText) {
    lists::setLineLayout({layOutKeyed, nullptr, nullptr, holdsNoZ});
    for (lists::LineKey key = 1; key <= 50; ++key) lists::appendKeyedLine(key);
    lists::appendLine("zebra text");
    lists::appendKeyedLine(51);
    struct Case {
        std::string_view wanted;
        std::uint32_t from;
        std::uint32_t found;
        int laidOut;
    };
    const Case cases[] = {
        {"ZEB", 1, 51, 0},   {"Z", 52, 0, 0},     {"KEYED", 1, 1, 1},
        {"49 K", 1, 49, 49}, {"TEXT", 1, 51, 50}, {"7", 40, 47, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        layouts = 0;
        EXPECT_EQ(lists::findLineHolding(c.from, UINT32_MAX, c.wanted, holdsWanted, &c.wanted), c.found);
        EXPECT_EQ(layouts, c.laidOut);
    }
    // Without the layout's word every line is looked at.
    lists::setLineLayout({layOutKeyed, nullptr, nullptr});
    layouts = 0;
    const std::string_view z = "Z";
    EXPECT_EQ(lists::findLineHolding(1, UINT32_MAX, z, holdsWanted, &z), 51u);
    EXPECT_EQ(layouts, 50);
}

// A layout's filter that lets through every line holding the text and,
// wrongly, every key divisible by 3: the lines it gives are laid out and
// tested, the others neither.
int filterCalls = 0;
std::size_t maybeHolding(void*, const lists::LineKey* keys, std::size_t count, std::string_view text) {
    ++filterCalls;
    for (std::size_t i = 0; i < count; ++i) {
        if (keys[i] % 3 == 0 || holdsWanted(keyedText(keys[i]), &text)) return i;
    }
    return count;
}

// With the filter the store finds what the walk over every line finds,
// between the same bounds, over chunks and texts between keyed lines; it
// lays out only the lines the filter gives, and a line the test refuses
// sends it on from the next one.
TEST_F(LineStoreTest, AFindLaysOutOnlyTheLinesTheLayoutsFilterGives) {
    const std::vector<std::string> model = appendMixed(
        20000, [](std::uint32_t n) { return n % 5000 == 0 || n == 8193; },
        [](std::uint32_t n) { return "text " + std::to_string(n) + " kept"; }, 2);
    struct Case {
        std::uint32_t from;
        std::uint32_t last;
        std::string_view wanted;
    };
    const Case cases[] = {
        {1, 20000, "2 KEYED"},     {1, 20000, "3998 "},       {2000, 20000, "3998 "},  {1, 1999, "3998"},
        {1, 20000, "TEXT 8193"},   {1, 8192, "TEXT 8193"},    {8193, 8193, "TEXT"},    {8192, 20000, "16384"},
        {1, 20000, "39998 KEYED"}, {1, 20000, "40000"},       {1, 20000, "NOWHERE"},   {12000, 500, "KEYED"},
        {1, 20000, "KEYED"},       {19999, UINT32_MAX, "KE"}, {0, UINT32_MAX, "TEXT"}, {20001, UINT32_MAX, "K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wanted) + " from " + std::to_string(c.from) + " to " + std::to_string(c.last));
        std::uint32_t expected = 0;
        int candidates = 0;  // the keyed lines the filter gives up to the one found
        for (std::uint32_t n = std::max<std::uint32_t>(c.from, 1); n <= std::min<std::size_t>(c.last, model.size());
             ++n) {
            const bool keyed = lists::lineKey(n).has_value();
            const bool holds = holdsWanted(model[n - 1], &c.wanted);
            if (keyed && (holds || *lists::lineKey(n) % 3 == 0)) ++candidates;
            if (holds) {
                expected = n;
                break;
            }
        }
        lists::setLineLayout({layOutKeyed, nullptr, nullptr, nullptr, maybeHolding});
        layouts = 0;
        filterCalls = 0;
        EXPECT_EQ(lists::findLineHolding(c.from, c.last, c.wanted, holdsWanted, &c.wanted), expected);
        EXPECT_EQ(layouts, candidates);
        // The filter takes a run of keyed lines at a time, not one line.
        EXPECT_LE(filterCalls, candidates + 8);
        lists::setLineLayout({layOutKeyed, nullptr, nullptr});
        EXPECT_EQ(lists::findLineHolding(c.from, c.last, c.wanted, holdsWanted, &c.wanted), expected);
    }
}

TEST_F(LineStoreTest, ShortageDropsKeyedLinesAsItDropsTexts) {
    lists::setLineLayout({layOutKeyed, nullptr, nullptr});
    platform::setLargestFreeBlockForTesting(500);
    lists::appendKeyedLine(1);
    EXPECT_EQ(lists::lineCount(), 0u);
    EXPECT_EQ(lists::droppedLineCount(), 1u);
    lists::initLineStore();
    lists::setLineLayout({layOutKeyed, nullptr, nullptr});
    platform::setLargestFreeBlockForTesting(501);
    lists::appendKeyedLine(2);
    EXPECT_EQ(lists::lineCount(), 1u);
    // The keys taken so far fill their memory; the next line asks for more.
    while (lists::lineCount() < lists::keysPerChunk) lists::appendKeyedLine(lists::lineCount() + 2);
    refuseNothrowNew = true;
    lists::appendKeyedLine(1);
    lists::appendLine("refused");
    refuseNothrowNew = false;
    lists::appendKeyedLine(3);
    EXPECT_EQ(lists::lineCount(), lists::keysPerChunk);
    EXPECT_EQ(lists::droppedLineCount(), 3u);
    EXPECT_EQ(got(lists::keysPerChunk), keyedText(lists::keysPerChunk + 1));
}

// Keys appended together leave the store as appending them one by one
// would: across chunk ends, after texts, and where memory runs short or an
// allocation is refused at a chunk's end.
struct StoreState {
    std::uint32_t lines = 0;
    std::uint64_t dropped = 0;
    std::vector<std::string> texts;
    bool operator==(const StoreState&) const = default;
};
StoreState storeState() {
    StoreState state{lists::lineCount(), lists::droppedLineCount(), {}};
    for (std::uint32_t n = 1; n <= state.lines; ++n) state.texts.push_back(lists::getLine(n).str());
    return state;
}

TEST_F(LineStoreTest, KeysAppendedTogetherAreTheLinesAppendedOneByOne) {
    struct Case {
        const char* name;
        std::uint32_t before;  // texts first
        std::uint32_t keys;
        std::size_t freeBytes = std::size_t{1} << 20;
        bool refusedAfterBefore = false;  // no allocation once the texts are in
    };
    const Case cases[] = {
        {"none", 3, 0},
        {"a few", 0, 5},
        {"across a chunk's end", lists::keysPerChunk - 3, 10},
        {"over several chunks", 1, 2 * lists::keysPerChunk + 5},
        {"memory short", 2, 40, lists::minimumFreeBlock},
        {"refused at the chunk's end", lists::keysPerChunk - 2, 9, std::size_t{1} << 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<lists::LineKey> keys;
        for (std::uint32_t n = 1; n <= c.keys; ++n) keys.push_back(n * 5);
        StoreState states[2];
        for (int together = 0; together < 2; ++together) {
            lists::initLineStore();
            lists::setLineLayout({layOutKeyed, nullptr, nullptr});
            appendNumbered(1, c.before);
            platform::setLargestFreeBlockForTesting(c.freeBytes);
            refuseNothrowNew = c.refusedAfterBefore;
            if (together == 1) {
                lists::appendKeyedLines(keys);
            } else {
                for (const lists::LineKey key : keys) lists::appendKeyedLine(key);
            }
            refuseNothrowNew = false;
            platform::setLargestFreeBlockForTesting(std::size_t{1} << 20);
            states[together] = storeState();
        }
        EXPECT_EQ(states[1], states[0]);
        EXPECT_EQ(states[1].lines + states[1].dropped, c.before + c.keys);
    }
}

// A list made anew takes the former list's chunks first, so it needs no
// fresh memory for as many lines, and holds its own lines alone: none of
// the former keys or texts. Once the spares are given back, the next
// chunk is a fresh one again.
TEST_F(LineStoreTest, AListMadeAnewTakesTheFormerChunksFirst) {
    lists::setLineLayout({layOutKeyed, nullptr, nullptr});
    for (std::uint32_t n = 1; n <= 2 * lists::keysPerChunk + 50; ++n) {
        if (n % 1000 == 0) {
            lists::appendLine("former text");
        } else {
            lists::appendKeyedLine(n);
        }
    }
    lists::initLineStore();
    lists::setLineLayout({layOutKeyed, nullptr, nullptr});
    EXPECT_EQ(lists::lineCount(), 0u);
    EXPECT_EQ(got(1), "");
    refuseNothrowNew = true;
    const std::uint32_t total = 2 * lists::keysPerChunk + 7;
    for (std::uint32_t n = 1; n <= total; ++n) lists::appendKeyedLine(n * 11);
    EXPECT_EQ(lists::lineCount(), total);
    EXPECT_EQ(lists::droppedLineCount(), 0u);
    EXPECT_EQ(lists::keyRun(1).size(), lists::keysPerChunk);
    EXPECT_EQ(lists::keyRun(2 * lists::keysPerChunk + 1).size(), 7u);
    for (std::uint32_t n = 1; n <= total; ++n) ASSERT_EQ(got(n), keyedText(n * 11)) << n;
    lists::releaseSpareChunks();
    for (std::uint32_t n = total + 1; n <= 3 * lists::keysPerChunk + 1; ++n) lists::appendKeyedLine(n * 11);
    EXPECT_EQ(lists::lineCount(), 3 * lists::keysPerChunk);
    EXPECT_EQ(lists::droppedLineCount(), 1u);
}

// A second list in the store's place, and the first one back as it was,
// with its own layout.
TEST_F(LineStoreTest, ASecondStoreLeavesTheFirstAsItWas) {
    auto read = std::make_shared<int>(0);  // what the first store's lines are laid out from
    const std::weak_ptr<int> kept = read;
    lists::setLineLayout({layOutKeyed, nullptr, std::move(read)});
    lists::appendKeyedLine(11);
    lists::appendLine("first's text");
    EXPECT_EQ(got(1), "11 keyed");
    lists::LineStore first = lists::takeLineStore();
    EXPECT_EQ(lists::lineCount(), 0u);
    EXPECT_EQ(got(1), "");
    lists::initLineStore();
    lists::setLineLayout({layOutLong, nullptr, nullptr});
    lists::appendKeyedLine(0);
    EXPECT_EQ(got(1), std::string(75, 'a'));
    lists::putLineStore(std::move(first));
    ASSERT_EQ(lists::lineCount(), 2u);
    EXPECT_EQ(got(1), "11 keyed");
    EXPECT_EQ(got(2), "first's text");
    lists::appendKeyedLine(12);
    EXPECT_EQ(got(3), "12 keyed");
    EXPECT_FALSE(kept.expired());
    lists::freeLineStore();
    EXPECT_TRUE(kept.expired());
}

TEST_F(LineStoreTest, NoFirstNodeEndsTheProgramWith203) {
    lists::freeLineStore();
    refuseNothrowNew = true;
    try {
        lists::initLineStore();
        ADD_FAILURE() << "initLineStore returned without its first node";
    } catch (const platform::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 203);
    }
    refuseNothrowNew = false;
    EXPECT_EQ(lists::lineCount(), 0u);
    lists::appendLine("nowhere");  // no store: nothing is kept, nothing breaks
    EXPECT_EQ(lists::lineCount(), 0u);
}

}  // namespace
