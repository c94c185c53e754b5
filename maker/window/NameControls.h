#pragma once

#include "maker/microphone/Microphone.h"
#include "maker/names/MemoImport.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tandolo {

class NameVoice;

// Whether there is a microphone to record from (CheckMicrophone).
using MicrophoneCheck = std::function<MicrophoneProblem()>;
// Records one word until it ends or control.stop is set (RecordWord).
using WordRecorder = std::function<MicrophoneRecording(RecordingControl& control)>;

// The memo files the window takes as names, for the file dialog and drops.
QStringList MemoNamePatterns();
bool IsMemoName(const QString& path);

// The row of the maker's window that gives the chosen place its spoken name:
// recorded from the microphone with a level meter, or taken from a voice
// memo, listened to and removed. Recording and reading run off the window's
// thread; a finished name goes to the window through its hooks.
class NameControls final : public QWidget {
    Q_OBJECT

public:
    struct Window {
        // The place's name as it will be saved (empty for none).
        std::function<const std::vector<std::int16_t>&(int place)> name;
        // A levelled name for the place.
        std::function<void(int place, std::vector<std::int16_t> samples)> named;
        // Why there is no name, in German.
        std::function<void(const QString& problem)> refused;
        // Recording or reading started or ended.
        std::function<void()> busyChanged;
    };

    explicit NameControls(Window hooks, QWidget* parent = nullptr);
    ~NameControls() override;

    // Asks whether there is a microphone off the window's thread, once; the
    // record button waits for the answer. The recorder is the one used from
    // then on.
    void CheckSound(MicrophoneCheck check = CheckMicrophone, WordRecorder record = {});

    // The controls work on the place (NoStartPlace: none chosen); they change
    // nothing where changing is false.
    void ShowPlace(int place, bool changing);

    // Starts recording for the place; a second call stops it.
    void ToggleRecording();
    // Reads the memo off the window's thread and gives it to the place.
    void ImportMemoFor(const QString& memo, int place);
    // Asks for a memo with the desktop's file dialog.
    void ChooseMemo();
    // Says the chosen place's name through the sound server.
    void Listen();

    bool Recording() const { return recordingPlace_ >= 0; }
    bool Importing() const { return importPlace_ >= 0; }
    bool Busy() const { return Recording() || Importing(); }
    // The microphone's answer is known and there is one.
    bool CanRecord() const;

    QPushButton* RecordButton() const { return record_; }
    QProgressBar* Meter() const { return meter_; }
    QPushButton* ListenButton() const { return listen_; }
    QPushButton* MemoButton() const { return memo_; }
    QPushButton* RemoveButton() const { return remove_; }

private:
    struct Recorded {
        MicrophoneProblem problem = MicrophoneProblem::None;
        LevelledName name;
    };

    void StartRecording(int place);
    void StopRecording();
    void RecordingFinished();
    void MemoRead();
    void ShowLevel();
    void Pressed();
    void Released();
    void Update();

    Window window_;
    WordRecorder recorder_;
    QLabel* caption_ = nullptr;
    QPushButton* record_ = nullptr;
    QProgressBar* meter_ = nullptr;
    QPushButton* listen_ = nullptr;
    QPushButton* memo_ = nullptr;
    QPushButton* remove_ = nullptr;

    int place_ = -1;
    bool changing_ = false;
    bool checked_ = false;
    MicrophoneProblem microphone_ = MicrophoneProblem::None;
    QFutureWatcher<MicrophoneProblem> check_;

    int recordingPlace_ = -1;
    // A thread of the recording's own: it starts when the button is pressed,
    // however busy the shared pool is with photos or cards.
    QThreadPool recordingThread_;
    std::shared_ptr<RecordingControl> control_;
    QFutureWatcher<Recorded> recording_;
    QTimer levelTimer_;
    QElapsedTimer pressed_;
    bool pressStarted_ = false;

    int importPlace_ = -1;
    QString importMemo_;
    QFutureWatcher<ImportedName> import_;

    std::unique_ptr<NameVoice> voice_;
};

} // namespace tandolo
