#include "app/tui/toolkit/status_line.h"

namespace quorbel {

void StatusLine::draw()
{
    // The one drawn item, "~Alt-X~ Exit": the key in the hotkey colour, then its text. F10 is
    // bound too but has no text, so nothing of it is drawn.
    // Without colours the line is in reverse video and the key in bold.
    const bool monochrome = finalcut::FVTerm::getFOutput()->isMonochron();
    const auto& theme = getColorTheme();
    setColor(theme->statusbar_fg, theme->statusbar_bg);
    if (monochrome)
        setReverse(true);
    print() << finalcut::FPoint { 1, 1 } << ' ';
    setColor(theme->statusbar_hotkey_fg, theme->statusbar_hotkey_bg);
    if (monochrome)
        setBold(true);
    print() << "Alt-X";
    if (monochrome)
        setBold(false);
    setColor(theme->statusbar_fg, theme->statusbar_bg);
    finalcut::FString rest { " Exit" };
    std::size_t used = 1 + 5;
    std::size_t width = getWidth();
    if (width > used + rest.getLength())
        rest += finalcut::FString(width - used - rest.getLength(), L' ');
    print() << rest;
    if (monochrome)
        setReverse(false);
}

}
