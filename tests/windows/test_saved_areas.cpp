#include "windows/saved_areas.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "windows_fixture.h"

namespace {

using namespace testing_support;

class SavedAreasTest : public WindowsTest {};

// Columns and rows count from 1 and both corners belong to the rectangle, so columns 10 to 30 are
// 21 columns.
struct Rectangle {
    int left, top, right, bottom;
    bool contains(int column, int row) const {
        return column >= left && column <= right && row >= top && row <= bottom;
    }
};

// Cases print as what they hold, so a failure reads the same in every
// build instead of as the case's raw bytes.
void PrintTo(const Rectangle& r, std::ostream* os) {
    *os << "columns " << r.left << "-" << r.right << ", rows " << r.top << "-" << r.bottom;
}
std::string rectangleName(const ::testing::TestParamInfo<Rectangle>& info) {
    const Rectangle& r = info.param;
    return "Columns" + std::to_string(r.left) + "To" + std::to_string(r.right) + "Rows" + std::to_string(r.top) + "To" +
           std::to_string(r.bottom);
}

void save(const Rectangle& r) {
    windows::saveArea(static_cast<std::uint8_t>(r.left), static_cast<std::uint8_t>(r.top),
                      static_cast<std::uint8_t>(r.right), static_cast<std::uint8_t>(r.bottom));
}

// Cells inside the rectangle come from `inside`, all others from `outside`.
void expectScreen(const Rectangle& r, const Screen& inside, const Screen& outside) {
    for (int row = 1; row <= platform::screenRows(); ++row) {
        for (int column = 1; column <= platform::screenColumns; ++column) {
            const Screen& expected = r.contains(column, row) ? inside : outside;
            ASSERT_EQ(charOf(column, row), charIn(expected, column, row)) << "column " << column << " row " << row;
            ASSERT_EQ(attrOf(column, row), attrIn(expected, column, row)) << "column " << column << " row " << row;
        }
    }
}

class SaveAndRestoreShapes : public SavedAreasTest, public ::testing::WithParamInterface<Rectangle> {};

TEST_P(SaveAndRestoreShapes, RestoreGivesBackEveryCellOfTheRectangleAndNoOther) {
    const Rectangle r = GetParam();
    paintPattern();
    const Screen before = snapshot();
    save(r);
    EXPECT_EQ(windows::savedAreaCount(), 1);
    // Another pattern has to cover the first, or a restore that wrote nothing could pass
    // unnoticed.
    paintPattern(41);
    const Screen covered = snapshot();

    windows::restoreArea();

    EXPECT_EQ(windows::savedAreaCount(), 0);
    expectScreen(r, before, covered);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, SaveAndRestoreShapes,
                         ::testing::Values(Rectangle{10, 5, 30, 12},   // a window with its frame
                                           Rectangle{40, 12, 40, 12},  // one cell
                                           Rectangle{80, 25, 80, 25},  // the last cell
                                           Rectangle{1, 1, 80, 25},    // the whole screen
                                           Rectangle{1, 25, 80, 25},   // the bottom row
                                           Rectangle{80, 1, 80, 25}),  // the last column
                         rectangleName);

// The rectangles share columns 20 to 40 and rows 10 to 15, where the order of the restores
// matters: those cells must go from the third pattern back to the second and then to the first.
TEST_F(SavedAreasTest, RestoresAreLastInFirstOut) {
    const Rectangle a{5, 3, 40, 15};
    const Rectangle b{20, 10, 60, 20};  // overlaps a
    paintPattern(1);
    const Screen first = snapshot();
    save(a);
    paintPattern(2);
    const Screen second = snapshot();
    save(b);
    paintPattern(3);
    const Screen third = snapshot();

    windows::restoreArea();
    expectScreen(b, second, third);
    // After one restore the screen is a mix of the second and third patterns, so the next check
    // needs this new snapshot for the cells outside a.
    const Screen afterB = snapshot();

    windows::restoreArea();
    expectScreen(a, first, afterB);
}

TEST_F(SavedAreasTest, RestoreOnAnEmptyStackChangesNothing) {
    paintPattern();
    const Screen before = snapshot();
    windows::restoreArea();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(windows::savedAreaCount(), 0);
}

TEST_F(SavedAreasTest, TheNinthSaveIsRefusedWithItsMessageAndTheEightStayIntact) {
    paintPattern();
    Screen states[windows::maxSavedAreas];
    const Rectangle r{30, 10, 50, 20};  // clear of the console's first rows
    for (int i = 0; i < windows::maxSavedAreas; ++i) {
        // Taken just before the save, so states[i] is what entry i holds. The pattern painted
        // afterwards differs from pass to pass, which shows up any mix-up of entries.
        states[i] = snapshot();
        save(r);
        paintPattern(10 + i);
    }
    ASSERT_EQ(windows::savedAreaCount(), windows::maxSavedAreas);
    EXPECT_EQ(platform::bellCount(), 0);

    save(r);

    EXPECT_EQ(windows::savedAreaCount(), windows::maxSavedAreas);
    EXPECT_EQ(platform::bellCount(), 1);
    EXPECT_EQ(textAt(1, 1, 20), "max windows exceeded");
    EXPECT_EQ(platform::cursorColumn(), 1);  // followed by a line end
    EXPECT_EQ(platform::cursorRow(), 2);

    // Each of the eight still gives back the screen it was saved from.
    for (int i = windows::maxSavedAreas - 1; i >= 0; --i) {
        // Taken anew in each pass because the refusal's message and the earlier restores have
        // changed the screen since the saves.
        const Screen covering = snapshot();
        windows::restoreArea();
        expectScreen(r, states[i], covering);
        if (i == windows::maxSavedAreas - 1) {
            save(r);  // one restore makes room again
            EXPECT_EQ(windows::savedAreaCount(), windows::maxSavedAreas);
            EXPECT_EQ(platform::bellCount(), 1);
            windows::restoreArea();
        }
    }
    EXPECT_EQ(windows::savedAreaCount(), 0);
}

// The two shortages differ in sound: one without room for the entry rings the bell, one without
// room for the copy only writes the message.
struct ShortageCase {
    const char* name;
    std::size_t freeBytes;
    bool saved;
    int bells;
    const char* message;  // on row 1 at the console's cursor; empty: none
};

void PrintTo(const ShortageCase& c, std::ostream* os) { *os << c.name; }

class MemoryShortage : public SavedAreasTest, public ::testing::WithParamInterface<ShortageCase> {};

// A rectangle of 10 x 3 cells takes a copy of 60 bytes.
constexpr Rectangle shortRectangle{11, 5, 20, 7};
constexpr std::size_t shortCopyBytes = 60;

// The free size is compared with the entry and then with the copy, not with their sum, so 60 bytes
// are enough for both. The case with 59 bytes reaches the second check only as long as SavedArea
// itself takes no more than 59.
TEST_P(MemoryShortage, DecidesOnTheEntryFirstAndThenOnTheCopy) {
    const ShortageCase& c = GetParam();
    paintPattern();
    const Screen before = snapshot();
    platform::setLargestFreeBlockForTesting(c.freeBytes);

    save(shortRectangle);

    EXPECT_EQ(windows::savedAreaCount(), c.saved ? 1 : 0);
    EXPECT_EQ(platform::bellCount(), c.bells);
    const std::string message = c.message;
    if (message.empty()) {
        // A successful save only reads the screen and prints nothing.
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(platform::cursorRow(), 1);
    } else {
        EXPECT_EQ(textAt(1, 1, static_cast<int>(message.size())), message);
        EXPECT_EQ(platform::cursorColumn(), 1);
        EXPECT_EQ(platform::cursorRow(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryShortage,
                         ::testing::Values(ShortageCase{"NoRoomForTheEntry", sizeof(windows::SavedArea) - 1, false, 1,
                                                        "no memory available"},
                                           ShortageCase{"NoRoomForTheEntryAtAll", 0, false, 1, "no memory available"},
                                           ShortageCase{"RoomForTheEntryButNotTheCopy", shortCopyBytes - 1, false, 0,
                                                        "no memory available"},
                                           ShortageCase{"JustEnough", shortCopyBytes, true, 0, ""}),
                         [](const auto& test) { return std::string(test.param.name); });

// Saving fails for lack of memory, yet the box is drawn and the count stays at 1. The next restore
// therefore takes the entry of the rectangle below, which contains the whole box, and so the box
// goes with it.
TEST_F(SavedAreasTest, BoxIsDrawnWithoutACopyAndItsRestorePopsTheEntryBelow) {
    const Rectangle below{2, 3, 30, 12};
    paintPattern();
    const Screen original = snapshot();
    save(below);
    paintPattern(7);
    const Screen beforeBox = snapshot();
    platform::setLargestFreeBlockForTesting(0);

    windows::saveAndDrawBox(10, 6, 25, 10, 15, 1, 2);

    EXPECT_EQ(windows::savedAreaCount(), 1);
    EXPECT_EQ(charOf(10, 6), 0xC9);
    EXPECT_EQ(charOf(25, 10), 0xBC);
    EXPECT_EQ(charOf(17, 8), ' ');
    // The colours 15 and 1 combine into one attribute, with the background in the high half: 0x1F.
    EXPECT_EQ(attrOf(17, 8), 0x1F);
    EXPECT_EQ(charOf(26, 10), charIn(beforeBox, 26, 10));

    // Lifts the limit, which would otherwise stay at 0 bytes for what follows.
    platform::setLargestFreeBlockForTesting(std::nullopt);
    const Screen withBox = snapshot();
    windows::restoreArea();
    EXPECT_EQ(windows::savedAreaCount(), 0);
    expectScreen(below, original, withBox);
}

TEST_F(SavedAreasTest, SaveAndDrawBoxSavesWhatTheBoxCovers) {
    paintPattern();
    const Screen before = snapshot();
    windows::saveAndDrawBox(10, 6, 25, 10, 11, 0, 4);
    EXPECT_EQ(charOf(10, 6), 213);
    EXPECT_EQ(attrOf(10, 6), 0x0B);
    windows::restoreArea();
    EXPECT_EQ(snapshot(), before);
}

// Corners past the screen's edge are pulled onto it: the copy and the box
// stop at column 80 and row 25 and nothing wraps into the next row.
TEST_F(SavedAreasTest, RectanglesPastTheEdgeAreClippedToTheScreen) {
    paintPattern();
    const Screen before = snapshot();

    windows::saveAndDrawBox(70, 20, 90, 30, 11, 0, 4);

    EXPECT_EQ(windows::savedAreaCount(), 1);
    EXPECT_EQ(charOf(70, 20), 213);
    // The right-hand corners of the frame appear at column 80 and row 25, so the corners are moved
    // before drawing and the box stays closed. Column 81 of row 20 would land in column 1 of row
    // 21, which is why that cell is checked next.
    EXPECT_EQ(charOf(80, 20), 184);
    EXPECT_EQ(charOf(80, 25), 190);
    EXPECT_EQ(charOf(1, 21), charIn(before, 1, 21));
    EXPECT_EQ(attrOf(1, 21), attrIn(before, 1, 21));
    windows::restoreArea();
    EXPECT_EQ(snapshot(), before);

    // A rectangle with no cell on the screen still pairs with its restore.
    windows::saveArea(90, 30, 95, 35);
    // An entry is pushed even though no cell was copied; without it the restore would take an
    // older entry.
    EXPECT_EQ(windows::savedAreaCount(), 1);
    windows::restoreArea();
    EXPECT_EQ(windows::savedAreaCount(), 0);
    EXPECT_EQ(snapshot(), before);
}

struct CellCase {
    int column, row;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << "column " << c.column << ", row " << c.row; }

class CellReads : public SavedAreasTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CellReads, GiveTheTwoBytesOfTheCell) {
    const CellCase c = GetParam();
    paintPattern();
    const auto column = static_cast<std::uint8_t>(c.column);
    const auto row = static_cast<std::uint8_t>(c.row);
    EXPECT_EQ(windows::charAt(column, row), charOf(c.column, c.row));
    EXPECT_EQ(windows::attributeAt(column, row), attrOf(c.column, c.row));
    // The character is in the low byte and the attribute in the high byte: an A (0x41) with
    // attribute 0x1F reads as 0x1F41.
    EXPECT_EQ(windows::readCell(column, row), charOf(c.column, c.row) | (attrOf(c.column, c.row) << 8));
}

INSTANTIATE_TEST_SUITE_P(Cells, CellReads,
                         ::testing::Values(CellCase{1, 1}, CellCase{80, 1}, CellCase{1, 25}, CellCase{80, 25},
                                           CellCase{37, 13}),
                         [](const auto& test) {
                             return "Column" + std::to_string(test.param.column) + "Row" +
                                    std::to_string(test.param.row);
                         });

// Positions start at 1, so 0 is off the screen just as column 81 and row 26 are. Column 81 must
// not read the first cell of the next row.
TEST_F(SavedAreasTest, CellsOffTheScreenReadAsZero) {
    paintPattern();
    EXPECT_EQ(windows::readCell(0, 1), 0);
    EXPECT_EQ(windows::readCell(81, 1), 0);
    EXPECT_EQ(windows::readCell(1, 26), 0);
    EXPECT_EQ(windows::readCell(1, 0), 0);
}

}  // namespace
