#pragma once

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <functional>

class QWidget;

namespace tandolo {

// Photos and folders dragged from a file manager onto the maker's window:
// taken as a copy, never moved, with the place under the pointer marked
// while they hover; links that are no local files are named as problems.
// Watches the window's drag events for it.
class PhotoDrops final : public QObject {
public:
    struct Window {
        // Photos may come now: nothing is converted or cut, the folder is
        // the window's to change.
        std::function<bool()> takesPhotos;
        // The place whose tile is at a point of the window, or NoStartPlace.
        std::function<int(QPoint)> placeAt;
        // Marks the place the photos would go to; NoStartPlace marks none.
        std::function<void(int place)> mark;
        // The photos dropped at the place (or NoStartPlace), with the links
        // that could not be taken.
        std::function<void(const QStringList& photos, int place, const QStringList& problems)> add;
    };

    PhotoDrops(QWidget* window, Window hooks);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Window window_;
};

} // namespace tandolo
