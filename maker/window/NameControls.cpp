/*
 * Runs the row of controls for one place's spoken name: caption, record button, level meter,
 * listen, memo chooser and remove. The window calls ShowPlace to set the place and whether changes
 * are allowed, and CheckSound to ask for a microphone; recording stays off until that check has
 * finished. A recording runs on its own one-thread pool and shares a RecordingControl with the
 * window's thread, which reads its level and sets its stop flag. Memo reading runs in the
 * background too. Both report through the window hooks (refused, named, busyChanged), and Update
 * sets every control's state after each change.
 */
#include "maker/window/NameControls.h"

#include "maker/names/NameLevelling.h"
#include "maker/wording/Messages.h"
#include "maker/wording/NameMessages.h"
#include "names/NameFormat.h"
#include "names/NameVoice.h"
#include "picturefiles/PicturePlaces.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace tandolo {

namespace {

// A press held this long is a hold: letting go ends the recording. A
// shorter one is a tap, and a second tap ends it.
constexpr qint64 HoldMilliseconds = 600;
// The meter is read every 40 ms, 25 times a second, while a recording runs.
constexpr int LevelMilliseconds = 40;
// The meter shows this many decibels below full scale; quieter is empty.
constexpr int MeterDecibels = 60;

// Listed in lower case; IsMemoName compares case-insensitively and MemoNamePatterns adds the
// upper-case form.
constexpr const char* MemoSuffixes[] = {"wav", "flac", "ogg", "oga", "opus", "mp3", "m4a"};

// Only places from FirstMotifPlace up to PlaceCount - 1 can take a name; recording, memos and
// listening refuse every other place.
bool MotifPlace(int place) {
    return place >= FirstMotifPlace && place < PlaceCount;
}

} // namespace

// Each suffix gives two patterns, such as "*.wav" and "*.WAV", so the seven suffixes give
// fourteen; a mixed case like "*.Wav" is not among them, though IsMemoName accepts it.
QStringList MemoNamePatterns() {
    QStringList patterns;
    for (const char* suffix : MemoSuffixes) {
        const QString lower = QString::fromLatin1(suffix);
        patterns << QStringLiteral("*.") + lower << QStringLiteral("*.") + lower.toUpper();
    }
    return patterns;
}

// The suffix is lowercased first, so "Memo.MP3" counts; a name without a suffix gives an empty
// suffix and matches none.
bool IsMemoName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return std::any_of(std::begin(MemoSuffixes), std::end(MemoSuffixes),
                       [&suffix](const char* memo) { return suffix == QLatin1String(memo); });
}

