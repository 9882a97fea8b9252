// The find of / over a report whose lines are kept as keys: the line the
// store finds, with the history lines' filter passing over the records that
// cannot hold the text, is the line a look at every laid-out line finds,
// for any history and any text. Input: a flags byte, a line number (2
// bytes), a start and a length, a place and a character to change, the
// text's own bytes where the flags say so, then the history's bytes.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_home.h"
#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/process.h"
#include "reports/report_lines.h"
#include "run/startup.h"
#include "run/viewer_run.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "viewer/billing_report.h"

using fuzz::check;

namespace {

std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The first line from `from` to the end, then from the first line to the
// one before `from`, whose laid-out text holds wanted; 0 when none does.
std::uint32_t foundByEveryLine(std::uint32_t from, const std::string& wanted) {
    const std::uint32_t count = lists::lineCount();
    if (from < 1 || from > count) from = 1;
    for (std::uint32_t step = 0; step < count; ++step) {
        const std::uint32_t n = (from - 1 + step) % count + 1;
        if (upperCase(lists::getLine(n).view()).find(wanted) != std::string::npos) return n;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::startTestMode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t flags = in.byte();
    const std::uint16_t lineChoice = in.word();
    const std::uint8_t start = in.byte();
    const std::uint8_t length = in.byte();
    const std::uint8_t place = in.byte();
    const std::uint8_t changed = in.byte();
    const std::string_view ownText = (flags & 1) != 0 ? in.take(length % 24) : std::string_view();
    const std::string_view history = in.rest();

    const std::string workDirectory = fuzz::makeWorkDirectory();
    const std::string historyPath = workDirectory + "/BILLHIS.PV";
    fuzz::writeHistory(historyPath, history);
    platform::startTestMode();
    platform::setLargestFreeBlockForTesting(std::size_t{1} << 40);
    screen::initConsole();
    screen::initScreen();
    app::homeDirectory = text::Text<>(workDirectory + "\\");
    app::monthFilter = 0;
    app::setupRecord = app::SetupRecord{};

    bool built = true;
    try {
        app::buildBillingReport(app::parameterChoiceOf("", 0), {});
    } catch (const platform::ProgramEnd&) {
        built = false;  // a total too long for its line: the report's own fuzzer holds that
        fuzz::closeLeftHistory(historyPath);
    }
    const std::uint32_t count = lists::lineCount();
    if (built && count != 0) {
        // A text of the lines' own characters, most often a piece of a line
        // as it is shown, which the find then has to find.
        std::string wanted;
        if ((flags & 1) != 0) {
            for (const char c : ownText)
                wanted += app::recordLineCharacters[static_cast<unsigned char>(c) % app::recordLineCharacters.size()];
        } else {
            const std::string line(lists::getLine(1 + lineChoice % count).view());
            const std::size_t from = line.empty() ? 0 : start % line.size();
            wanted = line.substr(from, length % 24);
        }
        if ((flags & 2) != 0 && !wanted.empty()) {
            wanted[place % wanted.size()] = app::recordLineCharacters[changed % app::recordLineCharacters.size()];
        }
        wanted = upperCase(wanted);
        for (const std::uint32_t from : {1u, 1 + lineChoice % count, count}) {
            const std::uint32_t expected = foundByEveryLine(from, wanted);
            std::uint32_t found = 0;
            try {
                found = lists::findTextRound(from, text::Text<>(wanted));
            } catch (const platform::ProgramEnd&) {
                fuzz::fail("the find ended the program", wanted);
            }
            check(found == expected, "the find stops where a look at every line does", wanted);
        }
    }
    lists::freeLineStore();
    ::unlink(historyPath.c_str());
    ::rmdir(workDirectory.c_str());
    return 0;
}
