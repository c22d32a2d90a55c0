#include "app/tui/toolkit/command_dialog.h"

#include "app/tui/toolkit/classic_theme.h"
#include "hw/cp437.h"

#include <string>

namespace quorbel {

CommandDialog::CommandDialog(finalcut::FWidget* owner, const TRect& bounds, const char* title)
    : finalcut::FDialog(owner)
    , m_owner(owner)
{
    setText(title);
    setResizeable(false);
    setMinimizable(false);
    // The shadow darkens the cells two columns right and one row below, keeping their
    // characters.
    setTransparentShadow();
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

void CommandDialog::draw()
{
    setColor();
    if (finalcut::FVTerm::getFOutput()->isMonochron())
        setReverse(true);
    clearArea();
    drawFrame();
    if (getFlags().shadow)
        drawDialogShadow();
    if (finalcut::FVTerm::getFOutput()->isMonochron())
        setReverse(false);
}

void CommandDialog::drawFrame()
{
    const bool active = isWindowActive();
    const auto* classic = classic_colors();
    auto foreground = getForegroundColor();
    if (classic)
        foreground = active ? classic->frame_active_fg : classic->frame_inactive_fg;
    setColor(foreground, getBackgroundColor());

    // Double lines while the dialog is active, single ones when another dialog is above it.
    // The toolkit knows the single lines on every terminal; the double ones are code page 437
    // glyphs that only a Unicode terminal shows.
    using finalcut::UniChar;
    const bool double_line = active && finalcut::FVTerm::getFOutput()->getEncoding() == finalcut::Encoding::UTF8;
    auto glyph = [double_line](std::uint8_t cp437, UniChar single) {
        return double_line ? static_cast<wchar_t>(cp437_glyph(cp437)) : static_cast<wchar_t>(single);
    };
    const wchar_t horizontal = glyph(0xCD, UniChar::BoxDrawingsHorizontal);
    const wchar_t vertical = glyph(0xBA, UniChar::BoxDrawingsVertical);
    const int width = static_cast<int>(getWidth());
    const int height = static_cast<int>(getHeight());
    if (width < 2 || height < 2)
        return;
    const auto inner = static_cast<std::size_t>(width - 2);
    print() << finalcut::FPoint { 1, 1 } << glyph(0xC9, UniChar::BoxDrawingsDownAndRight)
            << finalcut::FString(inner, horizontal) << glyph(0xBB, UniChar::BoxDrawingsDownAndLeft);
    for (int y = 2; y < height; ++y)
        print() << finalcut::FPoint { 1, y } << vertical << finalcut::FPoint { width, y } << vertical;
    print() << finalcut::FPoint { 1, height } << glyph(0xC8, UniChar::BoxDrawingsUpAndRight)
            << finalcut::FString(inner, horizontal) << glyph(0xBC, UniChar::BoxDrawingsUpAndLeft);

    // The title, a blank on each side, centred in the top line.
    auto title = finalcut::FString(" ") + getText() + " ";
    auto length = title.getLength();
    if (length > inner)
        title = title.left(inner), length = inner;
    const int column = 2 + static_cast<int>((inner - length) / 2);
    print() << finalcut::FPoint { column, 1 } << title;
}

void CommandDialog::onWindowActive(finalcut::FEvent* event)
{
    finalcut::FDialog::onWindowActive(event);
    if (isShown())
        drawFrame();
}

void CommandDialog::onWindowInactive(finalcut::FEvent* event)
{
    finalcut::FDialog::onWindowInactive(event);
    if (isShown())
        drawFrame();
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
    // A modal dialog ends only through its own commands: a key that neither its views nor
    // its buttons' shortcuts take (Alt-X, F10, the menu letters) does nothing while it runs.
    if (!event->isAccepted() && isModal() && !isOwnShortcut(event->key()))
        event->accept();
}

bool CommandDialog::isOwnShortcut(finalcut::FKey key) const
{
    for (const auto& accelerator : getAcceleratorList()) {
        if (accelerator.key == key)
            return true;
    }
    return false;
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

CommandButton::CommandButton(CommandDialog* dialog, const char* title, std::uint16_t command,
    std::uint16_t buttonFlags)
    : finalcut::FButton(dialog)
    , m_dialog(dialog)
    , m_command(command)
    , m_default((buttonFlags & bfDefault) != 0)
{
    setText(hotkey_title(title));
    setShadow();
    if (m_default)
        dialog->setDefaultCommand(command);
    addCallback("clicked", [dialog, command] { dialog->postCommand(command); });
    CommandButton::resetColors();
}

CommandButton::CommandButton(CommandDialog* dialog, const TRect& bounds, const char* title,
    std::uint16_t command, std::uint16_t buttonFlags)
    : CommandButton(dialog, title, command, buttonFlags)
{
    place(bounds);
}

void CommandButton::place(const TRect& bounds)
{
    // The rectangle includes the button's shadow: one column on the right, one row below.
    TRect face(bounds.a.x, bounds.a.y, bounds.b.x - 1, bounds.b.y - 1);
    setGeometry(view_position(face), rect_size(face), false);
}

void CommandButton::onAccel(finalcut::FAccelEvent* event)
{
    if (!isEnabled())
        return;
    event->accept();
    m_dialog->postCommand(m_command);
}

void CommandButton::resetColors()
{
    finalcut::FButton::resetColors();
    setFlags().no_underline = !finalcut::FVTerm::getFOutput()->isMonochron();
    if (const auto* classic = classic_colors(); classic && m_default)
        setForegroundColor(classic->button_default_fg);
}

}
