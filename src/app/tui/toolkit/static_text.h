#pragma once
// A line of text in a dialog, drawn in a colour that its palette picks from the dialog's.

#include "app/tui/toolkit/tv_types.h"

#include <string>

namespace quorbel {

class StaticText : public finalcut::FWidget {
public:
    /// `text` holds code page 437 bytes; the view keeps its own copy.
    StaticText(finalcut::FWidget* owner, const TRect& bounds, const char* text);
    /// A text that its dialog places in initLayout.
    StaticText(finalcut::FWidget* owner, std::string text);
    ~StaticText() override;

    /// Put the view at `bounds` in its dialog, one line high.
    void place(const TRect& bounds);

    /// Colour 1 of a plain static text is entry 6 of its dialog: the static-text colour.
    virtual const TPalette& getPalette() const;

    const std::string& text() const { return m_text; }

protected:
    void draw() override;

private:
    std::string m_text;
};

/// A labelled value on dialog row `row`: the label in columns 2-23, the value from column 25,
/// exactly as wide as its text.
void place_labelled_value(StaticText& label, StaticText& value, int row);

/// The colours of entry `entry` of a dialog's palette, taken from the toolkit's theme:
/// entry 6 is static text, entry 9 the shortcut letter of a label.
struct ViewColors {
    finalcut::FColor foreground;
    finalcut::FColor background;
};
ViewColors dialog_palette_colors(std::uint8_t entry);

}
