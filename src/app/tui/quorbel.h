#pragma once
// Quorbel's classes: the application, its dialogs and views, and the drive record they show.

#include "app/core/beep.h"
#include "app/tui/toolkit/command_dialog.h"
#include "app/tui/toolkit/menu_bar.h"
#include "app/tui/toolkit/static_text.h"
#include "app/tui/toolkit/tv_types.h"

#include "drive/disk_params.h"
#include "pc/machine/machine.h"

#include <deque>
#include <string>

/// The small message boxes: About, Drive Error and the results of the drive dialog's commands.
class TMyDialog : public quorbel::CommandDialog {
public:
    TMyDialog(finalcut::FWidget* owner, const TRect& bounds, const char* title);
    ~TMyDialog() override;

    /// Records the command of a command event, then handles the event as any dialog does.
    void handleEvent(TEvent& event) override;

    /// The command of the last command event that reached handleEvent; 0 at first.
    std::uint16_t lastCommand { 0 };
};

/// A static text in the colour of a label's shortcut letter: the values of the drive dialog.
class THiText : public quorbel::StaticText {
public:
    THiText(finalcut::FWidget* owner, const TRect& bounds, const char* text);
    /// A value that its dialog places in initLayout.
    THiText(finalcut::FWidget* owner, std::string text);
    ~THiText() override;

    /// One palette object for all THiText views, made on first use.
    const TPalette& getPalette() const override;
};

/// An input line that wants a decimal number from 0 to 65535.
class TNumInput : public finalcut::FLineEdit, public quorbel::ValidatingView {
public:
    TNumInput(finalcut::FWidget* owner, const TRect& bounds, std::size_t maxLength);
    ~TNumInput() override;

    /// cmValid: true. Otherwise true for an accepted text; a refused one beeps once.
    bool valid(std::uint16_t command) override;
};

/// The full-screen dialog with the fifteen values of one drive, read from DiskParams when it
/// is built.
class TDiskDialog : public quorbel::CommandDialog {
public:
    TDiskDialog(finalcut::FWidget* owner, const char* title);
    ~TDiskDialog() override;

    /// Routes "~P~rotocol" and "into ~C~MOS" after the dialog's own handling.
    void handleEvent(TEvent& event) override;

    /// The letter of the drive shown, 'C' or 'D'.
    char drive;

    /// Where a command's cause of failure is noted (the machine's notes, which --verbose prints
    /// once the screen has closed); null: not noted.
    std::vector<std::string>* notes { nullptr };

protected:
    void initLayout() override;

private:
    void init();

    // Data members: a label and a value for each drive row, in the table's order.
    std::deque<quorbel::StaticText> m_labels;
    std::deque<THiText> m_values;
    quorbel::StaticText m_separator { this, std::string(76, '_') };
    quorbel::CommandButton m_ok { this, "~O~k", cmOK, bfDefault };
    quorbel::CommandButton m_protocol { this, "~P~rotocol", cmProtocol, bfNormal };
    quorbel::CommandButton m_intoCmos { this, "into ~C~MOS", cmIntoCMOS, bfNormal };
};

/// The application: menu bar, status line, desktop and the commands of its menus.
class TQuorbelApp : public finalcut::FWidget {
public:
    TQuorbelApp(finalcut::FWidget* application, quorbel::pc::Machine& machine);
    ~TQuorbelApp() override;

    /// Runs the event loop until cmQuit ends it; the toolkit's exit code (not 0 when it could
    /// not start).
    int run();

    /// Menu and status-line commands; a cmHelp that reaches the application beeps once.
    virtual void handleEvent(TEvent& event);

    /// Probe drive 'C' or 'D' into driveInfo and DiskParams.
    void GetDriveData(char drive);
    /// Probe the drive and show its dialog, or the Drive Error box.
    void DriveBox(char drive);

    /// The identify block of the drive probed last.
    IdentifyBlock driveInfo;

    /// The desktop: the group the dialogs run in.
    finalcut::FWidget* deskTop() { return this; }

    quorbel::pc::Machine& machine() { return m_machine; }

    void postCommand(std::uint16_t command);

protected:
    void onAccel(finalcut::FAccelEvent* event) override;
    void draw() override;

private:
    void initMenuBar();
    void initStatusLine();
    void markShortcutsByColour();
    void about();

    quorbel::pc::Machine& m_machine;
    std::function<void()> m_quit { [this] { postCommand(cmQuit); } };
    quorbel::MenuBar m_menuBar { this, m_quit };
    quorbel::PullDownMenu m_quorbelMenu { "&Quorbel", &m_menuBar, m_quit };
    finalcut::FMenuItem m_aboutItem { "&About", &m_quorbelMenu };
    finalcut::FMenuItem m_exitItem { "E&xit", &m_quorbelMenu };
    quorbel::PullDownMenu m_drivesMenu { "&Drives", &m_menuBar, m_quit };
    finalcut::FMenuItem m_driveCItem { "Drive &C", &m_drivesMenu };
    finalcut::FMenuItem m_driveDItem { "Drive &D", &m_drivesMenu };
    std::unique_ptr<finalcut::FStatusBar> m_statusLine;
};

namespace quorbel {
/// Where a message box, its one line of text and its "~O~k" button go.
struct MessageBoxLayout {
    TRect box;      // desktop coordinates
    TRect text;     // in the box
    TRect button;   // in the box
};

/// Whether a box reports a failure, which one beep announces before the box shows.
enum class BoxSignal { Quiet, Beep };

/// Make a fixed TMyDialog with `message` and an "~O~k" button, run it modally in `owner` and
/// dispose of it.
void RunMessageBox(finalcut::FWidget* owner, const MessageBoxLayout& layout, const char* title,
    const char* message, BoxSignal signal);

/// The Protocol command: write DRIVE-?.REP for the dialog's drive and show the outcome.
void ProtocolCommand(TDiskDialog& dialog);
/// The CMOS command: confirm, then store the dialog's drive as type 47 and show the outcome.
void CmosCommand(TDiskDialog& dialog);
}
