#pragma once

#include "maker/picture/PhotoCrop.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

namespace tandolo {

class CropView;

// Cuts a place's picture anew from its photo: the whole photo with the
// square that becomes the picture, the picture as the game will show it,
// buttons to turn the photo and to go back to the largest centred square.
// Return accepts, Escape cancels. It holds only the working copy of the
// photo it is given.
class CropEditor final : public QDialog {
    Q_OBJECT

public:
    CropEditor(const QString& placeCaption, QImage upright, const PhotoCrop& crop,
               QWidget* parent = nullptr);

    CropView* View() const { return view_; }
    PhotoCrop Crop() const;
    // The picture of the crop shown now.
    const QImage& Picture() const { return picture_; }
    QPushButton* TurnLeftButton() const { return turnLeft_; }
    QPushButton* TurnRightButton() const { return turnRight_; }
    QPushButton* CentreButton() const { return centre_; }
    QPushButton* AcceptButton() const { return accept_; }
    QPushButton* CancelButton() const { return cancel_; }

signals:
    // Each time the square or the turn changes, with the new picture.
    void PictureChanged(const QImage& picture);

private:
    void CropChanged();

    QImage upright_;
    QImage picture_;
    CropView* view_ = nullptr;
    QLabel* preview_ = nullptr;
    QPushButton* turnLeft_ = nullptr;
    QPushButton* turnRight_ = nullptr;
    QPushButton* centre_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace tandolo
