#pragma once
// The menu bar and its pull-down menus, with the two habits of the program's menus: Alt-X
// quits even while a menu is open, and a menu bar left with Esc gives the keyboard back to the
// desktop, so that Alt-X and the menu letters keep working.

#include <final/final.h>

#include <functional>

namespace quorbel {

class MenuBar final : public finalcut::FMenuBar {
public:
    MenuBar(finalcut::FWidget* parent, std::function<void()> quit)
        : finalcut::FMenuBar(parent)
        , m_quit(std::move(quit))
    {
    }

    void onKeyPress(finalcut::FKeyEvent* event) override;

private:
    std::function<void()> m_quit;
};

class PullDownMenu final : public finalcut::FMenu {
public:
    PullDownMenu(finalcut::FString&& title, MenuBar* bar, std::function<void()> quit)
        : finalcut::FMenu(std::move(title), bar)
        , m_quit(std::move(quit))
    {
    }

    void onKeyPress(finalcut::FKeyEvent* event) override;

private:
    std::function<void()> m_quit;
};

}
