#include "menu_bar.h"

namespace quorbel {

void MenuBar::onKeyPress(finalcut::FKeyEvent* event)
{
    if (event->key() == finalcut::FKey::Meta_x) {
        event->accept();
        m_quit();
        return;
    }
    finalcut::FMenuBar::onKeyPress(event);
    // Nothing selected any more: the bar has been left, the desktop takes the keys again.
    if (!hasSelectedItem() && getParentWidget())
        getParentWidget()->setFocus();
}

void PullDownMenu::onKeyPress(finalcut::FKeyEvent* event)
{
    if (event->key() == finalcut::FKey::Meta_x) {
        event->accept();
        m_quit();
        return;
    }
    finalcut::FMenu::onKeyPress(event);
}

}
