/*
 * Writes the cards PDF. WriteCardsPdf lays out the sheet for the paper, opens a ReplacingFile and
 * paints every card in turn with a QPainter working in millimetres, then a last page of backs.
 * FaceOf turns a place's CardSource into a Face. If a photo cannot be cut, FaceOf falls back to
 * the enlarged picture and notes why in the outcome. PaintFace draws a Face either from shapes or
 * as a centred image, and PaintCutLine outlines the card. The file is put in place only by Commit,
 * after the painter has ended; each earlier return leaves it uncommitted.
 */
#include "maker/cards/CardsPdf.h"

#include "maker/cards/CardFaces.h"
#include "maker/cards/CardSheet.h"
#include "maker/cards/ReplacingFile.h"
#include "maker/wording/Messages.h"
#include "picturefiles/FileErrorText.h"
#include "pictures/generator/PictureDrawing.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace tandolo {

namespace {

// Device pixels an inch; the painter works in millimetres on top.
constexpr int Resolution = 1200;
// Together with Resolution this gives the painter's scale: 1200 / 25.4, about 47.24 device pixels
// to the millimetre.
constexpr double MillimetresPerInch = 25.4;

// A card's picture: drawn afresh from shapes, or an image.
struct Face {
    bool drawn = false;
    QImage image;
};

// Drawn needs no image. Photo cuts the photo with its crop. If that gives a null image, the place
// and the cut's problem go into outcome.fromPicture and the switch falls out to the enlarged
// picture, where Enlarged goes directly.
Face FaceOf(const CardSource& source, int place, CardsOutcome& outcome) {
    switch (source.kind) {
    case CardSourceKind::Drawn:
        return {true, QImage()};
    case CardSourceKind::Photo: {
        PhotoFace cut = CutPhotoFace(source.photo);
        if (!cut.image.isNull()) {
            return {false, std::move(cut.image)};
        }
        outcome.fromPicture.emplace_back(place, cut.problem);
        break;
    }
    case CardSourceKind::Enlarged:
        break;
    }
    // Reached by Enlarged and by a Photo whose cut failed, so those cards still get the picture
    // the game shows.
    return {false, EnlargedFace(source.picture)};
}

// A drawn face paints the place's picture from shapes into the area. A null image paints nothing,
// so the card keeps only its cut line.
void PaintFace(QPainter& painter, const Face& face, int place, const QRectF& area) {
    if (face.drawn) {
        PaintPlacePicture(painter, place, area);
        return;
    }
    if (face.image.isNull()) {
        return;
    }
    // A picture that is not square keeps its shape, centred.
    QSizeF size = face.image.size();
    // For example, a 160 × 120 image in a 40 × 40 mm area scales to 40 × 30 mm. Centred, it leaves
    // 5 mm above and below.
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(area.center());
    painter.drawImage(target, face.image);
}

void PaintCutLine(QPainter& painter, const QRectF& card) {
    painter.save();
    // Save and restore keep this grey pen and empty brush from carrying over into later painting.
    // CutLineWidth is in the painter's millimetre units.
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), CutLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(card);
    painter.restore();
}

// Puts the title and author into the XMP packet and encodes it as UTF-8 for
// setDocumentXmpMetadata.
QByteArray XmpMetadata() {
    return QStringLiteral(
               "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
               "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
               "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
               " xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
               "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
               "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
               "<xmp:CreatorTool>tandolo-bilder</xmp:CreatorTool>\n"
               "</rdf:Description>\n"
               "</rdf:RDF>\n"
               "</x:xmpmeta>\n"
               "<?xpacket end='w'?>")
        .arg(CardsTitle(), CardsAuthor())
        .toUtf8();
}

} // namespace

QString CardsAuthor() {
    return QStringLiteral("Tandolo");
}

QString CardsTitle() {
    return QStringLiteral("Tandolo – Karten");
}

