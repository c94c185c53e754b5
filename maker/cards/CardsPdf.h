#pragma once

#include "maker/cards/CardSources.h"

#include <QPageSize>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace tandolo {

// The document's title, as the PDF viewer shows it, and its author.
QString CardsTitle();
QString CardsAuthor();

// What became of a PDF of cards.
struct CardsOutcome {
    QString problem; // why no PDF was written, in German; empty once it was
    int pages = 0;
    // The places whose cards came from their 80 x 80 picture because their
    // photo gave none, each with why, in German.
    std::vector<std::pair<int, QString>> fromPicture;
};

// Called after each place's picture is on its cards: how many of how many.
using CardsProgress = std::function<void(int done, int total)>;

// Writes the 26 motifs as pairs of cards on pages of that paper, laid out
// by LayOutCards, then one page of backs, into a PDF at `path`: written
// aside and renamed into place once whole, so a failure leaves no
// half-written PDF. Photos are read one at a time through the photo reader;
// one that gives none costs its card's sharpness only. Safe to call off the
// GUI thread.
CardsOutcome WriteCardsPdf(const QString& path, const CardSources& sources, const QPageSize& paper,
                           const CardsProgress& progress = {});

} // namespace tandolo
