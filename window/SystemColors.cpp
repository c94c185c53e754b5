#include "window/SystemColors.h"

namespace tandolo {

// Windows system colour indices and the palette role that matches each.
QPalette::ColorRole SystemColorRole(std::uint32_t code) {
    switch (code & 0xFFU) {
    case 0: // COLOR_SCROLLBAR
        return QPalette::Button;
    case 1: // COLOR_BACKGROUND
    case 4: // COLOR_MENU
    // COLOR_BTNFACE is the face of dialogs, which Qt paints with Window;
    // Button is the raised face of push buttons, lighter in some schemes.
    case 15:
        return QPalette::Window;
    case 5: // COLOR_WINDOW
        return QPalette::Base;
    case 6: // COLOR_WINDOWFRAME
        return QPalette::Shadow;
    case 7: // COLOR_MENUTEXT
    case 8: // COLOR_WINDOWTEXT
    case 9: // COLOR_CAPTIONTEXT
        return QPalette::WindowText;
    case 13: // COLOR_HIGHLIGHT
        return QPalette::Highlight;
    case 14: // COLOR_HIGHLIGHTTEXT
        return QPalette::HighlightedText;
    case 16: // COLOR_BTNSHADOW
        return QPalette::Dark;
    case 17: // COLOR_GRAYTEXT
        return QPalette::PlaceholderText;
    case 18: // COLOR_BTNTEXT
        return QPalette::ButtonText;
    case 20: // COLOR_3DHILIGHT
        return QPalette::Light;
    case 21: // COLOR_3DDKSHADOW
        return QPalette::Shadow;
    case 22: // COLOR_3DLIGHT
        return QPalette::Midlight;
    case 23: // COLOR_INFOTEXT
        return QPalette::ToolTipText;
    case 24: // COLOR_INFOBK
        return QPalette::ToolTipBase;
    default:
        return QPalette::WindowText;
    }
}

QColor SystemColor(std::uint32_t code, const QPalette& palette) {
    if ((code & 0x80000000U) != 0) {
        return palette.color(QPalette::Active, SystemColorRole(code));
    }
    return QColor(static_cast<int>(code & 0xFFU), static_cast<int>((code >> 8) & 0xFFU),
                  static_cast<int>((code >> 16) & 0xFFU));
}

} // namespace tandolo
