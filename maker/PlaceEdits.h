#pragma once

#include "maker/PlaceFilling.h"
#include "picturefiles/PicturePlaces.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>

namespace tandolo {

// What the parent did to a place since the last save.
enum class PlaceChange {
    None,       // as in the own-pictures folder
    NewPicture, // a converted photo waits to be saved
    Removed,    // the own picture is to go, the shipped one comes back
};

// The 27 places as the game would show them, and the parent's changes that
// are not saved yet. Reads the own-pictures folder with the game's own
// loader, so a picture counts as the parent's only if the game would show it.
class PlaceEdits {
public:
    PlaceEdits(QString ownFolder, QString shippedFolder);

    const QString& OwnFolder() const { return ownFolder_; }

    // The picture the game will show at the place once the changes are saved.
    const QImage& Shown(int place) const { return At(place).shown; }
    // A picture of the parent's own is in the folder and shown by the game.
    bool HasOwnPicture(int place) const { return At(place).ownPicture; }
    PlaceChange Change(int place) const { return At(place).change; }
    // Places that hold a picture of the parent's own once saved.
    OccupiedPlaces Occupied() const;
    bool HasChanges() const;

    void SetPicture(int place, const QImage& picture);
    // Back to the shipped picture; a photo not saved yet is simply dropped.
    void Remove(int place);

    // Writes the changes into the own-pictures folder, creating it. Places
    // without changes keep their files. Returns one German message per place
    // that failed; those keep their change, the others show the folder anew.
    QStringList Save();

private:
    struct Place {
        QImage shown;
        QImage saved; // what the game shows now
        QImage shipped;
        bool ownPicture = false;
        bool ownFile = false;
        PlaceChange change = PlaceChange::None;
    };

    const Place& At(int place) const;
    Place& At(int place);
    void ReadFolder(int place);

    QString ownFolder_;
    QString shippedFolder_;
    std::array<Place, PlaceCount> places_;
};

} // namespace tandolo
