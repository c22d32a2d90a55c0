// The program's dialog classes inside a running toolkit. The toolkit needs a terminal, so CTest
// runs this binary in a tmux pane (run_in_terminal.sh).

// The test framework comes first: the toolkit's headers define names that clash with <sys/wait.h>.
#include <gtest/gtest.h>

#include "app/tui/quorbel.h"

#include "app/core/num_input_rule.h"
#include "support/num_input_cases.h"
#include "support/test_clock.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace quorbel {
namespace {

// Set by ToolkitEnvironment; it is null before the first test's SetUp and after TearDown.
finalcut::FApplication* g_application = nullptr;

/// One toolkit application for the whole run, as in the program.
class ToolkitEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Static storage keeps argc and argv alive for as long as the application built from them.
        static char name[] = "quorbel-tui-tests";
        static char* argv[] = { name, nullptr };
        static int argc = 1;
        m_application = std::make_unique<finalcut::FApplication>(argc, argv);
        g_application = m_application.get();
    }
    void TearDown() override
    {
        // Cleared before the reset, so g_application never points at a destroyed application.
        g_application = nullptr;
        m_application.reset();
    }

private:
    std::unique_ptr<finalcut::FApplication> m_application;
};

// Registering during static initialisation makes gtest call SetUp before the first test; gtest
// takes ownership of the environment object.
const auto* const g_environment = testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

