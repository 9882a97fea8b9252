// The exit statuses as README.md's table, the manual and the usage text
// give them, held to the one table in the code.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "platform/process.h"
#include "run/command_options.h"
#include "support/scratch_files.h"

namespace {

std::string sourceFile(const char* name) {
    return testing_support::readWholeFile(std::string(PVTALLY_SOURCE_DIR) + "/" + name);
}

std::set<int> codesOfTable() {
    std::set<int> codes;
    for (const platform::ExitStatus& status : platform::exitStatuses) codes.insert(status.code);
    return codes;
}

// The rows "| N | meaning |" of the README's exit-status table, in order.
std::string readmeRows() {
    std::istringstream in(sourceFile("README.md"));
    std::string rows;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "| status | means |") {
            inTable = true;
        } else if (inTable && line.rfind("| ", 0) == 0) {
            rows += line + "\n";
        } else if (inTable && line.rfind("|---", 0) != 0) {
            break;
        }
    }
    return rows;
}

TEST(ExitStatuses, TheReadmesTableSaysWhatTheCodesTableSays) {
    std::string expected;
    for (const platform::ExitStatus& status : platform::exitStatuses)
        expected += "| " + std::to_string(status.code) + " | " + std::string(status.meaning) + " |\n";
    EXPECT_EQ(readmeRows(), expected);
}

// The manual's EXIT STATUS section names each code in bold, some several
// on one line: ".B 3\fR, \fP4\fR, \fP5".
TEST(ExitStatuses, TheManualNamesEveryCodeAndNoOther) {
    const std::string manual = sourceFile("doc/pvtally.1");
    const std::size_t start = manual.find(".SH EXIT STATUS");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = manual.find(".SH ", start + 1);
    std::istringstream in(manual.substr(start, end - start));
    std::set<int> codes;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".B ", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
        std::string digits;
        for (const char c : line.substr(3) + " ") {
            if (c >= '0' && c <= '9') {
                digits += c;
            } else if (!digits.empty()) {
                codes.insert(std::stoi(digits));
                digits.clear();
            }
        }
    }
    EXPECT_EQ(codes, codesOfTable());
}

TEST(ExitStatuses, TheUsageTextNamesOnlyCodesOfTheTable) {
    const std::string_view usage = app::usageText;
    const std::size_t start = usage.find("Exit status: ");
    ASSERT_NE(start, std::string_view::npos);
    const std::string_view sentence = usage.substr(start, usage.find("manual", start) - start);
    const std::set<int> known = codesOfTable();
    int named = 0;
    for (std::size_t i = 0; i < sentence.size(); ++i) {
        const bool startsNumber = sentence[i] >= '0' && sentence[i] <= '9' && (i == 0 || sentence[i - 1] == ' ');
        if (!startsNumber) continue;
        const int code = std::stoi(std::string(sentence.substr(i)));
        EXPECT_EQ(known.count(code), 1u) << code;
        ++named;
    }
    EXPECT_GE(named, 3) << "done, a stop and a usage error";
}

}  // namespace
