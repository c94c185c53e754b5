#pragma once

#include "maker/picture/PhotoCrop.h"
#include "maker/places/PictureSources.h"
#include "maker/places/PlaceFilling.h"
#include "picturefiles/PicturePlaces.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace tandolo {

// What the parent did to a place since the last save.
enum class PlaceChange {
    None,       // as in the own-pictures folder
    NewPicture, // a converted photo waits to be saved
    Removed,    // the own picture is to go, the shipped one comes back
};

// What the parent did to a place's spoken name since the last save.
enum class NameChange {
    None,    // as in the own-pictures folder
    NewName, // a recorded or imported name waits to be saved
    Removed, // the saved name is to go
};

// The 27 places as the game would show them, and the parent's changes that
// are not saved yet, each of which can be taken back until saving. Reads the
// own-pictures folder with the game's own loader, so a picture counts as the
// parent's only if the game would show it.
class PlaceEdits {
public:
    PlaceEdits(QString ownFolder, QString shippedFolder);

    const QString& OwnFolder() const { return ownFolder_; }

    // The picture the game will show at the place once the changes are saved.
    const QImage& Shown(int place) const { return At(place).edit.shown; }
    // A picture of the parent's own is in the folder and shown by the game.
    bool HasOwnPicture(int place) const { return At(place).ownPicture; }
    PlaceChange Change(int place) const { return At(place).edit.change; }
    // Places that hold a picture of the parent's own once saved.
    OccupiedPlaces Occupied() const;
    bool HasChanges() const;

    // The photo a new or own picture was made from, where it is known (an
    // own one's from the file beside the pictures); none for other places.
    const PhotoSource& Source(int place) const { return At(place).edit.source; }

    // The spoken name the place will have once the changes are saved
    // (samples at NameSampleRate), empty for none. A name belongs to the
    // place, not to its picture: it stays when the picture changes.
    const std::vector<std::int16_t>& Name(int place) const { return At(place).edit.name; }
    bool HasName(int place) const { return !Name(place).empty(); }
    NameChange NameChangeOf(int place) const { return At(place).edit.nameChange; }

    // Changes from here on are taken back together, as one step.
    void BeginStep();
    void SetPicture(int place, const QImage& picture, PhotoSource source = {});
    // A new picture not saved yet is dropped, so the place shows what the
    // folder holds; a place without one goes back to the shipped picture.
    void Remove(int place);
    // Gives a motif place (not the back) a new name: levelled samples.
    void SetName(int place, std::vector<std::int16_t> samples);
    // The place will have no name: a new one is dropped, a saved one goes.
    void RemoveName(int place);

    // Takes back the last step; gives the places it changed, none when there
    // was nothing to take back.
    std::vector<int> Undo();
    bool CanUndo() const;
    // Makes the last step taken back again, until something else changes;
    // gives the places it changed.
    std::vector<int> Redo();
    bool CanRedo() const;

    // Writes the changes into the own-pictures folder, creating it. Places
    // without changes keep their files. Returns one German message per place
    // that failed; those keep their change, the others show the folder anew.
    // What was saved can no longer be taken back. Which photo and crop each
    // own picture came from is kept beside the pictures, and so are the
    // places' names, each written aside and renamed into place.
    QStringList Save();

private:
    // What a change of the place sets, and undoing it puts back.
    struct Edit {
        QImage shown;
        PlaceChange change = PlaceChange::None;
        PhotoSource source;
        std::vector<std::int16_t> name;
        NameChange nameChange = NameChange::None;
    };
    struct Place {
        Edit edit;
        QImage saved; // what the game shows now
        QImage shipped;
        PhotoSource savedSource; // of the own picture
        bool ownPicture = false;
        bool ownFile = false;
        std::vector<std::int16_t> savedName;
        bool nameFile = false; // a file is there, even one the game refuses
    };
    // The places a step changed, each with what it held before.
    using Step = std::vector<std::pair<int, Edit>>;

    const Place& At(int place) const;
    Place& At(int place);
    void ReadFolder(int place);
    void ReadName(int place);
    // Writes or removes the place's name file; "" or why not, in German.
    QString SaveName(int place);
    // Keeps what the place holds, for undoing the current step.
    void Remember(int place);
    // Puts back what the step kept; gives the step that puts it back again.
    Step Restore(Step step);
    // Restores the last step of `from` and keeps its way back in `to`; gives
    // the places it changed.
    std::vector<int> TakeBack(std::vector<Step>& from, std::vector<Step>& to);

    QString ownFolder_;
    QString shippedFolder_;
    std::array<Place, PlaceCount> places_;
    std::vector<Step> steps_;
    std::vector<Step> undone_;
};

} // namespace tandolo
