/*
 * Implements a test double for the game's window operations: each call is kept as one text line in
 * calls_ and its effect stored in public fields, so tests can check both the order of calls and
 * the outcome. Fields 1 to 32 are created once, and the field operations cast the Field they get
 * back to FakeField, so only fields from this window may be passed. The clock is simulated:
 * readings and sleeps move a double-precision time forward that wraps at 86400 seconds, with
 * limits that throw instead of letting a wait loop hang.
 */
#include "support/FakeWindow.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tandolo::test {

const char* Name(Label label) {
    switch (label) {
    case Label::Label1:
        return "Label1";
    case Label::Label2:
        return "Label2";
    case Label::Label3:
        return "Label3";
    }
    // Reached only for a value outside the three labels.
    return "?";
}

const char* Name(Timer timer) {
    return timer == Timer::Timer1 ? "Timer1" : "Timer2";
}

// Slot 0 of the 33-slot array stays empty, so field numbers index it directly.
FakeWindow::FakeWindow() {
    for (std::int16_t n = 1; n <= 32; ++n) {
        fields_[static_cast<std::size_t>(n)] = std::make_unique<FakeField>(n);
    }
    // Label3 starts with ButtonText; the other labels read 0 from the map until set.
    foreColors[Label::Label3] = ColorCode::ButtonText;
}

std::int16_t FakeWindow::NumberOf(const tandolo::Field& field) {
    return static_cast<const FakeField&>(field).Number();
}

void FakeWindow::Record(std::string line) {
    calls_.push_back(std::move(line));
}

std::vector<std::string> FakeWindow::TakeCalls() {
    std::vector<std::string> taken;
    // Swapping leaves calls_ empty, so the next TakeCalls returns only calls made after this one.
    taken.swap(calls_);
    return taken;
}

Field& FakeWindow::FieldByNumber(std::int16_t n) {
    // Numbers outside 1 to 32 throw rather than reach the empty slot 0 or run past the array.
    if (n < 1 || n > 32) {
        throw std::out_of_range("field number " + std::to_string(n));
    }
    return *fields_[static_cast<std::size_t>(n)];
}

void FakeWindow::SetFieldPicture(tandolo::Field& field, const std::string& fileName) {
    auto& fake = static_cast<FakeField&>(field);
    fake.picture = fileName;
    Record("SetFieldPicture " + std::to_string(fake.Number()) + " " + fileName);
}

void FakeWindow::SetFieldVisible(tandolo::Field& field, std::int16_t visible) {
    auto& fake = static_cast<FakeField&>(field);
    fake.visible = visible;
    Record("SetFieldVisible " + std::to_string(fake.Number()) + " " + std::to_string(visible));
}

void FakeWindow::SetFieldBorderStyle(tandolo::Field& field, std::int16_t style) {
    auto& fake = static_cast<FakeField&>(field);
    fake.borderStyle = style;
    Record("SetFieldBorderStyle " + std::to_string(fake.Number()) + " " + std::to_string(style));
}

void FakeWindow::SetLabelCaption(Label label, const std::string& text) {
    captions[label] = text;
    Record(std::string("SetLabelCaption ") + Name(label) + " " + text);
}

std::uint32_t FakeWindow::GetLabelForeColor(Label label) {
    Record(std::string("GetLabelForeColor ") + Name(label));
    return foreColors[label];
}

void FakeWindow::SetLabelForeColor(Label label, std::uint32_t code) {
    foreColors[label] = code;
    // Example: code 255 is recorded as "0x000000FF"; 16 bytes hold the ten characters and the
    // terminator.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", code);
    Record(std::string("SetLabelForeColor ") + Name(label) + " " + hex);
}

std::int16_t FakeWindow::GetOptionValue(Option option) {
    Record(option == Option::Option2 ? "GetOptionValue Option2" : "GetOptionValue Option1");
    // Option1 mirrors Option2: it reads -1 when Option2 is 0 and 0 otherwise, so the two never
    // read the same.
    return option == Option::Option2 ? option2_ : static_cast<std::int16_t>(option2_ == 0 ? -1 : 0);
}

std::int16_t FakeWindow::GetCheckValue(CheckBox) {
    Record("GetCheckValue Check1");
    return check1_;
}

void FakeWindow::SetCheckValue(CheckBox, std::int16_t value) {
    check1_ = value;
    Record("SetCheckValue Check1 " + std::to_string(value));
}

void FakeWindow::SetTimerInterval(Timer timer, std::int32_t milliseconds) {
    timers[timer].interval = milliseconds;
    Record(std::string("SetTimerInterval ") + Name(timer) + " " + std::to_string(milliseconds));
}

void FakeWindow::SetTimerEnabled(Timer timer, std::int16_t enabled) {
    timers[timer].enabled = enabled;
    Record(std::string("SetTimerEnabled ") + Name(timer) + " " + std::to_string(enabled));
}

void FakeWindow::ShowMessageBox(const std::string& text, std::int16_t style,
                                const std::string& title) {
    Record("ShowMessageBox " + std::to_string(style) + " " + title + " | " + text);
}

void FakeWindow::SystemBeep() {
    ++beeps;
    Record("SystemBeep");
}

bool FakeWindow::SayName(std::int16_t motif) {
    // Every request is kept in namesAsked, but only motifs in namedMotifs are recorded and return
    // true.
    namesAsked.push_back(motif);
    if (namedMotifs.count(motif) == 0) {
        return false;
    }
    Record("SayName " + std::to_string(motif));
    return true;
}

void FakeWindow::WaitForName() {
    Record("WaitForName");
}

void FakeWindow::AdvanceClock(double seconds) {
    // A test that set the clock starts the exact time anew from there.
    if (clock != static_cast<float>(exactClock_)) {
        exactClock_ = static_cast<double>(clock);
    }
    // Example: at 86399.5 seconds, advancing by 1 gives 0.5.
    exactClock_ = std::fmod(exactClock_ + seconds, 86400.0);
    clock = static_cast<float>(exactClock_);
    elapsedSeconds += seconds;
    // elapsedSeconds does not wrap, so the limit counts all time run, across midnight too.
    if (elapsedLimitSeconds > 0.0 && elapsedSeconds > elapsedLimitSeconds) {
        throw std::runtime_error("fake clock ran past its limit");
    }
}

float FakeWindow::ClockSeconds() {
    ++clockReadings;
    // The count is checked before the clock moves, so the reading that passes the limit throws
    // without advancing time.
    if (clockReadingLimit > 0 && clockReadings > clockReadingLimit) {
        throw std::runtime_error("fake clock read too often");
    }
    const float now = clock;
    AdvanceClock(static_cast<double>(clockStep));
    if (recordClock) {
        Record("ClockSeconds");
    }
    // Returns the time before advancing, so the first reading is the value in clock and each later
    // one is clockStep further on.
    return now;
}

void FakeWindow::SleepMilliseconds(std::int32_t milliseconds) {
    sleptMilliseconds += milliseconds;
    ++sleepCalls;
    if (recordSleep) {
        Record("SleepMilliseconds " + std::to_string(milliseconds));
    }
    // Example: a 250 ms sleep moves the clock by 0.25 seconds.
    AdvanceClock(static_cast<double>(milliseconds) / 1000.0);
}

} // namespace tandolo::test
