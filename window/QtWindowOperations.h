#pragma once

#include "game/WindowOperations.h"

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>

class QCheckBox;
class QLabel;
class QRadioButton;
class QWidget;

namespace tandolo {

class Bell;
class NameVoice;
class PictureField;
class PictureLoader;
class TickTimer;

// The controls the window operations act on; the window owns them all.
struct WindowControls {
    QWidget* window = nullptr;
    std::array<PictureField*, 33> fields{}; // [1..32]
    QLabel* label1 = nullptr;
    QLabel* label2 = nullptr;
    QLabel* label3 = nullptr;
    QRadioButton* option1 = nullptr;
    QRadioButton* option2 = nullptr;
    QCheckBox* check1 = nullptr;
    TickTimer* timer1 = nullptr;
    TickTimer* timer2 = nullptr;
};

// The window operations carried out with Qt widgets.
class QtWindowOperations final : public WindowOperations {
public:
    // Without a bell, turns end with the window system's plain beep.
    QtWindowOperations(const WindowControls& controls, PictureLoader& loader, Bell* bell = nullptr);
    ~QtWindowOperations() override;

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
    bool SayName(std::int16_t motif) override;
    void WaitForName() override;
    float ClockSeconds() override;
    void SleepMilliseconds(std::int32_t milliseconds) override;

    // Colours every label with what its codes stand for in the window's
    // current palette; the window calls it again when its palette changes.
    void ApplyLabelColors();

    // The program is ending: a box that is open returns, and boxes still to
    // come are not shown.
    void EndMessageBoxes() { boxesEnded_ = true; }

private:
    void ApplyLabelColors(Label label);
    QLabel* LabelWidget(Label label) const;
    TickTimer* TimerObject(Timer timer) const;

    WindowControls controls_;
    PictureLoader& loader_;
    Bell* bell_;
    // Made when the first name is said.
    std::unique_ptr<NameVoice> voice_;
    std::chrono::milliseconds lastNameLength_{0};
    std::set<std::string> reportedNames_;
    std::map<Label, std::uint32_t> foreColors_;
    std::map<Label, std::uint32_t> backColors_;
    bool boxesEnded_ = false;
};

} // namespace tandolo
