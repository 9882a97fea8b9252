#include "windows/field_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/keyboard.h"
#include "support/key_strings.h"
#include "windows_fixture.h"

namespace {

using namespace testing_support;

using namespace testing_support::keys;

// The key is a string so that named keys such as left can be repeated as well as letters. A count
// of zero gives an empty script.
std::string times(int n, const std::string& key) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key;
    return keys;
}

// The export dialog's place for its field.
constexpr int fieldColumn = 32;
constexpr int fieldRow = 14;

class FieldEditorTest : public WindowsTest {
protected:
    // The keys must be queued before editField runs, since it reads them until one ends the edit.
    // The editor changes value in place, and the copy returned is what a caller would find in its
    // own variable.
    text::Text<> edit(const std::string& initial, const std::string& keys, int width = 12, int maxLength = 12,
                      std::uint8_t charClass = 1) {
        text::Text<> value(initial);
        platform::scriptKeys(keys);
        windows::editField(fieldColumn, fieldRow, static_cast<std::uint8_t>(width),
                           static_cast<std::uint8_t>(maxLength), value, charClass);
        return value;
    }
};

struct EditCase {
    // Becomes part of the test's name, so it must be unique within its suite and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::string initial;
    std::string keys;
    std::string expected;
    int cursorCell;  // where the cursor stands in the field at the end, from 1
    std::uint8_t status;
    // A refused character rings once, but a character dropped at the length limit does not, so the
    // limit cases keep the default of 0.
    int bells = 0;
    // The insert mode is a global that outlives an edit, so a case states it both before and
    // after. The two differ only where the script presses Ins.
    bool insertBefore = false;
    bool insertAfter = false;
    int width = 12;
    int maxLength = 12;
    std::uint8_t charClass = 1;
};

// Named cases print as their names, so a failure reads the same in every
// build instead of as the case's raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Works on its own copy, so a case can change the last member without spelling out the defaults
// that stand before it in the positional list.
EditCase withClass(EditCase c, std::uint8_t charClass) {
    c.charClass = charClass;
    return c;
}
EditCase inField(EditCase c, int width, int maxLength) {
    c.width = width;
    c.maxLength = maxLength;
    return c;
}
EditCase inInsertMode(EditCase c) {
    c.insertBefore = true;
    c.insertAfter = true;
    return c;
}

class EditKeys : public FieldEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditKeys, LeaveTextCursorAndStatus) {
    const EditCase& c = GetParam();
    // Set for each case because the edit before may have left the mode switched.
    windows::insertMode = c.insertBefore;

    const text::Text<> result = edit(c.initial, c.keys, c.width, c.maxLength, c.charClass);

    EXPECT_EQ(result.str(), c.expected);
    // Cell 1 is the field's first column, hence the minus 1: cell 4 of the field at column 32 is
    // column 35.
    EXPECT_EQ(platform::cursorColumn(), fieldColumn + c.cursorCell - 1);
    EXPECT_EQ(platform::cursorRow(), fieldRow);
    EXPECT_EQ(windows::fieldStatus, c.status);
    EXPECT_EQ(platform::bellCount(), c.bells);
    EXPECT_EQ(windows::insertMode, c.insertAfter);
    EXPECT_TRUE(platform::cursorHidden(platform::biosCursorType()));
}

constexpr std::uint8_t byEnter = windows::fieldEndedByEnter;

