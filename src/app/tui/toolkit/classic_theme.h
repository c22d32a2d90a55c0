#pragma once
// The standard colour set of the PC text screen the program was made for: grey dialogs with a
// white double frame, green buttons, a blue-on-grey desktop pattern, black-on-grey bars.

#include <final/final.h>

namespace quorbel {

class ClassicColors final : public finalcut::FWidgetColors {
public:
    ClassicColors();
    void setColorTheme() override;

    /// The colours the toolkit's theme has no place for.
    finalcut::FColor desktop_fg { finalcut::FColor::Blue };
    finalcut::FColor desktop_bg { finalcut::FColor::LightGray };
    finalcut::FColor frame_active_fg { finalcut::FColor::White };
    finalcut::FColor frame_inactive_fg { finalcut::FColor::Black };
    finalcut::FColor button_default_fg { finalcut::FColor::LightCyan };
};

/// Use the classic colours from now on.
void install_classic_theme();

/// The classic theme in use, or nullptr (a screen without colours).
const ClassicColors* classic_colors();

}
