#include "app/tui/toolkit/menu_bar.h"

namespace quorbel {

namespace {

/// Alt-X quits wherever the keyboard is; true when the key was Alt-X.
bool quit_on_alt_x(finalcut::FKeyEvent* event, const std::function<void()>& quit)
{
    if (event->key() != finalcut::FKey::Meta_x)
        return false;
    event->accept();
    quit();
    return true;
}

}

void MenuBar::onKeyPress(finalcut::FKeyEvent* event)
{
    if (quit_on_alt_x(event, m_quit))
        return;
    finalcut::FMenuBar::onKeyPress(event);
    // Nothing selected any more: the bar has been left, the desktop takes the keys again.
    if (!hasSelectedItem() && getParentWidget())
        getParentWidget()->setFocus();
}

void PullDownMenu::onKeyPress(finalcut::FKeyEvent* event)
{
    if (quit_on_alt_x(event, m_quit))
        return;
    finalcut::FMenu::onKeyPress(event);
}

}
