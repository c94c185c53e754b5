#include "maker/MakerWindow.h"

#include "maker/GameStart.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

namespace tandolo {

namespace {

constexpr int TileColumns = 9;

QString Photos(int count) {
    return count == 1 ? QStringLiteral("1 Foto") : QStringLiteral("%1 Fotos").arg(count);
}

} // namespace

MakerWindow::MakerWindow(const QString& ownFolder, const QString& shippedFolder,
                         PhotoConverter convert, QWidget* parent)
    : QWidget(parent), edits_(ownFolder, shippedFolder), batch_(std::move(convert)) {
    setWindowTitle(QStringLiteral("Tandolo – eigene Bilder"));
    CreateControls();
    connect(&batch_, &PhotoBatch::PhotoConverted, this, &MakerWindow::PhotoConverted);
    connect(&batch_, &PhotoBatch::Finished, this, &MakerWindow::BatchFinished);
    for (int place = 0; place < PlaceCount; ++place) {
        ShowPlace(place);
    }
    UpdateButtons();
}

MakerWindow::~MakerWindow() {
    // The batch reports into this window; stop it before the controls go.
    batch_.Cancel();
}

void MakerWindow::CreateControls() {
    auto* intro = new QLabel(
        QStringLiteral("Mit „Fotos wählen …“ kommen Fotos auf die freien Plätze a bis z. Ist "
                       "vorher ein Platz angeklickt, kommen sie ab diesem Platz – so auch auf "
                       "die Rückseite. „Speichern“ legt die Bilder in den Ordner %1, "
                       "„Spielen“ startet Tandolo mit ihnen.")
            .arg(QDir::toNativeSeparators(edits_.OwnFolder())),
        this);
    intro->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int place = 0; place < PlaceCount; ++place) {
        auto* tile = new PlaceTile(place, this);
        tiles_.push_back(tile);
        grid->addWidget(tile, place / TileColumns, place % TileColumns);
        connect(tile, &PlaceTile::toggled, this,
                [this, place](bool chosen) { ChoosePlace(place, chosen); });
        connect(tile, &PlaceTile::customContextMenuRequested, this, [this, tile](QPoint at) {
            if (Converting()) {
                return;
            }
            QMenu menu(this);
            QAction* remove = menu.addAction(QStringLiteral("Entfernen"));
            remove->setEnabled(Removable(tile->Place()));
            if (menu.exec(tile->mapToGlobal(at)) == remove) {
                RemovePlace(tile->Place());
            }
        });
    }

    choose_ = new QPushButton(QStringLiteral("&Fotos wählen …"), this);
    remove_ = new QPushButton(QStringLiteral("&Entfernen"), this);
    save_ = new QPushButton(QStringLiteral("&Speichern"), this);
    play_ = new QPushButton(QStringLiteral("S&pielen"), this);
    remove_->setToolTip(QStringLiteral("Den angeklickten Platz wieder mit dem Bild des Spiels "
                                       "füllen"));
    connect(choose_, &QPushButton::clicked, this, &MakerWindow::ChoosePhotos);
    connect(remove_, &QPushButton::clicked, this, &MakerWindow::RemoveChosenPlace);
    connect(save_, &QPushButton::clicked, this, &MakerWindow::Save);
    connect(play_, &QPushButton::clicked, this, &MakerWindow::Play);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(choose_);
    buttons->addWidget(remove_);
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(play_);

