/*
 * Holds four fixed pages of notes for parents and shows them. Each page pairs a title with a view
 * onto one constant array of lines. Command2_Click walks the Pages table in order and passes each
 * page to ShowPage, which joins the lines into one string and opens one message box for it through
 * the given window. Nothing is stored between calls, so each click shows the same four boxes again
 * from the first.
 */
#include "parents/ParentsPages.h"

#include "game/WindowOperations.h"

#include <array>
#include <span>
#include <string>

namespace tandolo {

namespace {

// The span does not own its lines; it points into the namespace-scope constexpr arrays below,
// which live as long as the program.
struct Page {
    const char* title;
    // Every entry counts as a line, the trailing empty strings included, since the span takes its
    // length from the array.
    std::span<const char* const> lines;
};

// The quoted texts are kept exactly as they have always been shown, slips
// included. Every name, place, bank and address is made up.
constexpr std::array Page1 = {
    "Liebe Eltern,",
    "ich habe TANDOLO für meine beiden Kinder Mila und Jonte geschrieben.",
    "Beide spielen es gerne, ebenso wie die Kinder aus der Nachbarschaft.",
    "",
    "TANDOLO stärkt das Gedächtnis und die Mustererkennung der Kinder,",
    "trainiert aber auch die Feinmotorik und Koordinationfähigkeit.",
    "",
    "Durch Klicken auf ein Feld wird das darin verborgene Bild gezeigt.",
    "Dann muss durch Klicken auf ein zweites Feld versucht werden, ein",
    "gleiches Bild zu finden. Gefundene Bilderpaare werden vom Spielfeld",
    "entfernt.",
    "",
    "Die Versuche werden mitgezählt. Sind alle Paare gefunden, ist das",
    "Spiel beendet und die Anzahl der Versuche wird angezeigt.",
    "",
};

constexpr std::array Page2 = {
    "TANDOLO hat verschiedene Betriebsarten und Schwierigkeitsstufen:",
    "- offenes Spiel mit 16 Feldern",
    "- offenes Spiel mit 32 Feldern",
    "- verdecktes Spiel mit 16 Feldern",
    "- verdecktes Spiel mit 32 Feldern",
    "",
    "Das offene Spiel ist für die kleinen Kinder von 2 bis 4 Jahren gedacht",
    "und trainiert die Mustererkennung, Motorik und Koordination.",
    "",
    "Das verdeckte Spiel ist für die älteren Kinder gedacht. Dabei werden",
    "werden nach dem Anzeigen des 2. Bildes automatisch beide Bilder",
    "nach ca. 2 Sekunden wieder verdeckt, wenn sie nicht übereinstimmen.",
    "",
};

constexpr std::array Page3 = {
    "TANDOLO darf kostenlos benutzt und unverändert weitergegeben werden.",
    "Es wird ohne jede Gewährleistung zur Verfügung gestellt.",
    "",
    "Wenn Ihnen das Programm gefällt, würde ich mich über eine Spende",
    "an den Förderverein des Kindergartens der Pfarrgemeinde St. Beispiel",
    "in Musterstadt (Landkreis Musterland) sehr freuen.",
    "",
    "Selbstverständlich können Sie Ihre Spende dann steuerlich geltend",
    " machen, bei kleinen Beträgen reicht meinses Wissens der Kontoauszug",
    " als Quittung aus.",
    "",
    "Bitte überweisen Sie Ihre Spende unter dem Stichwort 'TANDOLO' an den",
    "Förderverein Kindergarten St. Beispiel e. V.",
    "Konto-Nr. 0000000000",
    "bei der Musterbank Musterstadt, BLZ 000 000 00.",
    "",
    "Vielen Dank, und viel Spaß mit TANDOLO!",
    "",
};

constexpr std::array Page4 = {
    "Wenn Sie mehr über uns erfahren möchten, besuchen Sie uns doch",
    "im Internet unter https://tandolo.example.org!",
    "",
};

// Table order is the order in which the boxes appear, and the number in each title matches its
// place here.
constexpr std::array<Page, 4> Pages = {{
    {"Hinweise für die Eltern (1)", Page1},
    {"Hinweise für die Eltern (2)", Page2},
    {"Hinweise für die Eltern (3)", Page3},
    {"Hinweise für die Eltern (4)", Page4},
}};

// Each line ends with one carriage return, the first and the empty ones too;
// the box itself decides how a carriage return is shown.
void ShowPage(WindowOperations& window, const Page& page) {
    // Builds the box text from the page's lines. Page4's three entries, for example, give two text
    // lines each followed by a carriage return, and then one more carriage return for the final
    // empty entry.
    std::string text;
    for (const char* line : page.lines) {
        text += line;
        text += '\r';
    }
    // The box gets only an OK button, and its result is not used, so however the box is closed the
    // next page follows.
    window.ShowMessageBox(text, MB_OK, page.title);
}

} // namespace

void Command2_Click(WindowOperations& window) {
    // The pages go through ShowPage strictly one after another, in the table's order.
    for (const Page& page : Pages) {
        ShowPage(window, page);
    }
}

} // namespace tandolo
