#include "app/tui/quorbel.h"

#include <memory>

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

namespace quorbel {

void RunMessageBox(finalcut::FWidget* owner, const MessageBoxLayout& layout, const char* title,
    const char* message, BoxSignal signal)
{
    auto box = std::make_unique<TMyDialog>(owner, layout.box, title);
    box->makeFixed();
    // The box owns the views inserted into it.
    new StaticText(box.get(), layout.text, message);
    new CommandButton(box.get(), layout.button, "~O~k", cmOK, bfDefault);
    if (signal == BoxSignal::Beep)
        Beep(1);
    box->execView();
}

}