    progress_ = new QProgressBar(this);
    progress_->setFormat(QStringLiteral("%v von %m"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->hide();
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    problems_ = new QPlainTextEdit(this);
    problems_->setReadOnly(true);
    problems_->setMaximumHeight(6 * problems_->fontMetrics().lineSpacing());
    problems_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addWidget(problems_);
}

QString MakerWindow::StatusText() const {
    return status_->text();
}

QString MakerWindow::ProblemsText() const {
    return problems_->toPlainText();
}

void MakerWindow::ShowPlace(int place) {
    PlaceTile* tile = Tile(place);
    tile->SetPicture(edits_.Shown(place));
    if (std::find(batchPlaces_.begin(), batchPlaces_.end(), place) != batchPlaces_.end()) {
        tile->SetState(TileState::Converting);
        return;
    }
    switch (edits_.Change(place)) {
    case PlaceChange::NewPicture:
        tile->SetState(TileState::New);
        break;
    case PlaceChange::Removed:
        tile->SetState(TileState::Removed);
        break;
    case PlaceChange::None:
        tile->SetState(edits_.HasOwnPicture(place) ? TileState::Own : TileState::Shipped);
        break;
    }
}

void MakerWindow::ChoosePlace(int place, bool chosen) {
    if (chosen) {
        for (PlaceTile* tile : tiles_) {
            if (tile->Place() != place) {
                tile->setChecked(false);
            }
        }
        SetStatus(QStringLiteral("Die nächsten Fotos kommen ab „%1“.").arg(PlaceCaption(place)));
    } else if (ChosenPlace() == NoStartPlace) {
        SetStatus(QStringLiteral("Die nächsten Fotos kommen auf die freien Plätze."));
    }
    UpdateButtons();
}

int MakerWindow::ChosenPlace() const {
    for (const PlaceTile* tile : tiles_) {
        if (tile->isChecked()) {
            return tile->Place();
        }
    }
    return NoStartPlace;
}

void MakerWindow::ChoosePhotos() {
    QFileDialog dialog(this, QStringLiteral("Fotos wählen"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The filter's name lists the formats; its patterns, written for any
    // case, would only confuse.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(PhotoDialogFilters());
    if (lastFolder_.isEmpty()) {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        lastFolder_ = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    }
    dialog.setDirectory(lastFolder_);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    lastFolder_ = dialog.directory().absolutePath();
    AddPhotos(dialog.selectedFiles());
}

void MakerWindow::AddPhotos(const QStringList& photos) {
    if (Converting() || photos.isEmpty()) {
        return;
    }
    const std::vector<int> places =
        PlacesForPhotos(static_cast<std::size_t>(photos.size()), ChosenPlace(), edits_.Occupied());
    const auto taken = static_cast<qsizetype>(places.size());
    QStringList problems;
    for (qsizetype i = taken; i < photos.size(); ++i) {
        problems << QStringLiteral("Für „%1“ ist kein Platz mehr frei.")
                        .arg(QFileInfo(photos.at(i)).fileName());
    }
    for (PlaceTile* tile : tiles_) {
        tile->setChecked(false);
    }
    SetProblems(problems);
    if (places.empty()) {
        SetStatus(QStringLiteral("Alle Plätze haben schon eigene Bilder. Klicken Sie den Platz "
                                 "an, ab dem die Fotos kommen sollen."));
        return;
    }
    batchPhotos_ = photos.mid(0, taken);
    batchPlaces_ = places;
    batchProblems_ = problems;
    batchDone_ = 0;
    batchConverted_ = 0;
    batchNotes_ = 0;
    for (int place : places) {
        ShowPlace(place);
    }
    progress_->setRange(0, static_cast<int>(taken));
    progress_->setValue(0);
    progress_->show();
    SetStatus(QStringLiteral("Fotos werden umgewandelt: 0 von %1 …").arg(taken));
    batch_.Start(batchPhotos_);
    UpdateButtons();
}

void MakerWindow::PhotoConverted(int index, const ConvertedPhoto& result) {
    const auto at = static_cast<std::size_t>(index);
    if (index < 0 || at >= batchPlaces_.size() || batchPlaces_[at] == NoStartPlace) {
        return;
    }
    const int place = batchPlaces_[at];
    batchPlaces_[at] = NoStartPlace;
    if (result.problem.isEmpty() && !result.picture.isNull()) {
        edits_.SetPicture(place, result.picture);
        ++batchConverted_;
        if (!result.note.isEmpty()) {
            batchProblems_ << result.note;
            ++batchNotes_;
            SetProblems(batchProblems_);
        }
    } else {
        batchProblems_ << (result.problem.isEmpty()
                               ? QStringLiteral("„%1“ gab kein Bild.")
                                     .arg(QFileInfo(batchPhotos_.at(index)).fileName())
                               : result.problem);
        SetProblems(batchProblems_);
    }
    ShowPlace(place);
    ++batchDone_;
    progress_->setValue(batchDone_);
    SetStatus(QStringLiteral("Fotos werden umgewandelt: %1 von %2 …")
                  .arg(batchDone_)
                  .arg(batchPhotos_.size()));
}

void MakerWindow::BatchFinished() {
    // Places whose photo was dropped (the window is closing) show again
    // what they held.
    std::vector<int> left;
    left.swap(batchPlaces_);
    for (int place : left) {
        if (place != NoStartPlace) {
            ShowPlace(place);
        }
    }
    progress_->hide();
    QString text = QStringLiteral("%1 umgewandelt").arg(Photos(batchConverted_));
    if (batchConverted_ > 0) {
        text += QStringLiteral(" – noch nicht gespeichert");
    }
    if (batchProblems_.size() > batchNotes_) {
        text += QStringLiteral(". Was nicht ging, steht unten");
    } else if (batchNotes_ > 0) {
        text += QStringLiteral(". Hinweise stehen unten");
    }
    SetStatus(text + u'.');
    UpdateButtons();
    emit ConversionFinished();
}

void MakerWindow::RemoveChosenPlace() {
    const int place = ChosenPlace();
    if (place != NoStartPlace) {
        RemovePlace(place);
        Tile(place)->setChecked(false);
    }
}

void MakerWindow::RemovePlace(int place) {
    if (Converting()) {
        return;
    }
    edits_.Remove(place);
    ShowPlace(place);
    SetStatus(
        edits_.Change(place) == PlaceChange::Removed
            ? QStringLiteral("„%1“ zeigt wieder das Bild des Spiels – noch nicht "
                             "gespeichert.")
                  .arg(PlaceCaption(place))
            : QStringLiteral("„%1“ zeigt wieder das Bild des Spiels.").arg(PlaceCaption(place)));
    UpdateButtons();
}

bool MakerWindow::Save() {
    if (Converting()) {
        return false;
    }
    const QStringList problems = edits_.Save();
    for (int place = 0; place < PlaceCount; ++place) {
        ShowPlace(place);
    }
    SetProblems(problems);
    if (problems.isEmpty()) {
        SetStatus(
            QStringLiteral("Gespeichert in %1.").arg(QDir::toNativeSeparators(edits_.OwnFolder())));
    } else {
        SetStatus(QStringLiteral("Nicht alles ließ sich speichern, siehe unten."));
    }
    UpdateButtons();
    return problems.isEmpty();
}

void MakerWindow::Play() {
    if (Converting()) {
        return;
    }
    const bool saving = edits_.HasChanges();
    if (saving && !Save()) {
        return;
    }
    const QString problem = StartGame();
    if (!problem.isEmpty()) {
        SetProblems({problem});
        return;
    }
    SetStatus(saving ? StatusText() + QStringLiteral(" Tandolo startet.")
                     : QStringLiteral("Tandolo startet."));
}

void MakerWindow::closeEvent(QCloseEvent* event) {
    const bool converting = Converting();
    if (converting || edits_.HasChanges()) {
        QMessageBox question(QMessageBox::Question, windowTitle(),
                             converting ? QStringLiteral("Es werden noch Fotos umgewandelt. "
                                                         "Ohne Speichern schließen?")
                                        : QStringLiteral("Die neuen Bilder sind noch nicht "
                                                         "gespeichert."),
                             QMessageBox::NoButton, this);
        QPushButton* save = nullptr;
        if (!converting) {
            save = question.addButton(QStringLiteral("Speichern"), QMessageBox::AcceptRole);
        }
        QPushButton* discard = question.addButton(QStringLiteral("Ohne Speichern schließen"),
                                                  QMessageBox::DestructiveRole);
        QPushButton* cancel =
            question.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        question.setDefaultButton(save != nullptr ? save : cancel);
        question.setEscapeButton(cancel);
        question.exec();
        const bool saved = save != nullptr && question.clickedButton() == save && Save();
        if (!saved && question.clickedButton() != discard) {
            event->ignore();
            return;
        }
    }
    batch_.Cancel();
    event->accept();
}

void MakerWindow::SetStatus(const QString& text) {
    status_->setText(text);
}

void MakerWindow::SetProblems(const QStringList& problems) {
    problems_->setPlainText(problems.join(u'\n'));
    problems_->setVisible(!problems.isEmpty());
}

bool MakerWindow::Removable(int place) const {
    return place != NoStartPlace &&
           (edits_.Change(place) == PlaceChange::NewPicture ||
            (edits_.Change(place) == PlaceChange::None && edits_.HasOwnPicture(place)));
}

void MakerWindow::UpdateButtons() {
    const bool idle = !Converting();
    choose_->setEnabled(idle);
    remove_->setEnabled(idle && Removable(ChosenPlace()));
    save_->setEnabled(idle && edits_.HasChanges());
    play_->setEnabled(idle);
}

} // namespace tandolo
