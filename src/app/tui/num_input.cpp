#include "app/tui/quorbel.h"

#include "app/core/num_input_rule.h"

TNumInput::TNumInput(finalcut::FWidget* owner, const TRect& bounds, std::size_t maxLength)
    : finalcut::FLineEdit(owner)
{
    setGeometry(quorbel::view_position(bounds), quorbel::rect_size(bounds), false);
    setMaxLength(maxLength);
    unsetShadow();
    // Enter in the line presses the dialog's default button, as anywhere else in the dialog.
    if (auto* dialog = dynamic_cast<quorbel::CommandDialog*>(owner))
        addCallback("activate", [dialog] { dialog->pressDefault(); });
}

TNumInput::~TNumInput() = default;

bool TNumInput::valid(std::uint16_t command)
{
    if (command == cmValid)
        return true;
    auto text = getText().toString();
    if (!quorbel::num_input_accepts(text)) {
        Beep(1);
        return false;
    }
    return true;
}
