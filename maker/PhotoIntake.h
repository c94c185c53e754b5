#pragma once

#include "maker/FairBoard.h"
#include "maker/PhotoConversion.h"
#include "maker/PlaceFilling.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tandolo {

// The photos a parent chose, folders given for the photos in them (not in
// their sub-folders), in the order chosen. A folder without photos is named
// in the problems.
QStringList PhotosOfChoice(const QStringList& chosen, QStringList& problems);

// Takes converted photos onto places, one rule for the window and the command
// line: photos are taken in the order chosen, each one that converted and
// looks like no other place fills the next place still open; a photo
// refused leaves its place to the next one. Once every place is filled, the
// photos not tried are left over.
class PhotoIntake {
public:
    // What became of one photo.
    struct Outcome {
        int place = NoStartPlace; // the place it fills, or none
        QString problem;          // why not, in German
        QString note;             // on a picture made
    };

    PhotoIntake(QStringList photos, std::vector<int> places);

    const QStringList& Photos() const { return photos_; }
    // Places not filled yet, in the order they are filled.
    const std::vector<int>& OpenPlaces() const { return open_; }
    // The photo to take next, in the order chosen.
    qsizetype Next() const { return next_; }
    // Every place is filled, or every photo tried.
    bool Done() const { return open_.empty() || next_ >= photos_.size(); }
    // Photos not tried because every place was filled.
    qsizetype LeftOver() const { return open_.empty() ? photos_.size() - next_ : 0; }

    // Takes the photo Next(), converted, onto the next open place unless it
    // gave no picture or its picture looks like another place's on the
    // board; the board then shows it there. The open places after it do not
    // count as look-alikes: their pictures are about to be replaced.
    Outcome Take(const ConvertedPhoto& converted, FairBoard& board);

private:
    QStringList photos_;
    std::vector<int> open_;
    qsizetype next_ = 0;
};

// "3 Fotos blieben übrig: alle Plätze sind belegt."
QString LeftOverText(qsizetype count);

} // namespace tandolo