/// Beep's tones, written to a log through a clock that moves only when waited on.
class BeepLog {
public:
    BeepLog()
    {
        // One file per process in the test temp folder, removed first so that text() sees only
        // this log's tones.
        m_path = std::filesystem::path(testing::TempDir()) / ("tui-beeps-" + std::to_string(getpid()) + ".log");
        std::filesystem::remove(m_path);
        m_speaker = std::move(*pc::make_log_speaker(m_clock, m_path));
        // The previously installed speaker is kept and put back in the destructor, so successive
        // BeepLogs each leave the prior speaker in place.
        m_previous = install_beep_speaker(m_speaker.get());
    }
    ~BeepLog()
    {
        // The old speaker is restored before this one is destroyed, so the installed pointer never
        // refers to a freed speaker.
        install_beep_speaker(m_previous);
        m_speaker.reset();
        std::filesystem::remove(m_path);
    }
    // Reads the whole log; it is empty when no tone was written.
    std::string text() const
    {
        std::ifstream in(m_path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    test::TestClock m_clock;
    std::filesystem::path m_path;
    std::unique_ptr<pc::Speaker> m_speaker;
    pc::Speaker* m_previous;
};

TEvent command_event(std::uint16_t command)
{
    // Only what and command are set; every other field keeps its default.
    TEvent event;
    event.what = evCommand;
    event.message.command = command;
    return event;
}

TEST(TMyDialog, LastCommandIsZeroAtFirstThenTheLastCommandThatReachedIt)
{
    TMyDialog box(g_application, TRect(23, 7, 56, 14), "Test");
    EXPECT_EQ(box.lastCommand, 0);

    // cmProtocol stands in for a command the box does not end on.
    TEvent other = command_event(cmProtocol);
    box.handleEvent(other);
    EXPECT_EQ(box.lastCommand, cmProtocol);
    EXPECT_EQ(other.what, evCommand);   // not the box's own command: left as it came

    TEvent nothing;
    box.handleEvent(nothing);
    EXPECT_EQ(box.lastCommand, cmProtocol);   // only command events are recorded

    TEvent ok = command_event(cmOK);
    box.handleEvent(ok);
    EXPECT_EQ(box.lastCommand, cmOK);
    EXPECT_EQ(ok.what, evNothing);             // cmOK ends the box and is cleared
}

TEST(TMyDialog, EscapeBecomesCmCancelAndEnterPressesTheDefaultButton)
{
    struct Case {
        finalcut::FKey key;
        std::uint16_t expected;
    };
    // Each key gets a fresh box, fixed and given a default button, so Enter has a button to press.
    for (auto [key, expected] : { Case { finalcut::FKey::Escape, cmCancel }, Case { finalcut::FKey::Enter, cmOK } }) {
        TMyDialog box(g_application, TRect(23, 7, 56, 14), "Test");
        box.makeFixed();
        // The box owns the button as a child and deletes it along with itself.
        new CommandButton(&box, TRect(11, 4, 21, 6), "~O~k", cmOK, bfDefault);
        finalcut::FKeyEvent event(finalcut::Event::KeyPress, key);
        finalcut::FApplication::sendEvent(&box, &event);
        EXPECT_EQ(box.lastCommand, expected);
    }
}

TEST(FixedDialog, ClearsMoveAndCloseOnlyAndThenStaysWhereItWasPlaced)
{
    TMyDialog box(g_application, TRect(25, 7, 54, 15), "Fixed");
    EXPECT_EQ(box.flags, wfMove | wfClose);
    box.makeFixed();
    EXPECT_EQ(box.flags, 0);
    auto before = box.getTermPos();
    box.move(finalcut::FPoint { 5, 3 });
    box.setPos(finalcut::FPoint { 1, 1 });
    box.setSize(finalcut::FSize { 10, 4 });
    EXPECT_EQ(box.getTermPos(), before);
    // TRect(25, 7, 54, 15) spans 54 - 25 = 29 columns and 15 - 7 = 8 rows.
    EXPECT_EQ(box.getWidth(), 29u);
    EXPECT_EQ(box.getHeight(), 8u);
}

TEST(THiText, SharesOnePaletteThatPicksTheLabelShortcutColour)
{
    TMyDialog box(g_application, TRect(0, 0, 40, 10), "Colours");
    auto* plain = new StaticText(&box, TRect(2, 2, 10, 3), "label");
    std::vector<THiText*> values;
    for (int row = 2; row < 8; ++row)
        values.push_back(new THiText(&box, TRect(12, row, 20, row + 1), "value"));
    const TPalette* shared = &values[0]->getPalette();
    for (auto* value : values) {
        // Asking three times per widget shows that the palette is a single shared object, not one
        // built on each call.
        for (int draw = 0; draw < 3; ++draw)
            EXPECT_EQ(&value->getPalette(), shared);
    }
    ASSERT_EQ(shared->size(), 1u);
    // Entry 9 selects the label-shortcut colour, where a plain StaticText uses 6, the ordinary
    // dialog text colour.
    EXPECT_EQ((*shared)[0], 9);
    EXPECT_EQ(plain->getPalette()[0], 6);

    const auto& theme = finalcut::FWidget::getColorTheme();
    EXPECT_EQ(dialog_palette_colors((*shared)[0]).foreground, theme->label_hotkey_fg);
    EXPECT_EQ(dialog_palette_colors(plain->getPalette()[0]).foreground, theme->dialog_fg);
    EXPECT_NE(theme->label_hotkey_fg, theme->dialog_fg);
}

TEST(TNumInput, AcceptsExactlyTheNumbersFrom0To65535AndBeepsOnceForARefusal)
{
    TMyDialog box(g_application, TRect(0, 0, 40, 10), "Numbers");
    auto* input = new TNumInput(&box, TRect(2, 2, 30, 3), 40);
    for (auto [text, accepted] : test::kNumInputCases) {
        // A fresh log for each case, so a refused text must produce exactly one "880 100" tone of
        // its own.
        BeepLog beeps;
        input->setText(text);
        EXPECT_EQ(input->valid(cmOK), accepted) << '"' << text << '"';
        EXPECT_EQ(beeps.text(), accepted ? "" : "880 100\n") << '"' << text << '"';
        // The text stays for the user to correct.
        EXPECT_EQ(input->getText().toString(), text);
    }
}

TEST(TNumInput, CmValidIsTrueWhateverTheTextAndSilent)
{
    TMyDialog box(g_application, TRect(0, 0, 40, 10), "Numbers");
    auto* input = new TNumInput(&box, TRect(2, 2, 30, 3), 40);
    for (const char* text : { "", "abc", "70000", "-1" }) {
        BeepLog beeps;
        input->setText(text);
        EXPECT_TRUE(input->valid(cmValid)) << text;
        EXPECT_EQ(beeps.text(), "") << text;
    }
}

TEST(TNumInput, ARefusedValueKeepsItsDialogFromEndingWithOk)
{
    TMyDialog box(g_application, TRect(0, 0, 40, 10), "Numbers");
    auto* input = new TNumInput(&box, TRect(2, 2, 30, 3), 40);
    BeepLog beeps;
    input->setText("70000");
    // Expected false because the input refuses 70000.
    EXPECT_FALSE(box.valid(cmOK));
    TEvent cancel = command_event(cmCancel);
    box.handleEvent(cancel);
    EXPECT_EQ(cancel.what, evNothing);   // cmCancel ends the dialog whatever the text
}

class ApplicationCommands : public testing::Test {
protected:
    ApplicationCommands()
    {
        // Simulated DOS services let the application be built without a real DOS underneath.
        m_machine.dos = std::make_unique<pc::SimulatedDosServices>(pc::Environment::Dos);
        m_app = std::make_unique<TQuorbelApp>(g_application, m_machine);
    }
    pc::Machine m_machine;
    std::unique_ptr<TQuorbelApp> m_app;
};

TEST_F(ApplicationCommands, CmHelpSoundsExactlyOneBeepAndIsCleared)
{
    BeepLog beeps;
    TEvent help = command_event(cmHelp);
    m_app->handleEvent(help);
    EXPECT_EQ(beeps.text(), "880 100\n");
    EXPECT_EQ(help.what, evNothing);
}

TEST_F(ApplicationCommands, OtherCommandsAndOtherEventsAreLeftUntouched)
{
    BeepLog beeps;
    // Each command must come back unchanged, and none of them may beep.
    for (std::uint16_t command : { cmOK, cmProtocol, cmIntoCMOS, std::uint16_t { 555 } }) {
        TEvent event = command_event(command);
        m_app->handleEvent(event);
        EXPECT_EQ(event.what, evCommand) << command;
        EXPECT_EQ(event.message.command, command);
    }
    TEvent nothing;
    m_app->handleEvent(nothing);
    EXPECT_EQ(nothing.what, evNothing);
    EXPECT_EQ(beeps.text(), "");
}

}
}
