/*
 * Runs the parents' pages against a fake window that records each call as one string, then checks
 * what the pages hand over. ShowPages does one click on a fresh fake, ShownBoxes splits each
 * record into style, title and text, and Lines cuts a text at its carriage returns. The tests
 * check the number of boxes, their order, style and titles, and that a second click gives the same
 * records. They also check each page's line count, its empty lines and chosen lines word for word,
 * the leading blanks on page three, and the addresses and bank details.
 */
#include "parents/ParentsPages.h"

#include "support/FakeWindow.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tandolo {
namespace {

using test::FakeWindow;

// One box as the fake recorded it, all three parts kept as text, so the style is compared as the
// string "0" and not as a number.
struct ShownBox {
    std::string style;
    std::string title;
    std::string text;
};

// Splits the fake's record "ShowMessageBox <style> <title> | <text>".
std::vector<ShownBox> ShownBoxes(const std::vector<std::string>& calls) {
    std::vector<ShownBox> boxes;
    const std::string prefix = "ShowMessageBox ";
    for (const std::string& call : calls) {
        // rfind with position 0 only matches at the start, so this is a starts-with test; a record
        // of any other call fails the test but is skipped, so the boxes around it are still
        // checked.
        if (call.rfind(prefix, 0) != 0) {
            ADD_FAILURE() << "not a message box: " << call;
            continue;
        }
        // The style is the first word after the prefix, and the title runs from the next character
        // up to the first " | ", so a title may hold spaces: "ShowMessageBox 0 Hinweise für die
        // Eltern (1) | Liebe…" gives style "0", title "Hinweise für die Eltern (1)" and text
        // "Liebe…".
        const std::size_t space = call.find(' ', prefix.size());
        const std::size_t bar = call.find(" | ", space);
        boxes.push_back({call.substr(prefix.size(), space - prefix.size()),
                         call.substr(space + 1, bar - space - 1), call.substr(bar + 3)});
    }
    return boxes;
}

// Each call uses its own fake, so the records it returns come from exactly one click.
std::vector<ShownBox> ShowPages() {
    FakeWindow window;
    Command2_Click(window);
    return ShownBoxes(window.Calls());
}

// The lines of a text whose every line ends in a carriage return.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // For "a\r\rb\r" this gives "a", "" and "b", and start ends at 6, the text's size; for "a\rb"
    // it gives only "a" and drops "b".
    for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
    }
    // A non-fatal expectation, so the lines found so far are still returned and the caller's own
    // checks still run.
    EXPECT_EQ(start, text.size()) << "text after the last carriage return";
    return lines;
}

TEST(ParentsPages, FourBoxesInOrderWithStyleZeroAndNothingElse) {
    FakeWindow window;
    Command2_Click(window);
    const std::vector<std::string> first = window.TakeCalls();
    const std::vector<ShownBox> boxes = ShownBoxes(first);

    ASSERT_EQ(boxes.size(), 4U);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(boxes[k].style, "0");
        EXPECT_EQ(boxes[k].title, "Hinweise für die Eltern (" + std::to_string(k + 1) + ")");
    }
    // No state: the next click shows the same four pages again.
    Command2_Click(window);
    // The second click's records must equal the first click's, string for string, with the same
    // count and order.
    EXPECT_EQ(window.TakeCalls(), first);
}

// Lines are numbered from 1, and lineCount is also the number of carriage returns, since every
// line ends in one.
struct PageCase {
    int page;
    std::size_t lineCount;
    std::vector<std::size_t> emptyLines;
    // Lines that must stand exactly as given, slips and leading blanks included.
    std::vector<std::pair<std::size_t, std::string>> exactLines;
};

void PrintTo(const PageCase& row, std::ostream* out) {
    *out << "page " << row.page;
}

class PageText : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageText, OneCarriageReturnAfterEveryLineAndNoLineFeed) {
    const PageCase& row = GetParam();
    const std::vector<ShownBox> boxes = ShowPages();
    ASSERT_EQ(boxes.size(), 4U);
    const std::string& text = boxes[static_cast<std::size_t>(row.page - 1)].text;

    // std::count returns a signed difference type, so the expected count is cast to match it.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), static_cast<long>(row.lineCount));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    ASSERT_GE(text.size(), 2U);
    // A text ending in two carriage returns has an empty last line, which is why each row below
    // lists its own lineCount among the empty lines (15, 13, 18 and 3).
    EXPECT_EQ(text.substr(text.size() - 2), "\r\r");

    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), row.lineCount);
    // Each line is checked both ways: a listed line must be empty, and any line not listed must
    // not be.
    for (std::size_t n = 1; n <= lines.size(); ++n) {
        const bool empty =
            std::find(row.emptyLines.begin(), row.emptyLines.end(), n) != row.emptyLines.end();
        EXPECT_EQ(lines[n - 1].empty(), empty) << "line " << n << ": " << lines[n - 1];
    }
    for (const auto& [n, expected] : row.exactLines) {
        // at() keeps a row that names a line past the end from reading outside the vector.
        EXPECT_EQ(lines.at(n - 1), expected) << "line " << n;
    }
}