NameControls::NameControls(Window hooks, QWidget* parent)
    : QWidget(parent), window_(std::move(hooks)) {
    caption_ = new QLabel;
    record_ = new QPushButton(QStringLiteral("Name &aufnehmen"));
    meter_ = new QProgressBar;
    meter_->setRange(0, MeterDecibels);
    meter_->setValue(0);
    meter_->setTextVisible(false);
    meter_->setFixedWidth(60);
    meter_->setToolTip(QStringLiteral("Wie laut das Mikrofon hört"));
    meter_->setAccessibleName(QStringLiteral("Pegel des Mikrofons"));
    listen_ = new QPushButton(QStringLiteral("An&hören"));
    memo_ = new QPushButton(QStringLiteral("Sprachnachricht wäh&len …"));
    memo_->setToolTip(QStringLiteral("Eine Sprachaufnahme (WAV, FLAC, Ogg, Opus, MP3, M4A) als "
                                     "Namen nehmen; sie lässt sich auch auf den Platz ziehen"));
    remove_ = new QPushButton(QStringLiteral("Namen en&tfernen"));
    remove_->setToolTip(QStringLiteral("Der Platz hat nach dem Speichern keinen Namen mehr"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption_);
    row->addWidget(record_);
    row->addWidget(meter_);
    row->addWidget(listen_);
    row->addWidget(memo_);
    row->addWidget(remove_);
    row->addStretch();

    connect(record_, &QPushButton::pressed, this, &NameControls::Pressed);
    connect(record_, &QPushButton::released, this, &NameControls::Released);
    connect(listen_, &QPushButton::clicked, this, &NameControls::Listen);
    connect(memo_, &QPushButton::clicked, this, &NameControls::ChooseMemo);
    // The check's result arrives on the window's thread; checked_ is set before Update so the
    // record button can turn on.
    connect(&check_, &QFutureWatcherBase::finished, this, [this] {
        checked_ = true;
        microphone_ = check_.result();
        Update();
    });
    connect(&recording_, &QFutureWatcherBase::finished, this, &NameControls::RecordingFinished);
    connect(&import_, &QFutureWatcherBase::finished, this, &NameControls::MemoRead);
    // Recordings get a private pool with one thread rather than the global pool that runs the
    // check and memo imports.
    recordingThread_.setMaxThreadCount(1);
    levelTimer_.setInterval(LevelMilliseconds);
    connect(&levelTimer_, &QTimer::timeout, this, &NameControls::ShowLevel);
    Update();
}

NameControls::~NameControls() {
    // A recording still running ends within a few hundredths of a second, its
    // word dropped; its thread is waited for.
    if (control_ != nullptr) {
        control_->stop.store(true);
    }
}

// Without a recorder, RecordWord is used. checked_ goes back to false, so recording stays off
// until this new check reports.
void NameControls::CheckSound(MicrophoneCheck check, WordRecorder record) {
    recorder_ =
        record ? std::move(record) : [](RecordingControl& control) { return RecordWord(control); };
    checked_ = false;
    check_.setFuture(QtConcurrent::run(std::move(check)));
    Update();
}

bool NameControls::CanRecord() const {
    return checked_ && microphone_ == MicrophoneProblem::None && recorder_;
}

void NameControls::ShowPlace(int place, bool changing) {
    place_ = place;
    changing_ = changing;
    Update();
}

// A press during a recording is the second tap and stops it at once; clearing pressStarted_ keeps
// the following release from acting on it.
void NameControls::Pressed() {
    if (Recording()) {
        pressStarted_ = false;
        StopRecording();
        return;
    }
    pressStarted_ = true;
    pressed_.start();
    StartRecording(place_);
}

// Example: pressed at 0 ms and let go at 300 ms is a tap, and the recording goes on; let go at 800
// ms is a hold, and it stops. A refused start leaves Recording() false, so nothing happens.
void NameControls::Released() {
    // Held while speaking: letting go ends it.
    if (pressStarted_ && Recording() && pressed_.elapsed() >= HoldMilliseconds) {
        StopRecording();
    }
    pressStarted_ = false;
}

void NameControls::ToggleRecording() {
    if (Recording()) {
        StopRecording();
    } else {
        StartRecording(place_);
    }
}

// Does nothing while a recording or memo import runs, while changes are not allowed, for a place
// without a name, or before a microphone was found.
void NameControls::StartRecording(int place) {
    if (Busy() || !changing_ || !MotifPlace(place) || !CanRecord()) {
        return;
    }
    recordingPlace_ = place;
    control_ = std::make_shared<RecordingControl>();
    // The worker holds its own copies of the control and the recorder, so resetting control_ or a
    // later CheckSound does not touch a recording that is already running.
    recording_.setFuture(
        QtConcurrent::run(&recordingThread_, [control = control_, record = recorder_] {
            const MicrophoneRecording recording = record(*control);
            Recorded recorded{recording.problem, {}};
            if (recording.problem == MicrophoneProblem::None) {
                recorded.name = LevelName(recording.samples);
            }
            return recorded;
        }));
    levelTimer_.start();
    Update();
    window_.busyChanged();
}

void NameControls::StopRecording() {
    if (control_ != nullptr) {
        control_->stop.store(true);
    }
}

void NameControls::ShowLevel() {
    if (control_ == nullptr) {
        return;
    }
    // exchange puts the level back to MuteDecibels, so a tick with no new reading shows the meter
    // empty instead of stale.
    const float decibels = control_->decibels.exchange(RecordingControl::MuteDecibels);
    // Example: -12.4 dB rounds to -12 and shows 48 of 60; -75 dB gives -15 and is clamped to 0.
    meter_->setValue(
        std::clamp(static_cast<int>(std::lround(decibels)) + MeterDecibels, 0, MeterDecibels));
}

void NameControls::RecordingFinished() {
    // Taken before it is cleared, so the name goes to the place the recording started for, even if
    // another place has been chosen since.
    const int place = recordingPlace_;
    recordingPlace_ = -1;
    control_.reset();
    levelTimer_.stop();
    meter_->setValue(0);
    Recorded recorded = recording_.result();
    if (recorded.problem != MicrophoneProblem::None) {
        // Gone since it was asked: the button says so from now on.
        if (recorded.problem != MicrophoneProblem::Failed) {
            microphone_ = recorded.problem;
        }
        window_.refused(MicrophoneProblemText(recorded.problem));
    } else if (recorded.name.refusal != NameRefusal::None) {
        window_.refused(NameRefusalText(QString(), recorded.name.refusal, recorded.name.seconds));
    } else {
        window_.named(place, std::move(recorded.name.samples));
    }
    Update();
    window_.busyChanged();
}

void NameControls::ImportMemoFor(const QString& memo, int place) {
    if (Busy() || !changing_ || !MotifPlace(place)) {
        return;
    }
    importPlace_ = place;
    // Kept so a refusal can name the memo that failed.
    importMemo_ = memo;
    import_.setFuture(QtConcurrent::run([memo] { return ImportMemo(memo); }));
    Update();
    window_.busyChanged();
}

void NameControls::MemoRead() {
    // As with recordings, the name goes to the place the import started for.
    const int place = importPlace_;
    importPlace_ = -1;
    ImportedName imported = import_.result();
    if (imported.problem.kind != MemoProblemKind::None) {
        window_.refused(MemoProblemText(importMemo_, imported.problem));
    } else {
        window_.named(place, std::move(imported.name.samples));
    }
    Update();
    window_.busyChanged();
}

void NameControls::ChooseMemo() {
    if (Busy() || !changing_ || !MotifPlace(place_)) {
        return;
    }
    // Opened without blocking and deleted once closed; the place is captured now, so the memo goes
    // to the place chosen when the dialog opened.
    auto* dialog = new QFileDialog(
        this, QStringLiteral("Sprachnachricht für „%1“ wählen").arg(PlaceCaption(place_)));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(
        {QStringLiteral("Sprachnachrichten (%1)").arg(MemoNamePatterns().join(u' ')),
         QStringLiteral("Alle Dateien (*)")});
    // Starts in the user's downloads folder.
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, place = place_](const QString& memo) { ImportMemoFor(memo, place); });
    dialog->open();
}

