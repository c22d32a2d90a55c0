#include "app/tui/quorbel.h"

#include <memory>

THiText::THiText(finalcut::FWidget* owner, const TRect& bounds, const char* text)
    : quorbel::StaticText(owner, bounds, text)
{
}

THiText::THiText(finalcut::FWidget* owner, std::string text)
    : quorbel::StaticText(owner, std::move(text))
{
}

THiText::~THiText() = default;

const TPalette& THiText::getPalette() const
{
    // Colour 1 maps to entry 9 of the dialog's palette: the shortcut letter of a label.
    // Made on first use, destroyed when the program exits.
    static std::unique_ptr<TPalette> shared_palette;
    if (!shared_palette)
        shared_palette = std::make_unique<TPalette>("\x09", 1);
    return *shared_palette;
}
