#pragma once

#include "game/WindowOperations.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tandolo::test {

// A field of the fake window: knows its number and keeps the state the
// window operations give it.
class FakeField final : public Field {
public:
    explicit FakeField(std::int16_t number) : number_(number) {}
    std::int16_t Number() const { return number_; }

    std::string picture;
    std::int16_t visible = True;
    std::int16_t borderStyle = 1;

private:
    std::int16_t number_;
};

// Records every window operation in order as one line of text, e.g.
// "SetFieldPicture 7 Picturea.bmp", and keeps the state they set so tests can
// also look at the outcome. FieldByNumber is not recorded: it changes nothing.
// A test may derive from it to replace the clock.
class FakeWindow : public WindowOperations {
public:
    FakeWindow();

    Field& FieldByNumber(std::int16_t n) override;
    void SetFieldPicture(Field& field, const std::string& fileName) override;
    void SetFieldVisible(Field& field, std::int16_t visible) override;
    void SetFieldBorderStyle(Field& field, std::int16_t style) override;
    void SetLabelCaption(Label label, const std::string& text) override;
    std::uint32_t GetLabelForeColor(Label label) override;
    void SetLabelForeColor(Label label, std::uint32_t code) override;
    std::int16_t GetOptionValue(Option option) override;
    std::int16_t GetCheckValue(CheckBox box) override;
    void SetCheckValue(CheckBox box, std::int16_t value) override;
    void SetTimerInterval(Timer timer, std::int32_t milliseconds) override;
    void SetTimerEnabled(Timer timer, std::int16_t enabled) override;
    void ShowMessageBox(const std::string& text, std::int16_t style,
                        const std::string& title) override;
    void SystemBeep() override;
    // Recorded as "SayName <motif>" only for the motifs in namedMotifs; for
    // the others nothing is said, so nothing changes and nothing is recorded,
    // and the calls stay as they were before there were names.
    bool SayName(std::int16_t motif) override;
    void WaitForName() override;
    float ClockSeconds() override;
    void SleepMilliseconds(std::int32_t milliseconds) override;

    FakeField& FieldAt(std::int16_t n) { return *fields_.at(static_cast<std::size_t>(n)); }
    static std::int16_t NumberOf(const tandolo::Field& field);

    // Calls recorded since the last TakeCalls().
    std::vector<std::string> TakeCalls();
    const std::vector<std::string>& Calls() const { return calls_; }

    // Player's choices, read by a new game.
    void ChooseFieldCount(std::int16_t count) { option2_ = count == 32 ? True : False; }
    void ChooseOpenPlay(bool open) { check1_ = open ? 1 : 0; }

    std::map<Label, std::string> captions;
    std::map<Label, std::uint32_t> foreColors;
    struct TimerState {
        std::int32_t interval = 0;
        std::int16_t enabled = False;
    };
    std::map<Timer, TimerState> timers;
    int beeps = 0;
    // The motifs whose places have a name.
    std::set<std::int16_t> namedMotifs;
    // Every motif whose name was asked for, named or not.
    std::vector<std::int16_t> namesAsked;

    // Clock: each reading advances by clockStep; a sleep advances by its
    // length. Wraps at midnight like the real one. Time runs on in double
    // precision and every reading is narrowed to single precision, as the
    // real clock's are, so sleeps near midnight are not rounded away.
    float clock = 0.0F; // the next reading; a test may set it
    float clockStep = 0.0F;
    bool recordClock = false;
    // Records "SleepMilliseconds <n>" lines.
    bool recordSleep = false;
    int sleptMilliseconds = 0;
    int sleepCalls = 0;
    // All the time the clock has run on, readings and sleeps together.
    double elapsedSeconds = 0.0;
    int clockReadings = 0;
    // Above 0: a clock that runs on past this much time, or is read more
    // often than this, throws std::runtime_error, so a wait that never ends
    // fails instead of hanging. A wait that only spins on a clock standing
    // still reaches the reading limit, even in tests that never set it.
    double elapsedLimitSeconds = 0.0;
    int clockReadingLimit = 10'000'000;

private:
    void Record(std::string line);
    void AdvanceClock(double seconds);

    std::array<std::unique_ptr<FakeField>, 33> fields_;
    std::vector<std::string> calls_;
    std::int16_t option2_ = True;
    std::int16_t check1_ = 0;
    double exactClock_ = 0.0;
};

const char* Name(Label label);
const char* Name(Timer timer);

} // namespace tandolo::test
