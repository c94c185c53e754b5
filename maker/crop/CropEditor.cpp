#include "maker/crop/CropEditor.h"

#include "maker/crop/CropView.h"
#include "maker/picture/PhotoConversion.h"
#include "picturefiles/PicturePlaces.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tandolo {

CropEditor::CropEditor(const QString& placeCaption, QImage upright, const PhotoCrop& crop,
                       QWidget* parent)
    : QDialog(parent), upright_(std::move(upright)) {
    setWindowTitle(QStringLiteral("Ausschnitt für „%1“").arg(placeCaption));

    auto* hint = new QLabel(
        QStringLiteral("Ziehen Sie das helle Quadrat auf den Teil des Fotos, den das Bild "
                       "zeigen soll; an einer Ecke gezogen ändert es seine Größe. Mit der "
                       "Tastatur: Pfeiltasten verschieben, + holt näher heran, − zeigt mehr, "
                       "R dreht das Foto."),
        this);
    hint->setWordWrap(true);

    view_ = new CropView(upright_, crop, this);
    preview_ = new QLabel(this);
    preview_->setFixedSize(PictureSide, PictureSide);
    preview_->setAccessibleName(QStringLiteral("So zeigt das Spiel das Bild"));
    auto* previewCaption = new QLabel(QStringLiteral("So zeigt es das Spiel:"), this);
    previewCaption->setWordWrap(true);

    turnLeft_ = new QPushButton(QStringLiteral("Nach &links drehen"), this);
    turnRight_ = new QPushButton(QStringLiteral("Nach &rechts drehen"), this);
    centre_ = new QPushButton(QStringLiteral("&Größtes Quadrat"), this);
    centre_->setToolTip(QStringLiteral("Das größte Quadrat in der Mitte des Fotos, wie am Anfang"));
    for (QPushButton* button : {turnLeft_, turnRight_, centre_}) {
        // Return stays with "Übernehmen", and the keys with the photo,
        // whichever button was clicked.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
    }
    connect(turnLeft_, &QPushButton::clicked, this, [this] { view_->Turn(-1); });
    connect(turnRight_, &QPushButton::clicked, this, [this] { view_->Turn(1); });
    connect(centre_, &QPushButton::clicked, this, [this] {
        view_->SetCrop(PhotoCrop{view_->Crop().quarterTurns, QRectF()});
    });

    auto* buttons = new QDialogButtonBox(this);
    accept_ = buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    accept_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(previewCaption);
    side->addWidget(preview_);
    side->addSpacing(previewCaption->fontMetrics().height());
    side->addWidget(turnLeft_);
    side->addWidget(turnRight_);
    side->addWidget(centre_);
    side->addStretch();

    auto* layout = new QGridLayout(this);
    layout->addWidget(hint, 0, 0, 1, 2);
    layout->addWidget(view_, 1, 0);
    layout->addLayout(side, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(0, 1);

    connect(view_, &CropView::CropChanged, this, &CropEditor::CropChanged);
    CropChanged();
    view_->setFocus();
}

PhotoCrop CropEditor::Crop() const {
    return view_->Crop();
}

void CropEditor::CropChanged() {
    picture_ = CutPicture(upright_, view_->Crop());
    preview_->setPixmap(QPixmap::fromImage(picture_));
    emit PictureChanged(picture_);
}

} // namespace tandolo
