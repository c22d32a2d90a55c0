#include "app/tui/quorbel.h"

TMyDialog::TMyDialog(finalcut::FWidget* owner, const TRect& bounds, const char* title)
    : quorbel::CommandDialog(owner, bounds, title)
{
}

TMyDialog::~TMyDialog() = default;

void TMyDialog::handleEvent(TEvent& event)
{
    // Recorded before the dialog's own handling, so the command that ends the box is the last.
    if (event.what == evCommand)
        lastCommand = event.message.command;
    quorbel::CommandDialog::handleEvent(event);
}
