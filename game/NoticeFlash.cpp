#include "game/NoticeFlash.h"

#include "game/WindowOperations.h"

namespace tandolo {

// The codes are compared, not the colours they stand for, so the sequence
// takes three ticks even where the colour scheme makes two of them alike.
void Timer2_Timer(WindowOperations& window) {
    if (window.GetLabelForeColor(Label::Label3) == ColorCode::ButtonText) {
        window.SetLabelForeColor(Label::Label3, ColorCode::Highlight3D);
    } else if (window.GetLabelForeColor(Label::Label3) == ColorCode::Highlight3D) {
        window.SetLabelForeColor(Label::Label3, ColorCode::InfoText);
    } else {
        window.SetLabelForeColor(Label::Label3, ColorCode::HighlightText);
        window.SetTimerEnabled(Timer::Timer2, False);
    }
}

} // namespace tandolo
