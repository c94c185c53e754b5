#pragma once

#include "maker/wording/Messages.h"

#include <QAbstractButton>
#include <QImage>

namespace tandolo {

// What a place holds, as the word under its picture says.
enum class TileState {
    Shipped,    // the picture installed with the game
    Own,        // a saved picture of the parent's own
    New,        // a converted photo, not saved yet
    Removed,    // the own picture goes when saved
    Converting, // a photo for it is being converted
};

// One place of the picture maker: the picture the game would show there,
// the place's name under it and a word on its state. A click marks it as
// the place where the next photos begin; a second click keeps it marked, as
// the parent may click again to be sure. A double click opens it.
class PlaceTile final : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlaceTile(int place, QWidget* parent = nullptr);

    int Place() const { return place_; }
    const QImage& Picture() const { return picture_; }
    TileState State() const { return state_; }
    QString StateText() const;

    void SetPicture(const QImage& picture);
    void SetState(TileState state);
    // Marks the place where photos being dragged over it would begin.
    void SetDropTarget(bool target);
    bool DropTarget() const { return dropTarget_; }
    // Marks the picture in red as one a child could not tell from the
    // picture of the place named ("Platz c"); an empty name takes the mark
    // away.
    void SetLookAlike(const QString& otherPlace);
    bool LooksAlike() const { return !lookAlike_.isEmpty(); }

    // Marks the place as one with a spoken name.
    void SetNamed(bool named);
    bool Named() const { return named_; }

    QSize sizeHint() const override;

signals:
    // A double click: the parent wants to work on this place.
    void Opened();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void nextCheckState() override;

private:
    void Describe();

    int place_;
    QImage picture_;
    TileState state_ = TileState::Shipped;
    bool dropTarget_ = false;
    QString lookAlike_;
    bool named_ = false;
};

} // namespace tandolo
