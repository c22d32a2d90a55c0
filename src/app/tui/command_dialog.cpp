#include "app/tui/command_dialog.h"

#include <string>

namespace quorbel {

CommandDialog::CommandDialog(finalcut::FWidget* owner, const TRect& bounds, const char* title)
    : finalcut::FDialog(owner)
    , m_owner(owner)
{
    setText(title);
    setResizeable(false);
    setMinimizable(false);
    setShadow();
    // Dialog positions count from the owner's corner; the rectangle names desktop cells.
    auto screen = dialog_position(bounds);
    auto corner = owner->getTermPos();
    finalcut::FPoint position { screen.getX() - corner.getX() + 1, screen.getY() - corner.getY() + 1 };
    finalcut::FDialog::setGeometry(position, rect_size(bounds), false);
    m_placed = true;
}

CommandDialog::~CommandDialog() = default;

void CommandDialog::handleEvent(TEvent& event)
{
    if (event.what != evCommand)
        return;
    switch (event.message.command) {
    case cmOK:
        // A dialog asks its views before it ends with any command but cmCancel.
        if (valid(event.message.command))
            endModal(event.message.command);
        clearEvent(event);
        break;
    case cmCancel:
        endModal(event.message.command);
        clearEvent(event);
        break;
    default:
        break;
    }
}

std::uint16_t CommandDialog::execView()
{
    applyFlags();
    m_endCommand = cmCancel;
    // exec shows the dialog and runs the modal loop; done() hides it and leaves the loop.
    setModal();
    exec();
    return m_endCommand;
}

void CommandDialog::postCommand(std::uint16_t command)
{
    TEvent event;
    event.what = evCommand;
    event.message.command = command;
    handleEvent(event);
}

bool CommandDialog::valid(std::uint16_t command)
{
    for (auto* child : getChildren()) {
        if (auto* view = dynamic_cast<ValidatingView*>(child); view && !view->valid(command))
            return false;
    }
    return true;
}

void CommandDialog::endModal(std::uint16_t command)
{
    m_endCommand = command;
    done(command == cmOK ? ResultCode::Accept : ResultCode::Reject);
}

void CommandDialog::applyFlags()
{
    // Without wfClose the frame has no close icon: the toolkit's title-bar menu holds it.
    setTitlebarButtonVisibility((flags & wfClose) != 0);
}

void CommandDialog::setPos(const finalcut::FPoint& position, bool adjust)
{
    // A dialog without wfMove stays where it was placed: no dragging, no keyboard moving.
    if (m_placed && !(flags & wfMove))
        return;
    finalcut::FDialog::setPos(position, adjust);
}

void CommandDialog::move(const finalcut::FPoint& delta)
{
    if (m_placed && !(flags & wfMove))
        return;
    finalcut::FDialog::move(delta);
}

void CommandDialog::setSize(const finalcut::FSize& size, bool adjust)
{
    // No dialog of the program grows (wfGrow is never set).
    if (m_placed && !(flags & wfGrow))
        return;
    finalcut::FDialog::setSize(size, adjust);
}

bool CommandDialog::zoomWindow()
{
    if (!(flags & wfZoom))
        return false;
    return finalcut::FDialog::zoomWindow();
}

bool CommandDialog::minimizeWindow()
{
    return false;
}

void CommandDialog::onKeyPress(finalcut::FKeyEvent* event)
{
    // Esc becomes cmCancel, which ends the dialog.
    if (event->key() == finalcut::FKey::Escape || event->key() == finalcut::FKey::Escape_mintty) {
        event->accept();
        postCommand(cmCancel);
        return;
    }
    // Enter that no focused button took presses the default button.
    if ((event->key() == finalcut::FKey::Enter || event->key() == finalcut::FKey::Return)
        && m_defaultCommand) {
        event->accept();
        pressDefault();
        return;
    }
    finalcut::FDialog::onKeyPress(event);
}

void CommandDialog::onClose(finalcut::FCloseEvent* event)
{
    // A dialog without wfClose ignores requests to close; it ends through its commands.
    if (!(flags & wfClose) && isModal()) {
        event->ignore();
        return;
    }
    finalcut::FDialog::onClose(event);
}

namespace {

/// "~O~k" becomes the toolkit's "&Ok".
finalcut::FString hotkey_title(const char* title)
{
    std::string text;
    bool open = false;
    for (const char* c = title; *c; ++c) {
        if (*c == '~') {
            if (!open)
                text += '&';
            open = !open;
            continue;
        }
        text += *c;
    }
    return finalcut::FString(text);
}

}

CommandButton::CommandButton(CommandDialog* dialog, const TRect& bounds, const char* title,
    std::uint16_t command, std::uint16_t buttonFlags)
    : finalcut::FButton(dialog)
    , m_command(command)
{
    setText(hotkey_title(title));
    // The rectangle includes the button's shadow: one column on the right, one row below.
    TRect face(bounds.a.x, bounds.a.y, bounds.b.x - 1, bounds.b.y - 1);
    setGeometry(view_position(face), rect_size(face), false);
    setShadow();
    if (buttonFlags & bfDefault)
        dialog->setDefaultCommand(command);
    addCallback("clicked", [dialog, command] { dialog->postCommand(command); });
}

}