CardsOutcome WriteCardsPdf(const QString& path, const CardSources& sources, const QPageSize& paper,
                           const CardsProgress& progress) {
    CardsOutcome outcome;
    const CardSheet sheet = LayOutCards(paper);
    // Stops before any file is created. It also guards the card loop, which takes card %
    // CardsPerPage().
    if (sheet.CardsPerPage() == 0) {
        outcome.problem =
            CardsNotSavedText(path, QStringLiteral("Auf dieses Papier passt keine Karte."));
        return outcome;
    }
    // The folder as the parent named it, where they named one.
    const QString given = QFileInfo(path).path();
    // QFileInfo::path of a bare name such as "karten.pdf" is ".", so the absolute path is used and
    // the error text names a real folder.
    const QString folder = given == QStringLiteral(".") ? QFileInfo(path).absolutePath() : given;
    ReplacingFile file(path);
    // Create also opens the device for writing, which QPdfWriter needs. Its error number becomes
    // the message through FileErrorText.
    if (const int error = file.Create(); error != 0) {
        outcome.problem = CardsNotSavedText(path, FileErrorText(error, folder));
        return outcome;
    }
    QPdfWriter writer(&file);
    writer.setTitle(CardsTitle());
    writer.setCreator(QStringLiteral("tandolo-bilder"));
    // Qt names the author in the document's information from 6.9 on; the
    // XMP metadata names it for every reader that looks there.
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
    writer.setAuthor(CardsAuthor());
#endif
    writer.setDocumentXmpMetadata(XmpMetadata());
    // The resolution makes one painter unit 1/1200 inch; inMillimetres scales millimetres on top
    // of that.
    writer.setResolution(Resolution);
    writer.setPageLayout(
        QPageLayout(paper, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        outcome.problem =
            CardsNotSavedText(path, QStringLiteral("Das PDF ließ sich nicht anlegen."));
        return outcome;
    }
    // Reset and scale together. Applied after begin and again after each newPage, so every page is
    // painted in the same millimetre units.
    const auto inMillimetres = [&painter] {
        painter.resetTransform();
        painter.scale(Resolution / MillimetresPerInch, Resolution / MillimetresPerInch);
    };
    inMillimetres();

    // One progress step for each motif place, plus one for the page of backs.
    const int total = PlaceCount - FirstMotifPlace + 1;
    int done = 0;
    const auto advance = [&] {
        if (progress) {
            progress(++done, total);
        }
    };
    // Kept across iterations so the second card of a pair reuses the first card's face.
    Face face;
    for (int card = 0; card < CardCount; ++card) {
        // With 12 cards a page, card 12 gets onPage 0 and so starts the second page.
        const int onPage = card % sheet.CardsPerPage();
        if (card > 0 && onPage == 0) {
            writer.newPage();
            inMillimetres();
        }
        const int place = PlaceOfCard(card);
        // Both cards of a pair share one face: each photo is read once.
        if (card == 0 || PlaceOfCard(card - 1) != place) {
            face = FaceOf(sources[static_cast<std::size_t>(place)], place, outcome);
        }
        const QRectF cut = sheet.cards[static_cast<std::size_t>(onPage)];
        PaintFace(painter, face, place, PictureArea(cut));
        PaintCutLine(painter, cut);
        // After the last card of a place, the face is dropped, so at most one image is held at a
        // time. Progress then counts that place as done.
        if (card + 1 == CardCount || PlaceOfCard(card + 1) != place) {
            face = {};
            advance();
        }
    }

    // The backs, each reaching a little past its card.
    writer.newPage();
    inMillimetres();
    // Every back is painted from place 0's source.
    face = FaceOf(sources[0], 0, outcome);
    for (const QRectF& back : sheet.backs) {
        // Each back rectangle grows by BackBleed on all four sides.
        PaintFace(painter, face, 0, back.adjusted(-BackBleed, -BackBleed, BackBleed, BackBleed));
    }
    face = {};
    advance();
    // Ending the painter finishes the PDF. If that fails, the return comes before Commit, so the
    // file is never put in place.
    if (!painter.end()) {
        outcome.problem =
            CardsNotSavedText(path, QStringLiteral("Das PDF ließ sich nicht fertigstellen."));
        return outcome;
    }
    if (const int error = file.Commit(); error != 0) {
        outcome.problem = CardsNotSavedText(path, FileErrorText(error, folder));
        return outcome;
    }
    // The pages that hold the cards, plus the one page of backs.
    outcome.pages = sheet.CardPages(CardCount) + 1;
    return outcome;
}

} // namespace tandolo
