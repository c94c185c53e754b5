#pragma once

#include "maker/crop/CropEditor.h"
#include "maker/picture/PhotoConversion.h"
#include "maker/places/PlaceEdits.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace tandolo {

// Cutting one place's picture anew from its photo: the photo read off the
// window's thread, then the crop editor over the window until the parent
// closes it. One place at a time.
class CropSession final : public QObject {
    Q_OBJECT

public:
    explicit CropSession(QWidget* window);
    // Waits for a photo being read.
    ~CropSession() override;

    // Why the place's picture cannot be cut anew; empty when it can.
    static QString NotCroppableText(const PlaceEdits& edits, int place);

    // Starts reading the place's photo; the editor opens once it is read
    // (Opened), or ReadFailed says why not. Does nothing while one is open.
    void Start(int place, const PhotoSource& source);
    // The photo to crop is being read.
    bool Reading() const { return readingPlace_ != NoPlace; }
    // Reading or the editor open.
    bool Active() const { return editor_ != nullptr || Reading(); }
    // The open crop editor, or null.
    CropEditor* Editor() const { return editor_; }

signals:
    void ReadFailed(int place, const QString& problem);
    void Opened(int place, const QImage& picture);
    // The picture as it is being cut.
    void PictureChanged(int place, const QImage& picture);
    // The editor closed; accepted with a crop other than the one it began
    // with, the new picture and crop.
    void Finished(int place, bool changed, const QImage& picture, const tandolo::PhotoCrop& crop);

private:
    static constexpr int NoPlace = -1;

    void PhotoRead();

    QWidget* window_;
    QFutureWatcher<UprightPhoto> read_;
    int readingPlace_ = NoPlace;
    PhotoCrop startCrop_;
    QPointer<CropEditor> editor_;
};

} // namespace tandolo
