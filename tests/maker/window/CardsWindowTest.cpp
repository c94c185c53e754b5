// Cards to print from the maker's window: the button, the progress while
// the PDF is written in the background, the changes saved first, the PDF
// opened, and the cards whose photo has gone named.
#include "maker/window/MakerWindow.h"
#include "maker/window/MakerWindowFixture.h"
#include "support/PhotoFiles.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

class CardsWindow : public test::MakerWindowFixture {
protected:
    QString Photo(const QString& name, const QColor& colour) const {
        test::WriteFile(Path(name), test::Encoded(test::Solid(colour, {640, 480}), "png"));
        return Path(name);
    }

    // Clicks the button and waits for the PDF, noting the progress bar's
    // values on the way.
    bool ClickAndWait(MakerWindow& window) {
        QSignalSpy printed(&window, &MakerWindow::CardsPrinted);
        QObject::connect(window.Progress(), &QProgressBar::valueChanged,
                         [this, &window](int value) {
                             values_.push_back(value);
                             // Set back to nought before it shows.
                             EXPECT_TRUE(value == 0 || window.Progress()->isVisible());
                         });
        QTest::mouseClick(window.CardsButton(), Qt::LeftButton);
        printing_ = window.PrintingCards();
        busyButtons_ = window.CardsButton()->isEnabled() || window.ChooseButton()->isEnabled() ||
                       window.PlayButton()->isEnabled();
        return printed.wait(60000) || printed.count() == 1;
    }

    std::vector<int> values_;
    bool printing_ = false;
    bool busyButtons_ = true;
    QStringList opened_;
};

TEST_F(CardsWindow, WritesThePdfInTheBackgroundShowingProgressThenOpensIt) {
    auto window =
        Open(WriteShipped([](int place) { return QColor::fromHsv(place * 13, 90, 150); }));
    window->SetPdfOpener([this](const QString& pdf) {
        opened_.append(pdf);
        return true;
    });
    EXPECT_EQ(window->CardsButton()->text(), QStringLiteral("&Karten drucken …"));
    ASSERT_TRUE(window->CardsButton()->isEnabled());
    // A change not yet saved goes onto the cards, saved first.
    ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("rot.png"), Qt::red)}));
    ASSERT_TRUE(window->Edits().HasChanges());

    ASSERT_TRUE(ClickAndWait(*window));
    EXPECT_TRUE(printing_) << "written on the window's thread";
    EXPECT_FALSE(busyButtons_) << "changes offered while the cards are made";
    EXPECT_FALSE(window->Edits().HasChanges());
    EXPECT_TRUE(QFile::exists(QDir(own_).filePath(QStringLiteral("Picturea.bmp"))));
    ASSERT_FALSE(values_.empty());
    EXPECT_EQ(values_.back(), PlaceCount);
    EXPECT_TRUE(std::is_sorted(values_.begin(), values_.end()));
    EXPECT_FALSE(window->Progress()->isVisible());
    EXPECT_TRUE(window->CardsButton()->isEnabled());

    EXPECT_EQ(opened_, QStringList{window->CardsPdfPath()});
    EXPECT_EQ(window->CardsPdfPath(), QDir(own_).filePath(QStringLiteral("Tandolo-Karten.pdf")));
    EXPECT_TRUE(test::ReadFile(window->CardsPdfPath()).startsWith("%PDF-"));
    EXPECT_EQ(window->StatusText(), QStringLiteral("Karten gespeichert: „%1“ (6 Seiten). Es "
                                                   "öffnet sich zum Drucken.")
                                        .arg(window->CardsPdfPath()));
    EXPECT_EQ(window->ProblemsText(), QString());
}

TEST_F(CardsWindow, NamesTheCardsWhosePhotoHasGoneAndAPdfNoViewerOpened) {
    const QString shipped =
        WriteShipped([](int place) { return QColor::fromHsv(place * 13, 90, 150); });
    {
        auto first = Open(shipped);
        ASSERT_TRUE(AddAndWait(*first, {Photo(QStringLiteral("rot.png"), Qt::red)}));
        ASSERT_TRUE(first->Save());
    }
    ASSERT_TRUE(QFile::remove(Path("rot.png")));
    auto window = Open(shipped);
    window->SetPdfOpener([](const QString&) { return false; });
    ASSERT_TRUE(ClickAndWait(*window));
    EXPECT_EQ(window->ProblemsText(),
              QStringLiteral("Die Karten von Platz a kommen aus dem kleinen "
                             "Bild: „rot.png“ wurde nicht gefunden."));
    EXPECT_TRUE(window->StatusText().endsWith(
        QStringLiteral("Kein Programm öffnete es; bitte von dort aus drucken. Hinweise stehen "
                       "unten.")))
        << window->StatusText().toStdString();
    EXPECT_TRUE(QFile::exists(window->CardsPdfPath()));
}

} // namespace
} // namespace tandolo