void NameControls::Listen() {
    if (!MotifPlace(place_)) {
        return;
    }
    // An empty name means nothing to play.
    const std::vector<std::int16_t>& samples = window_.name(place_);
    if (samples.empty()) {
        return;
    }
    if (voice_ == nullptr) {
        // Made on the first listen and kept afterwards.
        voice_ = std::make_unique<NameVoice>([] { return false; });
    }
    voice_->Say(samples, NameSampleRate);
}

void NameControls::Update() {
    const bool motif = MotifPlace(place_);
    // The place being recorded or read for, whichever place is chosen now.
    const int working = Recording() ? recordingPlace_ : Importing() ? importPlace_ : place_;
    if (MotifPlace(working)) {
        caption_->setText(QStringLiteral("Name für „%1“:").arg(PlaceCaption(working)));
    } else if (place_ == 0) {
        caption_->setText(QStringLiteral("Die Rückseite hat keinen Namen:"));
    } else {
        caption_->setText(QStringLiteral("Namen: erst einen Platz anklicken"));
    }
    const bool hasName = motif && !window_.name(place_).empty();
    // Stays on during a recording so it can always stop it, whatever else has changed.
    record_->setEnabled(Recording() || (changing_ && motif && !Importing() && CanRecord()));
    record_->setText(Recording() ? QStringLiteral("Aufnahme &beenden")
                                 : QStringLiteral("Name &aufnehmen"));
    QString why;
    if (!checked_) {
        why = QStringLiteral("Das Mikrofon wird gesucht …");
    } else if (microphone_ != MicrophoneProblem::None) {
        why = MicrophoneProblemText(microphone_);
    }
    record_->setToolTip(
        why.isEmpty() ? QStringLiteral("Antippen und den Namen sagen: Die Aufnahme endet nach dem "
                                       "Wort von selbst, beim zweiten Antippen oder, wenn die "
                                       "Taste gehalten wird, beim Loslassen.")
                      : why);
    record_->setAccessibleDescription(why);
    meter_->setEnabled(Recording());
    // Only a missing sound server stops listening; other microphone problems still let a stored
    // name play.
    const bool silent = checked_ && microphone_ == MicrophoneProblem::NoSoundServer;
    listen_->setEnabled(hasName && !Recording() && !silent);
    listen_->setToolTip(silent ? QStringLiteral("Anhören geht nicht: Kein Tondienst (PulseAudio "
                                                "oder PipeWire) läuft.")
                               : QStringLiteral("Den Namen so hören, wie das Spiel ihn sagt"));
    memo_->setEnabled(changing_ && motif && !Busy());
    remove_->setEnabled(changing_ && hasName && !Busy());
}

} // namespace tandolo
