#include "maker/window/PhotoDrops.h"

#include "maker/places/PlaceFilling.h"
#include "maker/wording/Messages.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace tandolo {

PhotoDrops::PhotoDrops(QWidget* window, Window hooks) : QObject(window), window_(std::move(hooks)) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool PhotoDrops::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::DragLeave) {
        window_.mark(NoStartPlace);
        event->accept();
        return true;
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QObject::eventFilter(watched, event);
    }
    auto* drop = static_cast<QDropEvent*>(event);
    // Web links too, to say that they cannot be taken as they are. Copied,
    // never moved: the file manager must keep the photos.
    const QMimeData* dropped = drop->mimeData();
    const bool takes = window_.takesPhotos() && dropped != nullptr && dropped->hasUrls() &&
                       !dropped->urls().isEmpty() &&
                       (drop->possibleActions() & Qt::CopyAction) != 0;
    const int place = window_.placeAt(drop->position().toPoint());
    window_.mark(takes && type != QEvent::Drop ? place : NoStartPlace);
    if (!takes) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        QStringList photos;
        QStringList problems;
        for (const QUrl& url : dropped->urls()) {
            if (url.isLocalFile()) {
                photos << url.toLocalFile();
            } else {
                problems << NotLocalText(url.fileName().isEmpty() ? url.toDisplayString()
                                                                  : url.fileName());
            }
        }
        window_.add(photos, place, problems);
    }
    return true;
}

} // namespace tandolo
