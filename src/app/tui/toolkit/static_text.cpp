/*
 * A one-line dialog widget that never takes focus and draws its code page 437 bytes as glyphs, cut
 * to its width. Its one-entry palette names dialog entry 6, which dialog_palette_colors turns into
 * theme colours. place_labelled_value lines a label and its value up in fixed columns.
 */
#include "app/tui/toolkit/static_text.h"

#include "app/tui/toolkit/glyph_text.h"

namespace quorbel {

// Entries of a dialog's palette.
constexpr std::uint8_t kDialogStaticText = 6;
constexpr std::uint8_t kDialogLabelShortcut = 9;

ViewColors dialog_palette_colors(std::uint8_t entry)
{
    const auto& theme = finalcut::FWidget::getColorTheme();
    switch (entry) {
    case kDialogLabelShortcut:
        return { theme->label_hotkey_fg, theme->dialog_bg };
    // Entry 6 and every entry this switch does not know get the dialog's plain text colours.
    case kDialogStaticText:
    default:
        return { theme->dialog_fg, theme->dialog_bg };
    }
}

StaticText::StaticText(finalcut::FWidget* owner, const TRect& bounds, const char* text)
    : finalcut::FWidget(owner)
    , m_text(text)
{
    // The view never takes the keyboard focus.
    unsetFocusable();
    place(bounds);
}

StaticText::StaticText(finalcut::FWidget* owner, std::string text)
    : finalcut::FWidget(owner)
    , m_text(std::move(text))
{
    unsetFocusable();
}

void StaticText::place(const TRect& bounds)
{
    setGeometry(view_position(bounds), rect_size(bounds), false);
}

StaticText::~StaticText() = default;

const TPalette& StaticText::getPalette() const
{
    static const TPalette palette("\x06", 1);
    return palette;
}

void StaticText::draw()
{
    // Colour number 1, through this view's palette, names an entry of the dialog's palette.
    auto colors = dialog_palette_colors(getPalette()[0]);
    setColor(colors.foreground, colors.background);
    auto glyphs = glyph_text(m_text);
    std::size_t width = getWidth();
    // There is one glyph per byte, so a 30-byte text in a 24-cell view keeps its first 24 bytes.
    if (glyphs.getLength() > width)
        glyphs = glyphs.left(width);
    print() << finalcut::FPoint { 1, 1 } << glyphs;
}

void place_labelled_value(StaticText& label, StaticText& value, int row)
{
    // A value "1024" on row 5 gets TRect(25, 5, 29, 6), four cells wide.
    const int width = static_cast<int>(value.text().size());
    label.place(TRect(2, row, 24, row + 1));
    value.place(TRect(25, row, 25 + width, row + 1));
}

}
