#pragma once
// A modal dialog that speaks in command events: its buttons post commands to handleEvent,
// cmOK and cmCancel end it, and its window flags decide whether it can be moved or closed.

#include "app/tui/toolkit/tv_types.h"

#include <optional>

namespace quorbel {

/// A view that can refuse to let its dialog end (an input line with a bad value).
class ValidatingView {
public:
    virtual ~ValidatingView() = default;
    virtual bool valid(std::uint16_t command) = 0;
};

class CommandDialog : public finalcut::FDialog {
public:
    /// A dialog at `bounds` (desktop coordinates) with `title`; `owner` is the group it runs in.
    CommandDialog(finalcut::FWidget* owner, const TRect& bounds, const char* title);
    ~CommandDialog() override;

    /// The dialog's own handling: cmOK (when every view is valid for it) and cmCancel end the
    /// modal run and are cleared; every other event is left as it came.
    virtual void handleEvent(TEvent& event);

    /// Run the dialog modally until a command ends it; returns that command.
    std::uint16_t execView();

    /// Post a command event to handleEvent, as a button does.
    void postCommand(std::uint16_t command);

    /// Ask every validating view whether the dialog may end with `command`.
    bool valid(std::uint16_t command);

    /// Clear `event`: it has been handled.
    static void clearEvent(TEvent& event) { event.what = evNothing; }

    /// The window flags; the dialog starts movable and closable (wfMove | wfClose).
    std::uint8_t flags { wfMove | wfClose };

    /// Make the dialog fixed, right after construction: clear wfMove and wfClose, so that it
    /// has no close icon and cannot be moved, and ends only through its commands.
    void makeFixed() { flags &= static_cast<std::uint8_t>(~(wfMove | wfClose)); }

    /// The command of the default button, which Enter presses.
    void setDefaultCommand(std::uint16_t command) { m_defaultCommand = command; }
    /// Press the default button, if the dialog has one.
    void pressDefault()
    {
        if (m_defaultCommand)
            postCommand(*m_defaultCommand);
    }

    /// The group this dialog runs in (the desktop).
    finalcut::FWidget* owner() const { return m_owner; }

    void setPos(const finalcut::FPoint& position, bool adjust = true) override;
    void move(const finalcut::FPoint& delta) override;
    void setSize(const finalcut::FSize& size, bool adjust = true) override;
    bool zoomWindow() override;
    bool minimizeWindow() override;

protected:
    void onKeyPress(finalcut::FKeyEvent* event) override;
    void onClose(finalcut::FCloseEvent* event) override;
    /// The classic window: the title centred in the top frame line, a double frame while the
    /// dialog is active and a single one when it is not, row 1 left empty for the contents.
    void draw() override;
    void onWindowActive(finalcut::FEvent* event) override;
    void onWindowInactive(finalcut::FEvent* event) override;

private:
    bool isOwnShortcut(finalcut::FKey key) const;
    void drawFrame();
    void applyFlags();
    void endModal(std::uint16_t command);

    finalcut::FWidget* m_owner;
    std::uint16_t m_endCommand { cmCancel };
    std::optional<std::uint16_t> m_defaultCommand;
    bool m_placed { false };
};

/// A push button that posts its command to the dialog it sits in.
class CommandButton final : public finalcut::FButton {
public:
    /// `title` marks the shortcut letter with a pair of tildes: "~O~k".
    CommandButton(CommandDialog* dialog, const TRect& bounds, const char* title,
        std::uint16_t command, std::uint16_t buttonFlags);

    /// A button that its dialog places in initLayout.
    CommandButton(CommandDialog* dialog, const char* title, std::uint16_t command, std::uint16_t buttonFlags);

    std::uint16_t command() const { return m_command; }

    /// Put the button at `bounds` in its dialog; the rectangle includes the shadow.
    void place(const TRect& bounds);

protected:
    /// The shortcut presses the button and leaves the focus where it was.
    void onAccel(finalcut::FAccelEvent* event) override;
    /// The theme's colours; a default button that has not the focus stands out. Where the
    /// screen has colours the shortcut letter shows by its colour alone, not underlined.
    void resetColors() override;

private:
    CommandDialog* m_dialog;
    std::uint16_t m_command;
    bool m_default;
};

}
