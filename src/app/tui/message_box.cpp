#include "app/tui/message_box.h"

namespace quorbel {

MessageBox::MessageBox(finalcut::FWidget* owner, const MessageBoxLayout& layout, const char* title,
    const char* message)
    : TMyDialog(owner, layout.box, title)
    , m_layout(layout)
    , m_text(this, message)
{
    init();
}

MessageBox::~MessageBox() = default;

void MessageBox::init()
{
    makeFixed();
    // The button is the box's one selectable view, so it has the focus: Space presses it too.
    m_ok.setFocus();
}

void MessageBox::initLayout()
{
    m_text.place(m_layout.text);
    m_ok.place(m_layout.button);
    TMyDialog::initLayout();
}

void RunMessageBox(finalcut::FWidget* owner, const MessageBoxLayout& layout, const char* title,
    const char* message, BoxSignal signal)
{
    MessageBox box(owner, layout, title, message);
    if (signal == BoxSignal::Beep)
        Beep(1);
    box.execView();
}

}