// Page four has three lines, and only its last is empty; its words are checked in
// AddressesAndBankDetailsAreMadeUp.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageText,
    ::testing::Values(
        PageCase{1,
                 15,
                 {4, 7, 12, 15},
                 {{1, "Liebe Eltern,"},
                  {3, "Beide spielen es gerne, ebenso wie die Kinder aus der Nachbarschaft."},
                  {6, "trainiert aber auch die Feinmotorik und Koordinationfähigkeit."},
                  {11, "entfernt."},
                  {14, "Spiel beendet und die Anzahl der Versuche wird angezeigt."}}},
        PageCase{2,
                 13,
                 {6, 9, 13},
                 {{1, "TANDOLO hat verschiedene Betriebsarten und Schwierigkeitsstufen:"},
                  {5, "- verdecktes Spiel mit 32 Feldern"},
                  {10, "Das verdeckte Spiel ist für die älteren Kinder gedacht. Dabei werden"},
                  {11, "werden nach dem Anzeigen des 2. Bildes automatisch beide Bilder"},
                  {12, "nach ca. 2 Sekunden wieder verdeckt, wenn sie nicht übereinstimmen."}}},
        PageCase{3,
                 18,
                 {3, 7, 11, 16, 18},
                 {{4, "Wenn Ihnen das Programm gefällt, würde ich mich über eine Spende"},
                  {9, " machen, bei kleinen Beträgen reicht meinses Wissens der Kontoauszug"},
                  {10, " als Quittung aus."},
                  {12, "Bitte überweisen Sie Ihre Spende unter dem Stichwort 'TANDOLO' an den"},
                  {17, "Vielen Dank, und viel Spaß mit TANDOLO!"}}},
        PageCase{4, 3, {3}, {}}),
    [](const ::testing::TestParamInfo<PageCase>& row) {
        return "Page" + std::to_string(row.param.page);
    });

TEST(ParentsPages, PageOneStartsAndEndsAsWritten) {
    const std::string text = ShowPages().at(0).text;
    // rfind from position 0 equals 0 only when the text starts with the greeting and its line
    // break.
    EXPECT_EQ(text.rfind("Liebe Eltern,\r", 0), 0U);
    // The leading carriage return makes the last sentence a whole line, and the two at the end are
    // its own terminator plus the empty last line.
    const std::string end = "\rSpiel beendet und die Anzahl der Versuche wird angezeigt.\r\r";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(ParentsPages, PageThreeKeepsTheLeadingBlanks) {
    const std::string text = ShowPages().at(2).text;
    // A blank right after a carriage return is a blank at the start of a line.
    EXPECT_NE(text.find("\r machen"), std::string::npos);
    EXPECT_NE(text.find("\r als Quittung aus."), std::string::npos);
}

// The makers' address is one in a domain kept for examples, and no page names
// any other; the bank details are placeholders of zeros.
TEST(ParentsPages, AddressesAndBankDetailsAreMadeUp) {
    const std::vector<ShownBox> boxes = ShowPages();
    ASSERT_EQ(boxes.size(), 4U);
    int addresses = 0;
    for (const ShownBox& box : boxes) {
        for (const std::string& line : Lines(box.text)) {
            // Each marker found counts once, so a line holding two markers is counted and checked
            // twice.
            for (const char* marker : {"://", "www.", ".de", ".com", ".net", ".org", "@"}) {
                if (line.find(marker) == std::string::npos) {
                    continue;
                }
                ++addresses;
                EXPECT_NE(line.find("example.org"), std::string::npos) << line;
            }
        }
    }
    // At least one hit, so the domain check above cannot pass just because no line was looked at.
    EXPECT_GT(addresses, 0);
    EXPECT_NE(Lines(boxes[3].text).at(1).find("example.org"), std::string::npos);
    const std::vector<std::string> page3 = Lines(boxes[2].text);
    for (std::size_t n : {14U, 15U}) {
        const std::string& line = page3.at(n - 1);
        EXPECT_TRUE(std::any_of(line.begin(), line.end(), [](char c) { return c == '0'; })) << line;
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
            return c >= '1' && c <= '9';
        })) << line;
    }
    // at(14) is the fifteenth line, as Lines returns a vector indexed from 0.
    EXPECT_EQ(page3.at(14).back(), '.');
    EXPECT_EQ(Lines(boxes[3].text).at(1).back(), '!');
}

} // namespace
} // namespace tandolo
