#include "app/tui/quorbel.h"

#include "drive/drive_probe.h"
#include "app/tui/toolkit/glyph_text.h"
#include "hw/cp437.h"
#include "app/tui/toolkit/status_line.h"

namespace {

// "E~x~it" with its key "Alt-X" at the right of the menu box; the toolkit would call it Meta+X.
constexpr const char* kExitText = "E&xit        Alt-X";

}

TQuorbelApp::TQuorbelApp(finalcut::FWidget* application, quorbel::pc::Machine& machine)
    : finalcut::FWidget(application)
    , m_machine(machine)
{
    // The whole screen under the menu bar (the toolkit keeps a main widget there); dialogs
    // measure their desktop coordinates from its corner.
    setGeometry(finalcut::FPoint { 1, 1 }, finalcut::FSize { getDesktopWidth(), getDesktopHeight() }, false);
    initMenuBar();
    initStatusLine();
    // Alt-X quits from anywhere, as the status line and the Exit entry promise.
    addAccelerator(finalcut::FKey::Meta_x);
}

TQuorbelApp::~TQuorbelApp() = default;

void TQuorbelApp::initMenuBar()
{
    m_exitItem.setText(kExitText);
    auto post = [this](std::uint16_t command) { return [this, command] { postCommand(command); }; };
    m_aboutItem.addCallback("clicked", post(cmAbout));
    m_exitItem.addCallback("clicked", post(cmQuit));
    m_driveCItem.addCallback("clicked", post(cmDriveC));
    m_driveDItem.addCallback("clicked", post(cmDriveD));
}

void TQuorbelApp::markShortcutsByColour()
{
    // Where the screen has colours a shortcut letter shows by its colour alone, not underlined;
    // the terminal is known once the application has been shown.
    const bool underline = finalcut::FVTerm::getFOutput()->isMonochron();
    for (auto* item : { m_quorbelMenu.getItem(), m_drivesMenu.getItem(), &m_aboutItem, &m_exitItem,
             &m_driveCItem, &m_driveDItem })
        item->setFlags().no_underline = !underline;
    m_menuBar.redraw();
}

void TQuorbelApp::initStatusLine()
{
    m_statusLine = std::make_unique<quorbel::StatusLine>(this);
}

int TQuorbelApp::run()
{
    show();
    markShortcutsByColour();
    return finalcut::FApplication::getApplicationObject()->exec();
}

void TQuorbelApp::postCommand(std::uint16_t command)
{
    TEvent event;
    event.what = evCommand;
    event.message.command = command;
    handleEvent(event);
}

void TQuorbelApp::handleEvent(TEvent& event)
{
    // The application's own handling first: cmQuit ends the event loop there.
    if (event.what == evCommand && event.message.command == cmQuit) {
        finalcut::FApplication::getApplicationObject()->quit();
        quorbel::CommandDialog::clearEvent(event);
    }
    if (event.what != evCommand)
        return;
    switch (event.message.command) {
    case cmHelp:
        Beep(1);
        break;
    case cmAbout:
        about();
        break;
    case cmDriveC:
        DriveBox('C');
        break;
    case cmDriveD:
        DriveBox('D');
        break;
    default:
        return;
    }
    quorbel::CommandDialog::clearEvent(event);
}

void TQuorbelApp::about()
{
    quorbel::RunMessageBox(deskTop(), { TRect(25, 7, 54, 15), TRect(5, 2, 24, 3), TRect(9, 5, 19, 7) },
        "About Quorbel", "Quorbel Version 1.0", quorbel::BoxSignal::Quiet);
}

void TQuorbelApp::GetDriveData(char drive)
{
    quorbel::drive::GetDriveData(drive, driveInfo);
}

void TQuorbelApp::onAccel(finalcut::FAccelEvent* event)
{
    event->accept();
    postCommand(cmQuit);
}

void TQuorbelApp::draw()
{
    // The desktop between the menu bar and the status line: the light shade, blue on grey.
    const auto& theme = getColorTheme();
    setColor(theme->term_fg, theme->term_bg);
    finalcut::FString shade(getWidth(), static_cast<wchar_t>(quorbel::cp437_glyph(0xB0)));
    for (std::size_t row = 1; row <= getHeight(); ++row)
        print() << finalcut::FPoint { 1, static_cast<int>(row) } << shade;
}
