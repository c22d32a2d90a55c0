#include "app/tui/toolkit/classic_theme.h"

namespace quorbel {

using finalcut::FColor;

ClassicColors::ClassicColors()
{
    ClassicColors::setColorTheme();
}

void ClassicColors::setColorTheme()
{
    // The toolkit's names: White is the bright white, LightGray the grey of a dialog.
    term_fg = FColor::Blue;
    term_bg = FColor::LightGray;
    dialog_fg = FColor::Black;
    dialog_resize_fg = FColor::White;
    dialog_emphasis_fg = FColor::Black;
    dialog_bg = FColor::LightGray;
    error_box_fg = FColor::Black;
    error_box_emphasis_fg = FColor::Yellow;
    error_box_bg = FColor::LightGray;
    tooltip_fg = FColor::Black;
    tooltip_bg = FColor::LightGray;
    // Buttons: black on light grey under the face. A window's shadow keeps the characters
    // under it and shows them dark grey on black (the toolkit takes the pair the other way
    // round for a window's shadow).
    shadow_fg = FColor::Black;
    shadow_bg = FColor::DarkGray;
    current_element_focus_fg = FColor::White;
    current_element_focus_bg = FColor::Green;
    current_element_fg = FColor::Black;
    current_element_bg = FColor::LightGray;
    current_inc_search_element_fg = FColor::Red;
    selected_current_element_focus_fg = FColor::White;
    selected_current_element_focus_bg = FColor::Green;
    selected_current_element_fg = FColor::Black;
    selected_current_element_bg = FColor::Green;
    list_fg = FColor::Black;
    list_bg = FColor::LightGray;
    selected_list_fg = FColor::White;
    selected_list_bg = FColor::Green;
    label_fg = FColor::Black;
    label_bg = FColor::LightGray;
    label_inactive_fg = FColor::DarkGray;
    label_inactive_bg = FColor::LightGray;
    label_hotkey_fg = FColor::Yellow;
    label_hotkey_bg = FColor::LightGray;
    label_emphasis_fg = FColor::Black;
    label_ellipsis_fg = FColor::DarkGray;
    // Input lines: white on blue, the same with and without the focus.
    inputfield_active_focus_fg = FColor::White;
    inputfield_active_focus_bg = FColor::Blue;
    inputfield_active_fg = FColor::White;
    inputfield_active_bg = FColor::Blue;
    inputfield_inactive_fg = FColor::LightGray;
    inputfield_inactive_bg = FColor::Blue;
    toggle_button_active_focus_fg = FColor::White;
    toggle_button_active_focus_bg = FColor::Green;
    toggle_button_active_fg = FColor::Black;
    toggle_button_active_bg = FColor::Green;
    toggle_button_inactive_fg = FColor::DarkGray;
    toggle_button_inactive_bg = FColor::Green;
    button_active_focus_fg = FColor::White;
    button_active_focus_bg = FColor::Green;
    button_active_fg = FColor::Black;
    button_active_bg = FColor::Green;
    button_inactive_fg = FColor::DarkGray;
    button_inactive_bg = FColor::Green;
    button_hotkey_fg = FColor::Yellow;
    titlebar_active_fg = FColor::White;
    titlebar_active_bg = FColor::LightGray;
    titlebar_inactive_fg = FColor::Black;
    titlebar_inactive_bg = FColor::LightGray;
    titlebar_button_fg = FColor::Black;
    titlebar_button_bg = FColor::LightGray;
    titlebar_button_focus_fg = FColor::White;
    titlebar_button_focus_bg = FColor::Green;
    // Menu bar and menus: black on light grey, red shortcut letters, the selected item on green.
    menu_active_focus_fg = FColor::Black;
    menu_active_focus_bg = FColor::Green;
    menu_active_fg = FColor::Black;
    menu_active_bg = FColor::LightGray;
    menu_inactive_fg = FColor::DarkGray;
    menu_inactive_bg = FColor::LightGray;
    menu_hotkey_fg = FColor::Red;
    menu_hotkey_bg = FColor::LightGray;
    statusbar_fg = FColor::Black;
    statusbar_bg = FColor::LightGray;
    statusbar_hotkey_fg = FColor::Red;
    statusbar_hotkey_bg = FColor::LightGray;
    statusbar_separator_fg = FColor::Black;
    statusbar_active_fg = FColor::Black;
    statusbar_active_bg = FColor::Green;
    statusbar_active_hotkey_fg = FColor::Red;
    statusbar_active_hotkey_bg = FColor::Green;
    scrollbar_fg = FColor::Blue;
    scrollbar_bg = FColor::Cyan;
    scrollbar_button_fg = FColor::Blue;
    scrollbar_button_bg = FColor::Cyan;
    scrollbar_button_inactive_fg = FColor::DarkGray;
    scrollbar_button_inactive_bg = FColor::Cyan;
    progressbar_fg = FColor::Blue;
    progressbar_bg = FColor::LightGray;
}

void install_classic_theme()
{
    // Set before the terminal starts, the toolkit keeps it; on a screen without colours the
    // toolkit drops every colour and draws its monochrome set instead.
    finalcut::FWidget::setColorTheme<ClassicColors>();
}

const ClassicColors* classic_colors()
{
    return dynamic_cast<const ClassicColors*>(finalcut::FWidget::getColorTheme().get());
}

}
