#pragma once
// The small boxes with one line of text and an "~O~k" button: About, Drive Error and the
// results of the drive dialog's commands.

#include "app/tui/quorbel.h"

namespace quorbel {

class MessageBox final : public TMyDialog {
public:
    MessageBox(finalcut::FWidget* owner, const MessageBoxLayout& layout, const char* title,
        const char* message);
    ~MessageBox() override;

protected:
    void initLayout() override;

private:
    void init();

    // Data members
    MessageBoxLayout m_layout;
    StaticText m_text;
    CommandButton m_ok { this, "~O~k", cmOK, bfDefault };
};

}
