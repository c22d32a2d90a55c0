#pragma once
// The status line at the bottom of the screen: " Alt-X Exit", with "Alt-X" highlighted.

#include <final/final.h>

namespace quorbel {

class StatusLine final : public finalcut::FStatusBar {
public:
    explicit StatusLine(finalcut::FWidget* parent) : finalcut::FStatusBar(parent) { }

private:
    void draw() override;
};

}
