/*
 * The maker's main window: a grid of place tiles, a row of buttons, the name panel, a progress
 * bar, a status line and a problems list, all inside a scroll area. User actions (choosing or
 * dropping photos, cropping, removing, naming, undo and redo, saving, playing, printing cards) go
 * to the PlaceEdits in edits_. PhotoIntake, CropSession and CardPrinting do the slow work in the
 * background and report back through signals. After each change the window calls ShowPlace for the
 * places touched, CheckFairness for look-alike warnings, and UpdateButtons, which blocks editing
 * while converting, cropping or printing, or when the lock leaves the folder read-only.
 */
#include "maker/window/MakerWindow.h"

#include "maker/cards/CardSheet.h"
#include "maker/photos/PhotoFolder.h"
#include "maker/picker/PhotoFolderSetting.h"
#include "maker/picker/PhotoPicker.h"
#include "maker/window/CloseQuestion.h"
#include "maker/window/CropSession.h"
#include "maker/window/PhotoDrops.h"
#include "maker/window/WindowFit.h"
#include "maker/wording/Messages.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace tandolo {

namespace {

// Place p sits at row p / 9 and column p % 9; place 20, for example, is at row 2, column 2.
constexpr int TileColumns = 9;
// The problems list is at most this many lines high; longer lists scroll.
constexpr int MaxProblemLines = 4;

// "„a“", "„a“ und „b“", "„a“, „b“ und „c“".
QString Captions(const std::vector<int>& places) {
    QStringList quoted;
    for (int place : places) {
        quoted << QStringLiteral("„%1“").arg(PlaceCaption(place));
    }
    // An empty list yields an empty string rather than calling takeLast on nothing.
    const QString last = quoted.isEmpty() ? QString() : quoted.takeLast();
    return quoted.isEmpty() ? last
                            : quoted.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

// A scroll area that asks for the whole size of what it shows: that gets
// it wherever the screen has room, and is scrolled rather than squeezed or
// cut off where it has not (a small screen, a tiling window manager).
class WholeScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // The shown widget's hint plus the frame on both sides. A widget with height-for-width may
    // need more height at its hinted width than its plain hint says, so the larger of the two is
    // taken.
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        QSize size = widget()->sizeHint();
        if (widget()->hasHeightForWidth()) {
            size.setHeight(std::max(size.height(), widget()->heightForWidth(size.width())));
        }
        return size + QSize(frame, frame);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // What it shows wants another size: so does the area, and the window
        // may grow for it.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        // The base filter still runs, so the scroll area keeps its own handling of the widget's
        // events.
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

// intake_ is built from edits_ and board_ and takes the converter by move, so the window keeps no
// copy of it.
MakerWindow::MakerWindow(const QString& ownFolder, const QString& shippedFolder,
                         PhotoConverter convert, GameStarter startGame, QWidget* parent)
    : QWidget(parent), lock_(ownFolder), shippedFolder_(shippedFolder),
      edits_(ownFolder, shippedFolder), intake_(edits_, board_, std::move(convert)),
      startGame_(std::move(startGame)) {
    setWindowTitle(QStringLiteral("Tandolo – eigene Bilder"));
    // Created before the controls, whose tile handlers reach it through Cropping() and CropPlace.
    cropping_ = new CropSession(this);
    CreateControls();
    // The drop handler gets four callbacks: whether drops are taken now, which place lies under a
    // point, marking the target, and handling the drop. A drop that lands on no tile goes to the
    // chosen place, or to the free places when none is chosen.
    new PhotoDrops(this, {[this] { return !Converting() && !Cropping() && !ReadOnly(); },
                          [this](QPoint at) { return PlaceAt(at); },
                          [this](int place) { MarkDropTarget(place); },
                          [this](const QStringList& files, int place, const QStringList& problems) {
                              Dropped(files, place == NoStartPlace ? ChosenPlace() : place,
                                      problems);
                          }});
    connect(&intake_, &PhotoIntake::ProblemsChanged, this,
            [this] { SetProblems(intake_.Problems()); });
    connect(&intake_, &PhotoIntake::PhotoTaken, this, &MakerWindow::PhotoTaken);
    connect(&intake_, &PhotoIntake::Progress, this, &MakerWindow::ConversionProgress);
    connect(&intake_, &PhotoIntake::Finished, this, &MakerWindow::BatchFinished);
    connect(cropping_, &CropSession::ReadFailed, this, &MakerWindow::CropPhotoUnread);
    // The status saved in CropPlace comes back once the photo is read, replacing the "being read"
    // text.
    connect(cropping_, &CropSession::Opened, this, [this](int place, const QImage& picture) {
        SetStatus(statusBeforeCrop_);
        Tile(place)->SetPicture(picture);
        UpdateButtons();
    });
    // The place shows the picture as it is being cut.
    connect(cropping_, &CropSession::PictureChanged, this,
            [this](int place, const QImage& picture) { Tile(place)->SetPicture(picture); });
    connect(cropping_, &CropSession::Finished, this, &MakerWindow::CropFinished);
    // Every tile is filled before CheckFairness, which needs the whole board.
    for (int place = 0; place < PlaceCount; ++place) {
        ShowPlace(place);
    }
    CheckFairness();
    // The lock's problem wins over the look-alike warning on the status line.
    if (ReadOnly()) {
        SetStatus(lock_.Problem());
    } else if (!lookAlikes_.isEmpty()) {
        SetStatus(UnfairBoardText());
    }
    UpdateButtons();
    // Asked once the window is up, unless a test has given its own answer.
    QTimer::singleShot(0, this, [this] {
        if (!microphoneAsked_) {
            SetMicrophone(CheckMicrophone);
        }
    });
}

void MakerWindow::SetMicrophone(MicrophoneCheck check, WordRecorder record) {
    // Marks the question as asked, so the deferred default in the constructor does not replace
    // this check.
    microphoneAsked_ = true;
    names_->CheckSound(std::move(check), std::move(record));
}

MakerWindow::~MakerWindow() {
    // The intake reports into this window; stop it before the controls go.
    intake_.Cancel();
}

void MakerWindow::CreateControls() {
    auto* intro = new QLabel(
        QStringLiteral("Fotos wählen oder aus dem Dateimanager hierher ziehen: Sie füllen die "
                       "freien Plätze a bis z, oder die ab dem angeklickten Platz oder dem, auf "
                       "den sie fallen – so auch die Rückseite. Ein Doppelklick auf ein neues "
                       "Bild wählt seinen Ausschnitt."),
        this);
    intro->setWordWrap(true);

    // The grid of places, put into placesArea_ below.
    auto* places = new QWidget;
    auto* grid = new QGridLayout(places);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // The places keep together whatever room the window gives them.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    for (int place = 0; place < PlaceCount; ++place) {
        // tiles_ is filled in place order, one tile for each place from 0 to PlaceCount - 1.
        auto* tile = new PlaceTile(place, places);
        tiles_.push_back(tile);
        grid->addWidget(tile, place / TileColumns, place % TileColumns);
        // Each tile is checkable; checking or unchecking it runs ChoosePlace.
        connect(tile, &PlaceTile::toggled, this,
                [this, place](bool chosen) { ChoosePlace(place, chosen); });
        // A tile's Opened signal, a double-click according to the intro text, starts cropping that
        // place.
        connect(tile, &PlaceTile::Opened, this, [this, place] { CropPlace(place); });
        connect(tile, &PlaceTile::customContextMenuRequested, this, [this, tile](QPoint at) {
            // No menu at all while converting, cropping or read-only, as with the buttons.
            if (Converting() || Cropping() || ReadOnly()) {
                return;
            }
            QMenu menu(this);
            // QMenu shows action tooltips only with this set; it lets a disabled Zuschneiden say
            // why. For a croppable place the tooltip is empty.
            menu.setToolTipsVisible(true);
            QAction* crop = menu.addAction(QStringLiteral("Zuschneiden …"));
            crop->setEnabled(Croppable(tile->Place()));
            crop->setToolTip(NotCroppableText(tile->Place()));
            QAction* remove = menu.addAction(QStringLiteral("Entfernen"));
            remove->setEnabled(Removable(tile->Place()));
            menu.addSeparator();
            QAction* undo = menu.addAction(QStringLiteral("Rückgängig"));
            // The shortcut only shows the keys beside the entry; the keys themselves are handled
            // by the QShortcuts set up below.
            undo->setShortcut(QKeySequence::Undo);
            undo->setEnabled(edits_.CanUndo());
            QAction* redo = menu.addAction(QStringLiteral("Wiederherstellen"));
            redo->setShortcut(QKeySequence::Redo);
            redo->setEnabled(edits_.CanRedo());
            // exec blocks until the menu closes and returns null when it was dismissed, which
            // matches no branch.
            QAction* chosen = menu.exec(tile->mapToGlobal(at));
            if (chosen == crop) {
                CropPlace(tile->Place());
            } else if (chosen == remove) {
                RemovePlace(tile->Place());
            } else if (chosen == undo) {
                Undo();
            } else if (chosen == redo) {
                Redo();
            }
        });
    }
    placesArea_ = new WholeScrollArea;
    placesArea_->setFrameShape(QFrame::NoFrame);
    placesArea_->setWidget(places);
    // The grid keeps a fixed size, so resizable here only lets the area centre it.
    placesArea_->setWidgetResizable(true);
    placesArea_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Scrolled up and down only, where the screen is too low for the places.
    placesArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wide enough for every column plus a vertical scroll bar, so a scroll bar that appears never
    // hides a column.
    placesArea_->setMinimumWidth(places->sizeHint().width() +
                                 placesArea_->verticalScrollBar()->sizeHint().width());
    // The places area takes the window's spare height; with stretch 1 in the layout it gets the
    // room the other rows leave.
    placesArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    // The & marks the Alt key letter of each button.
    choose_ = new QPushButton(QStringLiteral("&Fotos wählen …"));
    crop_ = new QPushButton(QStringLiteral("&Zuschneiden …"));
    remove_ = new QPushButton(QStringLiteral("&Entfernen"));
    undo_ = new QPushButton(QStringLiteral("&Rückgängig"));
    redo_ = new QPushButton(QStringLiteral("&Wiederherstellen"));
    save_ = new QPushButton(QStringLiteral("&Speichern"));
    play_ = new QPushButton(QStringLiteral("S&pielen"));
    cards_ = new QPushButton(QStringLiteral("&Karten drucken …"));
    cards_->setToolTip(QStringLiteral("Die Bilder als Karten zum Ausdrucken und Ausschneiden, "
                                      "jedes zweimal, mit einer Seite Rückseiten: ein PDF in %1")
                           .arg(QDir::toNativeSeparators(edits_.OwnFolder())));
    remove_->setToolTip(QStringLiteral("Ein neues Foto vom angeklickten Platz nehmen, ein "
                                       "gespeichertes eigenes Bild durch das des Spiels "
                                       "ersetzen"));
    save_->setToolTip(QStringLiteral("Die Bilder in den Ordner %1 legen")
                          .arg(QDir::toNativeSeparators(edits_.OwnFolder())));
    undo_->setToolTip(QStringLiteral("Die letzte Änderung zurücknehmen (Strg+Z)"));
    redo_->setToolTip(QStringLiteral("Die zuletzt zurückgenommene Änderung wieder machen "
                                     "(Strg+Umschalt+Z oder Strg+Y)"));
    connect(choose_, &QPushButton::clicked, this, &MakerWindow::ChoosePhotos);
    connect(crop_, &QPushButton::clicked, this, [this] { CropPlace(ChosenPlace()); });
    connect(remove_, &QPushButton::clicked, this, &MakerWindow::RemoveChosenPlace);
    connect(undo_, &QPushButton::clicked, this, &MakerWindow::Undo);
    connect(redo_, &QPushButton::clicked, this, &MakerWindow::Redo);
    connect(save_, &QPushButton::clicked, this, &MakerWindow::Save);
    connect(play_, &QPushButton::clicked, this, &MakerWindow::Play);
    connect(cards_, &QPushButton::clicked, this, &MakerWindow::PrintCards);
    // Parented to the window; its Progress and Finished drive the same progress bar and status
    // line as conversion.
    printing_ = new CardPrinting(this);
    connect(printing_, &CardPrinting::Progress, this, &MakerWindow::CardsProgress);
    connect(printing_, &CardPrinting::Finished, this, &MakerWindow::CardsWritten);
    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    connect(undoKey, &QShortcut::activated, this, &MakerWindow::Undo);
    // Both keys desktops use for it, whichever the platform names.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        auto* redoKey = new QShortcut(keys, this);
        connect(redoKey, &QShortcut::activated, this, &MakerWindow::Redo);
    }
    // The name panel gets four callbacks: reading a place's name samples, taking a new name,
    // reporting a problem, and announcing that it is busy.
    names_ = new NameControls(
        {[this](int place) -> const std::vector<std::int16_t>& { return edits_.Name(place); },
         [this](int place, std::vector<std::int16_t> samples) { Named(place, std::move(samples)); },
         [this](const QString& problem) {
             SetProblems({problem});
             SetStatus(QStringLiteral("Der Name wurde nicht übernommen, siehe unten."));
         },
         [this] { NamesBusy(); }});
    // Removing a name works on the chosen place; RemoveName ignores NoStartPlace through its range
    // check.
    connect(names_->RemoveButton(), &QPushButton::clicked, this,
            [this] { RemoveName(ChosenPlace()); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(choose_);
    buttons->addWidget(crop_);
    buttons->addWidget(remove_);
    buttons->addWidget(undo_);
    buttons->addWidget(redo_);
    buttons->addStretch();
    buttons->addWidget(cards_);
    buttons->addWidget(save_);
    buttons->addWidget(play_);

    progress_ = new QProgressBar;
    // %v von %m shows the value and the maximum, e.g. "3 von 7". Range 0..1 is a placeholder until
    // a batch or a print sets it.
    progress_->setFormat(QStringLiteral("%v von %m"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->hide();
    status_ = new QLabel;
    status_->setWordWrap(true);
    problems_ = new QPlainTextEdit;
    problems_->setReadOnly(true);
    // Shown by SetProblems only when there is at least one line.
    problems_->hide();

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(intro);
    layout->addWidget(placesArea_, 1);
    layout->addLayout(buttons);
    layout->addWidget(names_);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addWidget(problems_);
    // The whole content scrolls inside this outer area, so on a small screen nothing is cut off.
    contentArea_ = new WholeScrollArea(this);
    contentArea_->setFrameShape(QFrame::NoFrame);
    contentArea_->setWidget(content);
    contentArea_->setWidgetResizable(true);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->addWidget(contentArea_);
}

// The status text as shown; CropPlace keeps it so it can be restored later.
QString MakerWindow::StatusText() const {
    return status_->text();
}

QString MakerWindow::ProblemsText() const {
    return problems_->toPlainText();
}

// Picture and name marker are refreshed first in every case. A place waiting for conversion then
// shows Converting whatever its edit state.
void MakerWindow::ShowPlace(int place) {
    PlaceTile* tile = Tile(place);
    tile->SetPicture(edits_.Shown(place));
    tile->SetNamed(edits_.HasName(place));
    if (intake_.Waiting(place)) {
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
        // An unchanged place shows whether it holds a saved own picture or the game's picture.
        tile->SetState(edits_.HasOwnPicture(place) ? TileState::Own : TileState::Shipped);
        break;
    }
}

// Tiles are checkable buttons. Checking one unchecks the rest, so at most one place is chosen at a
// time.
void MakerWindow::ChoosePlace(int place, bool chosen) {
    if (ReadOnly()) {
        // The one message stays: nothing is going to come here.
        Tile(place)->setChecked(false);
        return;
    }
    if (chosen) {
        for (PlaceTile* tile : tiles_) {
            if (tile->Place() != place) {
                tile->setChecked(false);
            }
        }
        QString text =
            QStringLiteral("Die nächsten Fotos kommen ab „%1“.").arg(PlaceCaption(place));
        // The reason a place cannot be cropped is added only when it holds an own picture; for the
        // game's picture that reason would only be noise.
        if (const QString notCroppable = NotCroppableText(place);
            !notCroppable.isEmpty() && edits_.HasOwnPicture(place)) {
            text += u' ' + notCroppable;
        }
        SetStatus(text);
    } else if (ChosenPlace() == NoStartPlace) {
        SetStatus(QStringLiteral("Die nächsten Fotos kommen auf die freien Plätze."));
    }
    UpdateButtons();
}

// The first checked tile, or NoStartPlace when none is checked.
int MakerWindow::ChosenPlace() const {
    for (const PlaceTile* tile : tiles_) {
        if (tile->isChecked()) {
            return tile->Place();
        }
    }
    return NoStartPlace;
}

void MakerWindow::ChoosePhotos() {
    if (Converting() || Cropping() || ReadOnly()) {
        return;
    }
    // With the desktop portal the photos come from a QFileDialog; otherwise the window's own
    // PhotoPicker is used. Both are opened without blocking and delete themselves on close.
    if (UsesDesktopPortal()) {
        auto* dialog = new QFileDialog(this, QStringLiteral("Fotos wählen"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        // The filter's name lists the formats; its patterns, written for any
        // case, would only confuse.
        dialog->setOption(QFileDialog::HideNameFilterDetails);
        dialog->setNameFilters(PhotoDialogFilters());
        dialog->setDirectory(PhotoFolderToStartIn());
        connect(dialog, &QFileDialog::filesSelected, this,
                [this, dialog](const QStringList& photos) {
                    // The folder is remembered only when photos were actually chosen, so the next
                    // dialog starts there.
                    RememberPhotoFolder(dialog->directory().absolutePath());
                    AddPhotos(photos);
                });
        dialog->open();
        return;
    }
    auto* picker = new PhotoPicker(this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, this,
            [this, picker] { AddPhotos(picker->SelectedPhotos()); });
    // At least 900×640, or larger if the picker wants more, fitted to the screen.
    FitToScreenFramed(*picker, QSize(900, 640).expandedTo(WantedSize(*picker)));
    picker->open();
}

void MakerWindow::AddPhotos(const QStringList& photos) {
    AddPhotos(photos, ChosenPlace());
}

void MakerWindow::AddPhotos(const QStringList& photos, int startPlace, QStringList problems) {
    if (Converting() || Cropping() || ReadOnly()) {
        return;
    }
    // all is what PhotosOfChoice yields for the choice; when nothing is left to convert, only the
    // problems are shown.
    const QStringList all = PhotosOfChoice(photos, problems);
    if (all.isEmpty()) {
        SetProblems(problems);
        return;
    }
    // The places to fill, from startPlace onward or among the free places, taking
    // edits_.Occupied() into account; there may be fewer places than photos.
    const std::vector<int> places =
        PlacesForPhotos(static_cast<std::size_t>(all.size()), startPlace, edits_.Occupied());
    // Any non-empty choice releases the chosen place, whether or not places were found.
    for (PlaceTile* tile : tiles_) {
        tile->setChecked(false);
    }
    SetProblems(problems);
    if (places.empty()) {
        SetStatus(QStringLiteral("Alle Plätze haben schon eigene Bilder. Klicken Sie den Platz "
                                 "an, ab dem die Fotos kommen sollen."));
        return;
    }
    // The whole batch is one step to take back.
    edits_.BeginStep();
    // BeginStep comes before Start, so every picture the intake places ends up in one undo step.
    intake_.Start(all, places, problems);
    for (int place : places) {
        ShowPlace(place);
    }
    // The bar counts places, not photos, since photos beyond the last place are not converted.
    progress_->setRange(0, static_cast<int>(places.size()));
    progress_->setValue(0);
    progress_->show();
    SetStatus(QStringLiteral("Fotos werden umgewandelt: 0 von %1 …").arg(places.size()));
    UpdateButtons();
}

// index points into intake_.Results(), and the entry names the place that just got its picture.
void MakerWindow::PhotoTaken(int index) {
    ShowPlace(intake_.Results().at(static_cast<std::size_t>(index)).place);
}

void MakerWindow::ConversionProgress(int done, int total) {
    progress_->setValue(done);
    SetStatus(QStringLiteral("Fotos werden umgewandelt: %1 von %2 …").arg(done).arg(total));
}

// Ends a conversion batch: reshows the open places, checks fairness and builds the closing status
// from the intake's counts.
void MakerWindow::BatchFinished() {
    // Places left open (too few photos, or the window is closing) show
    // again what they held.
    for (int place : intake_.OpenPlaces()) {
        ShowPlace(place);
    }
    progress_->hide();
    CheckFairness();
    const int converted = intake_.TakenCount();
    const int notes = intake_.NoteCount();
    QString text = QStringLiteral("%1 umgewandelt").arg(PhotoCount(converted));
    if (converted > 0) {
        text += QStringLiteral(" – noch nicht gespeichert");
    }
    // Problems() includes the notes, so more problems than notes means something failed; 3
    // problems with 1 note, for example, gives "Was nicht ging".
    if (intake_.Problems().size() > notes) {
        text += QStringLiteral(". Was nicht ging, steht unten");
    } else if (notes > 0) {
        text += QStringLiteral(". Hinweise stehen unten");
    }
    if (const int leftOver = intake_.LeftOver(); leftOver > 0) {
        // After the real problems, in one line.
        SetProblems(intake_.Problems() + QStringList{LeftOverText(leftOver)});
    }
    SetStatus(text + u'.');
    UpdateButtons();
    // Emitted last, after the status and buttons are up to date.
    emit ConversionFinished();
}

// Cropping through the button with nothing chosen passes NoStartPlace; that returns silently,
// while any other reason appears on the status line.
void MakerWindow::CropPlace(int place) {
    if (Converting() || Cropping() || ReadOnly()) {
        return;
    }
    if (const QString why = NotCroppableText(place); !why.isEmpty()) {
        if (place != NoStartPlace) {
            SetStatus(why);
        }
        return;
    }
    // Every edit is held back until the editor is open and closed again.
    statusBeforeCrop_ = StatusText();
    SetStatus(QStringLiteral("Das Foto für „%1“ wird gelesen …").arg(PlaceCaption(place)));
    cropping_->Start(place, edits_.Source(place));
    UpdateButtons();
}

void MakerWindow::CropPhotoUnread(int place, const QString& problem) {
    SetProblems({problem});
    // problem is shown below, and the status line names the place.
    SetStatus(QStringLiteral("„%1“ lässt sich nicht neu zuschneiden.").arg(PlaceCaption(place)));
    UpdateButtons();
}

// The tile is reshown even when nothing changed, because PictureChanged has been drawing previews
// on it.
void MakerWindow::CropFinished(int place, bool changed, const QImage& picture,
                               const PhotoCrop& crop) {
    if (changed) {
        // TakeCrop records the new picture and crop; a non-empty return is the reason it did not.
        if (const QString problem = intake_.TakeCrop(place, picture, crop); !problem.isEmpty()) {
            SetProblems({problem});
            SetStatus(QStringLiteral("Der Ausschnitt für „%1“ wurde nicht übernommen.")
                          .arg(PlaceCaption(place)));
        } else {
            SetStatus(QStringLiteral("„%1“ hat einen neuen Ausschnitt – noch nicht gespeichert.")
                          .arg(PlaceCaption(place)));
        }
    }
    ShowPlace(place);
    CheckFairness();
    UpdateButtons();
}

// The tile is unchecked after the removal, so the next photos go to the free places.
void MakerWindow::RemoveChosenPlace() {
    const int place = ChosenPlace();
    if (place != NoStartPlace) {
        RemovePlace(place);
        Tile(place)->setChecked(false);
    }
}

// Remove drops a new picture or marks a saved own picture removed. The status follows the state
// that results: marked removed shows the game's image until saved; still own means a new picture
// gave way to the saved one.
void MakerWindow::RemovePlace(int place) {
    if (Converting() || Cropping() || ReadOnly() || !Removable(place)) {
        return;
    }
    edits_.BeginStep();
    edits_.Remove(place);
    ShowPlace(place);
    CheckFairness();
    const QString caption = PlaceCaption(place);
    if (edits_.Change(place) == PlaceChange::Removed) {
        SetStatus(QStringLiteral("„%1“ zeigt wieder das Bild des Spiels – noch nicht gespeichert.")
                      .arg(caption));
    } else if (edits_.HasOwnPicture(place)) {
        SetStatus(QStringLiteral("„%1“ zeigt wieder das gespeicherte eigene Bild.").arg(caption));
    } else {
        SetStatus(QStringLiteral("„%1“ zeigt wieder das Bild des Spiels.").arg(caption));
    }
    UpdateButtons();
}

// Splits the drop into voice memos (IsMemoName) and photos; only the first memo becomes a name.
void MakerWindow::Dropped(const QStringList& files, int place, const QStringList& problems) {
    QStringList photos;
    QStringList memos;
    for (const QString& file : files) {
        (IsMemoName(file) ? memos : photos) << file;
    }
    if (!memos.isEmpty()) {
        TakeMemo(memos.front(), place);
        if (memos.size() > 1) {
            SetProblems({QStringLiteral("Ein Platz hat einen Namen: Nur „%1“ wird genommen.")
                             .arg(QFileInfo(memos.front()).fileName())});
        }
    }
    // Photos, or a drop with neither photos nor memos, go to AddPhotos, which shows the drop's
    // problems. A drop of memos alone adds its problems to those already shown.
    if (!photos.isEmpty() || memos.isEmpty()) {
        AddPhotos(photos, place, problems);
    } else if (!problems.isEmpty()) {
        SetProblems(shownProblems_ + problems);
    }
}

// Takes one memo at a time, and only onto places FirstMotifPlace to PlaceCount - 1, the places
// that have names.
void MakerWindow::TakeMemo(const QString& memo, int place) {
    if (ReadOnly()) {
        return;
    }
    if (names_->Busy()) {
        SetStatus(QStringLiteral("Erst wenn der Name fertig ist, kommt die nächste "
                                 "Sprachnachricht."));
        return;
    }
    if (place < FirstMotifPlace || place >= PlaceCount) {
        SetProblems({QStringLiteral("„%1“ ist eine Sprachnachricht: Sie wird der Name des Platzes, "
                                    "auf den sie fällt, und nur die Plätze a bis z haben Namen.")
                         .arg(QFileInfo(memo).fileName())});
        return;
    }
    // Earlier problems are cleared before the import starts; the import's own problem arrives
    // through the name panel's callback.
    SetProblems({});
    names_->ImportMemoFor(memo, place);
}

// Each accepted name is its own undo step.
void MakerWindow::Named(int place, std::vector<std::int16_t> samples) {
    if (ReadOnly()) {
        return;
    }
    edits_.BeginStep();
    edits_.SetName(place, std::move(samples));
    ShowPlace(place);
    SetProblems({});
    SetStatus(
        QStringLiteral("„%1“ hat einen Namen – noch nicht gespeichert.").arg(PlaceCaption(place)));
    UpdateButtons();
}

void MakerWindow::RemoveName(int place) {
    // Nothing to do while read-only or busy, outside the named places, or when the place has
    // neither a name nor a pending name change.
    if (ReadOnly() || names_->Busy() || place < FirstMotifPlace || place >= PlaceCount ||
        (!edits_.HasName(place) && edits_.NameChangeOf(place) == NameChange::None)) {
        return;
    }
    edits_.BeginStep();
    edits_.RemoveName(place);
    ShowPlace(place);
    SetStatus(QStringLiteral("„%1“ hat keinen Namen mehr – noch nicht gespeichert.")
                  .arg(PlaceCaption(place)));
    UpdateButtons();
}

// The status follows what the name panel is doing: recording asks for the name, importing says the
// memo is being read.
void MakerWindow::NamesBusy() {
    if (names_->Recording()) {
        SetStatus(QStringLiteral("Bitte jetzt den Namen sagen …"));
    } else if (names_->Importing()) {
        SetStatus(QStringLiteral("Die Sprachnachricht wird gelesen …"));
    }
    UpdateButtons();
}

void MakerWindow::Undo() {
    if (Converting() || Cropping() || ReadOnly()) {
        return;
    }
    // Undo returns the places it changed, and an empty list leaves the window as it was.
    ShowTakenBack(edits_.Undo(), QStringLiteral("Zurückgenommen"));
}

void MakerWindow::Redo() {
    if (Converting() || Cropping() || ReadOnly()) {
        return;
    }
    ShowTakenBack(edits_.Redo(), QStringLiteral("Wiederhergestellt"));
}

// For places [0, 3] and "Zurückgenommen", the status reads "Zurückgenommen: die Änderungen an „…“
// und „…“." with the two places' captions.
void MakerWindow::ShowTakenBack(const std::vector<int>& places, const QString& what) {
    if (places.empty()) {
        return;
    }
    for (int place : places) {
        ShowPlace(place);
    }
    CheckFairness();
    SetStatus(QStringLiteral("%1: %2 an %3.")
                  .arg(what,
                       places.size() == 1 ? QStringLiteral("die Änderung")
                                          : QStringLiteral("die Änderungen"),
                       Captions(places)));
    UpdateButtons();
}

bool MakerWindow::Save() {
    if (Converting() || Cropping() || ReadOnly()) {
        return false;
    }
    // Save returns its problems; every tile is reshown because saving changes the places' states.
    const QStringList problems = edits_.Save();
    for (int place = 0; place < PlaceCount; ++place) {
        ShowPlace(place);
    }
    SetProblems(problems);
    CheckFairness();
    if (problems.isEmpty()) {
        const QString saved =
            QStringLiteral("Gespeichert in %1.").arg(QDir::toNativeSeparators(edits_.OwnFolder()));
        // A saved board whose places look alike still gets the warning after the folder.
        SetStatus(lookAlikes_.isEmpty() ? saved : saved + u' ' + UnfairBoardText());
    } else {
        SetStatus(QStringLiteral("Nicht alles ließ sich speichern, siehe unten."));
    }
    UpdateButtons();
    // True only when everything was saved; Play and PrintCards stop on false.
    return problems.isEmpty();
}

void MakerWindow::Play() {
    if (Converting()) {
        return;
    }
    // gameRuns_ is optional; when it is unset the game counts as not running.
    if (gameRuns_ && gameRuns_()) {
        SetStatus(QStringLiteral("Tandolo läuft schon; sein Fenster ist offen."));
        return;
    }
    // Saving happens only when there are changes, and a failed save keeps the game from starting.
    const bool saving = edits_.HasChanges();
    if (saving && !Save()) {
        return;
    }
    if (!startGame_) {
        return;
    }
    const QString problem = startGame_();
    if (!problem.isEmpty()) {
        SetProblems({problem});
        return;
    }
    // After saving, the saved message stays and the start notice is added to it.
    SetStatus(saving ? StatusText() + QStringLiteral(" Tandolo startet.")
                     : QStringLiteral("Tandolo startet."));
}

bool MakerWindow::PrintingCards() const {
    return printing_->Running();
}

// A fixed file name inside the own folder.
QString MakerWindow::CardsPdfPath() const {
    return QDir(edits_.OwnFolder()).filePath(QStringLiteral("Tandolo-Karten.pdf"));
}

// Prints the cards of what is saved. A read-only window skips saving and prints what the folder
// already holds.
void MakerWindow::PrintCards() {
    if (Converting() || Cropping() || PrintingCards() || edits_.OwnFolder().isEmpty()) {
        return;
    }
    // The cards show what the game shows: the changes saved first, as
    // for playing.
    if (edits_.HasChanges() && !ReadOnly() && !Save()) {
        return;
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(edits_.OwnFolder())) {
        SetProblems({CardsNotSavedText(CardsPdfPath(),
                                       QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.")
                                           .arg(QDir::toNativeSeparators(edits_.OwnFolder())))});
        return;
    }
    SetProblems({});
    printing_->Start(CardsPdfPath(), edits_.OwnFolder(), shippedFolder_, DesktopPaper());
    // PlaceCount matches the range CardPrinting sets before the writer's first report.
    progress_->setRange(0, PlaceCount);
    progress_->setValue(0);
    progress_->show();
    SetStatus(QStringLiteral("Karten werden gemacht: 0 von %1 Bildern …").arg(PlaceCount));
    UpdateButtons();
}

void MakerWindow::CardsProgress(int done, int total) {
    progress_->setRange(0, total);
    progress_->setValue(done);
    SetStatus(QStringLiteral("Karten werden gemacht: %1 von %2 Bildern …").arg(done).arg(total));
}

// CardsPrinted is emitted on both paths, failure and success.
void MakerWindow::CardsWritten(const CardsOutcome& outcome) {
    progress_->hide();
    UpdateButtons();
    if (!outcome.problem.isEmpty()) {
        SetProblems({outcome.problem});
        SetStatus(QStringLiteral("Die Karten ließen sich nicht speichern, siehe unten."));
        emit CardsPrinted();
        return;
    }
    QStringList notes;
    for (const auto& [place, problem] : outcome.fromPicture) {
        notes.append(CardsFromPictureText(place, problem));
    }
    SetProblems(notes);
    QString text = CardsSavedText(CardsPdfPath(), outcome.pages);
    // openPdf_ takes the place of the desktop's default opener when it is set.
    const PdfOpener open = openPdf_ ? openPdf_ : [](const QString& pdf) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(pdf));
    };
    text += open(CardsPdfPath())
                ? QStringLiteral(" Es öffnet sich zum Drucken.")
                : QStringLiteral(" Kein Programm öffnete es; bitte von dort aus drucken.");
    if (!notes.isEmpty()) {
        text += QStringLiteral(" Hinweise stehen unten.");
    }
    SetStatus(text);
    emit CardsPrinted();
}

// An open crop editor is rejected first; its finished handler clears the session, so the check
// below no longer sees an open crop.
void MakerWindow::closeEvent(QCloseEvent* event) {
    if (CropEditor* editor = cropping_->Editor()) {
        editor->reject();
    }
    if (const bool converting = Converting(); converting || edits_.HasChanges()) {
        const CloseAnswer answer = AskBeforeClosing(this, converting, edits_);
        // A failed save counts as not saved and keeps the window open; only Discard closes without
        // saving.
        const bool saved = answer == CloseAnswer::Save && Save();
        if (!saved && answer != CloseAnswer::Discard) {
            event->ignore();
            return;
        }
    }
    // Conversion is cancelled only once closing is settled.
    intake_.Cancel();
    event->accept();
}

void MakerWindow::SetStatus(const QString& text) {
    status_->setText(text);
}

// shownProblems_ keeps the caller's list, and the look-alike warnings are always added after it,
// so CheckFairness can redraw both.
void MakerWindow::SetProblems(const QStringList& problems) {
    shownProblems_ = problems;
    const QStringList all = shownProblems_ + lookAlikes_;
    problems_->setPlainText(all.join(u'\n'));
    problems_->setVisible(!all.isEmpty());
    // As high as its lines, up to a few; more are scrolled, so the places
    // keep their room on a small screen.
    const auto lines = std::clamp(static_cast<int>(all.size()), 1, MaxProblemLines);
    problems_->setFixedHeight(
        lines * problems_->fontMetrics().lineSpacing() +
        2 * (problems_->frameWidth() + static_cast<int>(problems_->document()->documentMargin())));
}

// Only after the first fit, while visible and neither maximized nor full-screen. Only the height
// grows; the width stays as the user left it.
bool MakerWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A longer message or the list of problems takes room from the places;
    // the window grows for it where the screen has room.
    if (event->type() == QEvent::LayoutRequest && fitted_ && isVisible() &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QSize wanted = WantedSize(*this);
        if (wanted.height() > height()) {
            FitToScreen(*this, QSize(width(), wanted.height()));
        }
    }
    return handled;
}

// The window is fitted to the screen once, on its first show; later shows keep the size the user
// gave it.
void MakerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!fitted_) {
        fitted_ = true;
        FitToScreenFramed(*this, WantedSize(*this));
    }
}

// childAt gives the deepest widget under the point, so its parents are walked up until a PlaceTile
// is found; a point on a tile's inner widget still counts.
int MakerWindow::PlaceAt(QPoint at) const {
    for (const QWidget* widget = childAt(at); widget != nullptr; widget = widget->parentWidget()) {
        if (const auto* tile = qobject_cast<const PlaceTile*>(widget)) {
            return tile->Place();
        }
    }
    return NoStartPlace;
}

// NoStartPlace matches no tile, so it clears every mark.
void MakerWindow::MarkDropTarget(int place) {
    for (PlaceTile* tile : tiles_) {
        tile->SetDropTarget(tile->Place() == place);
    }
}

QString MakerWindow::NotCroppableText(int place) const {
    return CropSession::NotCroppableText(edits_, place);
}

void MakerWindow::keyPressEvent(QKeyEvent* event) {
    // The chosen place is let go, so photos go to the free places again.
    if (event->key() == Qt::Key_Escape && ChosenPlace() != NoStartPlace) {
        Tile(ChosenPlace())->setChecked(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// SetBoard refreshes board_ from edits_. Each look-alike pair marks both tiles with the other's
// name; a place in several pairs keeps the mark of the last one.
void MakerWindow::CheckFairness() {
    SetBoard(board_, edits_);
    std::vector<QString> marks(PlaceCount);
    lookAlikes_.clear();
    for (const LookAlikePair& pair : board_.LookAlikes()) {
        marks[static_cast<std::size_t>(pair.place)] = PlaceName(pair.otherPlace);
        marks[static_cast<std::size_t>(pair.otherPlace)] = PlaceName(pair.place);
        lookAlikes_ << PlacesLookAlikeText(pair.place, pair.otherPlace);
    }
    for (int place = 0; place < PlaceCount; ++place) {
        Tile(place)->SetLookAlike(marks[static_cast<std::size_t>(place)]);
    }
    // Redraws the problems list with the new look-alike lines, keeping the problems already shown.
    SetProblems(shownProblems_);
}

// Removable are a new picture and a saved own picture not yet marked removed; NoStartPlace never
// is.
bool MakerWindow::Removable(int place) const {
    return place != NoStartPlace &&
           (edits_.Change(place) == PlaceChange::NewPicture ||
            (edits_.Change(place) == PlaceChange::None && edits_.HasOwnPicture(place)));
}

void MakerWindow::UpdateButtons() {
    // idle allows starting the game and printing; changing also needs a writable folder and allows
    // every edit.
    const bool idle = !Converting() && !Cropping() && !PrintingCards();
    const bool changing = idle && !ReadOnly();
    choose_->setEnabled(changing);
    crop_->setEnabled(changing && Croppable(ChosenPlace()));
    crop_->setToolTip(
        changing && !Croppable(ChosenPlace())
            ? NotCroppableText(ChosenPlace())
            : QStringLiteral("Den Ausschnitt des Fotos auf dem angeklickten Platz wählen "
                             "(auch mit einem Doppelklick auf den Platz)"));
    remove_->setEnabled(changing && Removable(ChosenPlace()));
    undo_->setEnabled(changing && edits_.CanUndo());
    redo_->setEnabled(changing && edits_.CanRedo());
    save_->setEnabled(changing && edits_.HasChanges());
    play_->setEnabled(idle);
    cards_->setEnabled(idle && !edits_.OwnFolder().isEmpty());
    // The name panel follows the chosen place and may edit only when the window can change things.
    names_->ShowPlace(ChosenPlace(), changing);
}

} // namespace tandolo