INSTANTIATE_TEST_SUITE_P(
    Untouched, EditKeys,
    ::testing::Values(EditCase{"FirstCharacterReplacesTheText", "OLD.TXT", "n" + enter, "n", 2, byEnter},
                      EditCase{"EnterFirstKeepsTheText", "OLD.TXT", enter, "OLD.TXT", 1, byEnter},
                      EditCase{"EndThenTypingAppends", "AB", end + "C" + enter, "ABC", 4, byEnter},
                      EditCase{"RightThenTypingOverwrites", "ABC", right + "x" + enter, "AxC", 3, byEnter},
                      EditCase{"F3KeepsTheUntouchedState", "ABC", f3 + "q" + enter, "q", 2, byEnter},
                      EditCase{"F3PutsTheTextBack", "ABC", end + "DE" + f3 + enter, "ABC", 1, byEnter},
                      EditCase{"F3AfterAMoveEditsInPlace", "ABC", end + f3 + "x" + enter, "xBC", 2, byEnter},
                      EditCase{"RefusedCharacterKeepsTheUntouchedState", "ABC", "`}q" + enter, "q", 2, byEnter, 2},
                      EditCase{"BackspaceAtTheStartKeepsTheUntouchedState", "ABC", backspace + "x" + enter, "x", 2,
                               byEnter},
                      EditCase{"HooksAndCtrlEnterKeepTheUntouchedState", "ABC",
                               f1 + tab + ctrlZ + ctrlEnter + "q" + enter, "q", 2, byEnter},
                      EditCase{"OtherExtendedKeysAreIgnored", "ABC", pageUp + "q" + enter, "q", 2, byEnter}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    EndingKeys, EditKeys,
    ::testing::Values(EditCase{"EscapeLeavesTheTextAlone", "ABC", end + "D" + escape, "ABC", 5,
                               windows::fieldEndedByEscape},
                      EditCase{"UpTakesTheEditedText", "ABC", end + "D" + up, "ABCD", 5, windows::fieldEndedByUp},
                      EditCase{"DownTakesTheEditedText", "ABC", home + del + down, "BC", 1, windows::fieldEndedByDown}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Classes, EditKeys,
    ::testing::Values(
        EditCase{"Class1RefusesGraveAndRightBrace", "", "a`b}" + enter, "ab", 3, byEnter, 2},
        withClass(EditCase{"Class2StoresLowerCaseAsTyped", "", "aB1z" + enter, "aBz", 4, byEnter, 1}, 2),
        withClass(EditCase{"Class4TakesALowerCaseE", "", "1e-5x," + enter, "1e-5", 5, byEnter, 2}, 4),
        withClass(EditCase{"Class7RefusesSpace", "", "a b" + enter, "ab", 3, byEnter, 1}, 7),
        withClass(EditCase{"Class0RefusesAllButEditsStillWork", "ABC", "x" + del + enter, "BC", 1, byEnter, 1}, 0),
        EditCase{"Class1StoresAControlCharacter", "", "\x01" + enter, "\x01", 2, byEnter},
        EditCase{"Class1BellCharacterRingsAtEveryDraw", "", "\x07" + enter, "\x07", 2, byEnter, 2},
        EditCase{"Class1StoresTheFillCharacter", "", "\xB0" + enter, "\xB0", 2, byEnter}),
    [](const auto& test) { return std::string(test.param.name); });

const std::string twelve = "ABCDEFGHIJKL";

INSTANTIATE_TEST_SUITE_P(
    LengthLimit, EditKeys,
    ::testing::Values(
        inInsertMode(EditCase{"InsertDropsCharactersAtTheLimit", "", twelve + "M" + enter, twelve, 12, byEnter}),
        EditCase{"OverwriteReplacesTheLastAtTheLimit", "", twelve + "M" + enter, "ABCDEFGHIJKM", 12, byEnter},
        EditCase{"RightPastTheLastCharacterScrollsByOne", "", twelve + right + enter, twelve, 12, byEnter},
        EditCase{"EndThenStandsOnTheLastWithTheViewScrolled", "", twelve + right + end + enter, twelve, 11, byEnter},
        EditCase{"HomeShowsTheStartAgain", "", twelve + right + home + enter, twelve, 1, byEnter},
        EditCase{"EndOnAFullTextOverwritesTheLast", twelve, end + "x" + enter, "ABCDEFGHIJKx", 12, byEnter},
        inField(EditCase{"LongerTextTakesNothing", "ABCDEF", end + "x" + enter, "ABCDEF", 6, byEnter}, 12, 4),
        inField(EditCase{"LongerTextTakesCharactersOnceCutToTheLimit", "ABCDEF",
                         end + backspace + backspace + "x" + enter, "ABCx", 4, byEnter},
                12, 4),
        inInsertMode(inField(EditCase{"LongerTextInsertsNothingAtTheLimit", "ABCDEF", end + backspace + "x" + enter,
                                      "ABCDF", 5, byEnter},
                             12, 4))),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Scrolling, EditKeys,
    ::testing::Values(
        inField(EditCase{"TypingAtTheLastCellScrolls", "", "ABCDEFG" + enter, "ABCDEFG", 5, byEnter}, 5, 20),
        inField(EditCase{"LeftAtTheFirstCellScrollsBack", "", "ABCDEFG" + times(5, left) + enter, "ABCDEFG", 1,
                         byEnter},
                5, 20),
        inField(EditCase{"BackspaceAtTheFirstCellScrollsBack", "", "ABCDEFG" + times(4, left) + backspace + enter,
                         "ABDEFG", 1, byEnter},
                5, 20),
        inField(EditCase{"EndOfALongTextPutsTheCursorInTheLastCell", "ABCDEFGHIJ", end + enter, "ABCDEFGHIJ", 5,
                         byEnter},
                5, 20),
        inField(EditCase{"EndBringsBackAViewLeftPastACutText", "ABCDEF",
                         times(6, right) + times(3, left) + ctrlEnd + end + enter, "ABC", 3, byEnter},
                3, 3),
        inField(EditCase{"CtrlYShowsTheStartAgain", "", "ABCDEFG" + ctrlY + "z" + enter, "z", 2, byEnter}, 5, 20),
        inField(EditCase{"F3ShowsTheStartAgain", "ABCDEFG", end + f3 + enter, "ABCDEFG", 1, byEnter}, 5, 20),
        // A Linux file name in the export dialog's twelve cells.
        inField(EditCase{"TheLongestTextScrollsToItsLastCharacter", "", times(254, "a") + "xy" + enter,
                         times(254, "a") + "y", 12, byEnter},
                12, 255),
        inField(EditCase{"ALongTextIsEditedInPlaceAfterHome", "", times(40, "b") + home + right + "c" + enter,
                         "b" + std::string("c") + times(38, "b"), 3, byEnter},
                12, 255)),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Deleting, EditKeys,
    ::testing::Values(EditCase{"DelAfterTheLastChangesNothing", "ABC", end + del + enter, "ABC", 4, byEnter},
                      EditCase{"DelTakesTheCharacterUnderTheCursor", "ABC", right + del + enter, "AC", 2, byEnter},
                      EditCase{"BackspaceTakesTheCharacterBefore", "ABC", end + backspace + enter, "AB", 3, byEnter},
                      EditCase{"CtrlEndAtTheStartEmpties", "ABC", home + ctrlEnd + enter, "", 1, byEnter},
                      EditCase{"CtrlEndCutsAtTheCursor", "ABCDE", right + right + ctrlEnd + enter, "AB", 3, byEnter},
                      EditCase{"CtrlEndThenTypingAppends", "ABCDE", right + ctrlEnd + "z" + enter, "Az", 3, byEnter},
                      EditCase{"CtrlYEmptiesAndTypingStartsAfresh", "ABC", end + ctrlY + "z" + enter, "z", 2, byEnter}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    InsertMode, EditKeys,
    ::testing::Values(EditCase{"InsTurnsInsertOn", "ABC", home + ins + "x" + enter, "xABC", 2, byEnter, 0, false, true},
                      EditCase{"InsTurnsInsertOff", "ABC", home + ins + "x" + enter, "xBC", 2, byEnter, 0, true, false},
                      inInsertMode(EditCase{"InsertInsideTheText", "ABC", right + "x" + enter, "AxBC", 3, byEnter}),
                      inInsertMode(EditCase{"FirstInsertStillReplacesAnUntouchedText", "ABC", "x" + enter, "x", 2,
                                            byEnter})),
    [](const auto& test) { return std::string(test.param.name); });

struct ClassCase {
    std::uint8_t charClass;
    std::uint8_t c;
    bool accepted;
};

// The casts make the stream print numbers; a byte would come out as a raw character.
void PrintTo(const ClassCase& c, std::ostream* os) {
    *os << "class " << int(c.charClass) << " code " << int(c.c) << (c.accepted ? " accepted" : " refused");
}

class ClassMembers : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassMembers, AcceptOrRefuse) {
    const ClassCase& c = GetParam();
    EXPECT_EQ(windows::classAccepts(c.charClass, c.c), c.accepted)
        << "class " << int(c.charClass) << " code " << int(c.c);
}

INSTANTIATE_TEST_SUITE_P(Table, ClassMembers,
                         ::testing::Values(ClassCase{0, 'A', false}, ClassCase{0, '1', false}, ClassCase{1, 'a', true},
                                           ClassCase{1, '`', false}, ClassCase{1, '}', false}, ClassCase{1, '{', true},
                                           ClassCase{1, 156, true}, ClassCase{1, 1, true}, ClassCase{1, 255, true},
                                           ClassCase{1, 0, false}, ClassCase{2, 'z', true}, ClassCase{2, 'Z', true},
                                           ClassCase{2, '1', false}, ClassCase{2, '[', false}, ClassCase{3, '0', true},
                                           ClassCase{3, '9', true}, ClassCase{3, 'a', false}, ClassCase{4, 'e', true},
                                           ClassCase{4, 'E', true}, ClassCase{4, '.', true}, ClassCase{4, '+', true},
                                           ClassCase{4, 'd', false}, ClassCase{4, ',', false}, ClassCase{5, '-', true},
                                           ClassCase{5, '.', false}, ClassCase{5, 'e', false}, ClassCase{6, ',', true},
                                           ClassCase{6, '(', true}, ClassCase{6, ')', true}, ClassCase{6, '+', false},
                                           ClassCase{7, 156, true}, ClassCase{7, '~', true}, ClassCase{7, '\\', true},
                                           ClassCase{7, 'q', true}, ClassCase{7, ' ', false}, ClassCase{7, '|', false},
                                           ClassCase{7, ',', false}, ClassCase{7, '\'', false}, ClassCase{8, '/', true},
                                           ClassCase{8, '.', true}, ClassCase{8, '-', true}, ClassCase{8, '+', false},
                                           ClassCase{9, 'A', false}, ClassCase{255, '1', false}),
                         [](const auto& test) {
                             return "Class" + std::to_string(test.param.charClass) + "Code" +
                                    std::to_string(test.param.c);
                         });

int acceptedCount(std::uint8_t charClass) {
    int count = 0;
    // The counter is an int because a byte would wrap from 255 to 0 and the loop would never end.
    for (int c = 0; c <= 255; ++c) count += windows::classAccepts(charClass, static_cast<std::uint8_t>(c)) ? 1 : 0;
    return count;
}

TEST(ClassSizes, EachClassTakesExactlyItsSet) {
    EXPECT_EQ(acceptedCount(0), 0);
    EXPECT_EQ(acceptedCount(1), 253);  // 1 to 255 but the grave accent and the right brace
    EXPECT_EQ(acceptedCount(2), 52);   // letters of either case
    EXPECT_EQ(acceptedCount(3), 10);
    EXPECT_EQ(acceptedCount(4), 10 + 3 + 2);  // digits, + - ., E and e
    EXPECT_EQ(acceptedCount(5), 12);
    EXPECT_EQ(acceptedCount(6), 14);
    EXPECT_EQ(acceptedCount(7), 52 + 10 + 22);
    EXPECT_EQ(acceptedCount(8), 13);
}

// What the hooks see of the screen while the edit goes on.
struct FieldView {
    Screen cells;
    int cursorColumn;
    platform::CursorType shape;
};
FieldView seenInHook;
// File-level because the hooks take no arguments. A test that checks a counter sets it to zero
// first, since earlier tests may have raised it.
int f1Calls, tabCalls, ctrlZCalls, idleCalls;

// Copies the state in the middle of the edit. It could not be read afterwards, because the end of
// the edit redraws the field in other colours and hides the cursor.
void takeView() {
    ++f1Calls;
    seenInHook = FieldView{snapshot(), platform::cursorColumn(), platform::biosCursorType()};
}

TEST_F(FieldEditorTest, ShowsTheTextInBlueOnGreenAndTheRestAsDarkFill) {
    paintPattern();
    const Screen before = snapshot();
    screen::consoleAttribute = 0x1F;
    windows::fieldF1Hook = takeView;

    const text::Text<> result = edit("AB", end + f1 + enter);

    EXPECT_EQ(result.str(), "AB");
    const Screen& during = seenInHook.cells;
    EXPECT_EQ(charIn(during, 32, 14), 'A');
    // 33 is 0x21: blue text (1) on a green background (2).
    EXPECT_EQ(attrIn(during, 32, 14), 33);
    EXPECT_EQ(charIn(during, 33, 14), 'B');
    EXPECT_EQ(attrIn(during, 33, 14), 33);
    for (int column = 34; column <= 43; ++column) {
        EXPECT_EQ(charIn(during, column, 14), 176) << column;
        EXPECT_EQ(attrIn(during, column, 14), 0x20) << column;  // black on green
    }
    // The columns just outside the twelve cells, 32 to 43, must keep the painted pattern.
    for (int column : {31, 44}) {
        EXPECT_EQ(charIn(during, column, 14), charIn(before, column, 14));
        EXPECT_EQ(attrIn(during, column, 14), attrIn(before, column, 14));
    }
    EXPECT_EQ(seenInHook.cursorColumn, 34);
    EXPECT_EQ(seenInHook.shape.startLine, 6);  // the normal cursor in overwrite mode
    EXPECT_EQ(seenInHook.shape.endLine, 7);

    // Afterwards the field shows in the caller's colours, the cursor hidden.
    EXPECT_EQ(charOf(32, 14), 'A');
    EXPECT_EQ(attrOf(32, 14), 0x1F);
    EXPECT_EQ(attrOf(33, 14), 0x1F);
    for (int column = 34; column <= 43; ++column) {
        EXPECT_EQ(charOf(column, 14), 176) << column;
        // The fill keeps the background of the caller's attribute and sets the foreground to
        // black, so 0x1F becomes 0x10.
        EXPECT_EQ(attrOf(column, 14), 0x10) << column;
    }
    EXPECT_EQ(screen::consoleAttribute, 0x1F);
    EXPECT_TRUE(platform::cursorHidden(platform::biosCursorType()));
}

TEST_F(FieldEditorTest, AScrolledViewShowsTheTextFromItsFirstVisiblePosition) {
    screen::consoleAttribute = 0x07;
    // Right moves the cursor to position 13, which needs a thirteenth cell, so the view starts at
    // the second character. The text then ends in column 42 and column 43 shows the fill.
    edit("", twelve + right + enter);
    EXPECT_EQ(textAt(32, 14, 11), "BCDEFGHIJKL");
    EXPECT_EQ(charOf(43, 14), 176);
    EXPECT_EQ(attrOf(43, 14), 0x00);
    EXPECT_EQ(attrOf(42, 14), 0x07);
}

TEST_F(FieldEditorTest, ANameLongerThanTheFieldShowsItsEndWhileTyped) {
    screen::consoleAttribute = 0x07;
    const std::string name = "report-2026-03-from-every-node-00001.txt";  // 40 characters
    // After 40 characters the cursor stands at position 41 in the last of twelve cells, so the
    // view starts at position 41 - 12 + 1 = 30, the final e of "node".
    const text::Text<> result = edit("", name + enter, 12, 255);
    EXPECT_EQ(result.str(), name);
    // Its last eleven characters and the cell the next one would take.
    EXPECT_EQ(textAt(32, 14, 12), "e-00001.txt\xB0");
    EXPECT_EQ(platform::cursorColumn(), 43);
}

TEST_F(FieldEditorTest, PlacesFreedByDeletingShowTheFill) {
    screen::consoleAttribute = 0x07;
    const text::Text<> result = edit("ABCD", right + del + end + backspace + enter);
    EXPECT_EQ(result.str(), "AC");
    EXPECT_EQ(textAt(32, 14, 4), "AC\xB0\xB0");
    EXPECT_EQ(attrOf(34, 14), 0x00);
}

// The colour follows the character drawn and not its place in the text: a typed 176 gets the
// fill's colours although the text goes on after it. The stored text still keeps it.
TEST_F(FieldEditorTest, ATypedFillCharacterIsDrawnLikeTheFill) {
    windows::fieldF1Hook = takeView;
    const text::Text<> result = edit("", "x\xB0y" + f1 + enter);
    EXPECT_EQ(result.str(), "x\xB0y");
    EXPECT_EQ(attrIn(seenInHook.cells, 32, 14), 33);
    EXPECT_EQ(charIn(seenInHook.cells, 33, 14), 176);
    EXPECT_EQ(attrIn(seenInHook.cells, 33, 14), 0x20);
    EXPECT_EQ(attrIn(seenInHook.cells, 34, 14), 33);
}

TEST_F(FieldEditorTest, InsertModeCarriesOverToTheNextEdit) {
    edit("ABC", ins + enter);
    ASSERT_TRUE(windows::insertMode);

    windows::fieldF1Hook = takeView;
    // F1 comes first so that the hook sees the cursor shape the edit started with. The mode is not
    // set again between the two edits.
    const text::Text<> result = edit("ABC", f1 + home + "x" + enter);

    EXPECT_EQ(result.str(), "xABC");
    EXPECT_EQ(seenInHook.shape.startLine, 4);  // the half-block cursor from the start
    EXPECT_EQ(seenInHook.shape.endLine, 7);
}

void countF1() { ++f1Calls; }
void countTab() { ++tabCalls; }
void countCtrlZ() { ++ctrlZCalls; }

TEST_F(FieldEditorTest, F1TabAndCtrlZCallTheirHooksAndTheEditGoesOn) {
    f1Calls = tabCalls = ctrlZCalls = 0;
    windows::fieldF1Hook = countF1;
    windows::fieldTabHook = countTab;
    windows::fieldCtrlZHook = countCtrlZ;

    const text::Text<> result = edit("ABC", f1 + f1 + tab + ctrlZ + end + "D" + enter);

    EXPECT_EQ(f1Calls, 2);
    EXPECT_EQ(tabCalls, 1);
    EXPECT_EQ(ctrlZCalls, 1);
    EXPECT_EQ(result.str(), "ABCD");
}

// The idle hook runs while the editor waits for each key, with the field
// already drawn.
Screen seenWhileIdle;
// Only the first call takes the picture, so it shows the field before any key has acted on it.
void countIdle() {
    if (++idleCalls == 1) seenWhileIdle = snapshot();
}

TEST_F(FieldEditorTest, CallsTheIdleHookWhileWaitingForEachKey) {
    idleCalls = 0;
    windows::fieldIdleHook = countIdle;

    const text::Text<> result = edit("ABC", end + "D" + enter);

    EXPECT_EQ(idleCalls, 3);  // an extended key is one wait
    EXPECT_EQ(result.str(), "ABCD");
    EXPECT_EQ(charIn(seenWhileIdle, 32, 14), 'A');
    EXPECT_EQ(attrIn(seenWhileIdle, 32, 14), 33);
    EXPECT_EQ(charIn(seenWhileIdle, 35, 14), 176);
}

TEST_F(FieldEditorTest, StartValuesComeFromTheWindowStacksStartUp) {
    // The values differ from the start values on purpose, so that the reset is visible. Pressing
    // F1 afterwards then shows whether countF1 is still installed.
    windows::insertMode = true;
    windows::fieldStatus = windows::fieldEndedByEscape;
    windows::fieldF1Hook = countF1;
    windows::initWindowStack();
    EXPECT_FALSE(windows::insertMode);
    EXPECT_EQ(windows::fieldStatus, 2);
    f1Calls = 0;
    edit("ABC", f1 + enter);
    EXPECT_EQ(f1Calls, 0);  // the do-nothing hook is back
}

}  // namespace
