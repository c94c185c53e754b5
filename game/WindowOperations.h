#pragma once

#include <cstdint>
#include <string>

namespace tandolo {

// A truth value as the window operations take and give it.
inline constexpr std::int16_t True = -1;
inline constexpr std::int16_t False = 0;

// The system colour codes the window, the notice and the counters use:
// 0x80000000 plus a Windows system colour index.
namespace ColorCode {
inline constexpr std::uint32_t Window = 0x80000005;        // COLOR_WINDOW
inline constexpr std::uint32_t HighlightText = 0x8000000E; // COLOR_HIGHLIGHTTEXT
inline constexpr std::uint32_t ButtonFace = 0x8000000F;    // COLOR_BTNFACE
inline constexpr std::uint32_t ButtonText = 0x80000012;    // COLOR_BTNTEXT
inline constexpr std::uint32_t Highlight3D = 0x80000014;   // COLOR_3DHILIGHT
inline constexpr std::uint32_t InfoText = 0x80000017;      // COLOR_INFOTEXT
} // namespace ColorCode

// Message box styles.
inline constexpr std::int16_t MB_OK = 0;
inline constexpr std::int16_t MB_ICONEXCLAMATION = 48;

// One of the 32 picture fields. The window owns every field for its whole
// life; the game only keeps non-owning references.
class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

protected:
    Field() = default;
    ~Field() = default;
};

enum class Label { Label1, Label2, Label3 };
enum class Option { Option1, Option2 };
enum class CheckBox { Check1 };
enum class Timer { Timer1, Timer2 };

// Everything the game, the notice flash and the parents' pages may do to the
// window. Texts are UTF-8; message texts separate their lines by a lone '\r'.
class WindowOperations {
public:
    virtual ~WindowOperations() = default;

    virtual Field& FieldByNumber(std::int16_t n) = 0;
    // Loads the bitmap file and shows it before returning.
    virtual void SetFieldPicture(Field& field, const std::string& fileName) = 0;
    virtual void SetFieldVisible(Field& field, std::int16_t visible) = 0;
    virtual void SetFieldBorderStyle(Field& field, std::int16_t style) = 0;

    // Replaces the label's text and shows it before returning.
    virtual void SetLabelCaption(Label label, const std::string& text) = 0;
    // Gives back the code exactly as last set, never the colour it stands for.
    virtual std::uint32_t GetLabelForeColor(Label label) = 0;
    virtual void SetLabelForeColor(Label label, std::uint32_t code) = 0;

    virtual std::int16_t GetOptionValue(Option option) = 0;
    virtual std::int16_t GetCheckValue(CheckBox box) = 0;
    virtual void SetCheckValue(CheckBox box, std::int16_t value) = 0;

    virtual void SetTimerInterval(Timer timer, std::int32_t milliseconds) = 0;
    virtual void SetTimerEnabled(Timer timer, std::int16_t enabled) = 0;

    // Modal; returns when the user has closed the box.
    virtual void ShowMessageBox(const std::string& text, std::int16_t style,
                                const std::string& title) = 0;
    virtual void SystemBeep() = 0;
    // Starts saying the spoken name of the motif 1..26, where its place has
    // one, and returns at once; false, with nothing started, where it has
    // none. A name never sounds over a beep rung just before it.
    virtual bool SayName(std::int16_t motif) = 0;
    // Returns once the name started last has been said, handling no event
    // meanwhile.
    virtual void WaitForName() = 0;

    // Seconds since local midnight, 0 <= value < 86400.
    virtual float ClockSeconds() = 0;
    // Lets a blocking wait give up the processor for a moment without
    // handling any event.
    virtual void SleepMilliseconds(std::int32_t milliseconds) = 0;
};

} // namespace tandolo
