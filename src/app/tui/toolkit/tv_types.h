#pragma once
// The small vocabulary the program's dialogs are written in: rectangles in desktop or dialog
// coordinates, command events, window flags and the palette type.

#include <final/final.h>

#include <cstdint>
#include <vector>

/// A rectangle (a.x, a.y, b.x, b.y) in the owner's coordinates; the b corner is exclusive.
struct TRect {
    struct Point {
        int x;
        int y;
    };
    TRect(int ax, int ay, int bx, int by) : a { ax, ay }, b { bx, by } { }
    Point a;
    Point b;
    int width() const { return b.x - a.x; }
    int height() const { return b.y - a.y; }
};

namespace quorbel {

/// The screen cell of a dialog at desktop rectangle `r`: the toolkit counts cells from 1 and
/// the desktop starts under the menu bar.
inline finalcut::FPoint dialog_position(const TRect& r) { return finalcut::FPoint { r.a.x + 1, r.a.y + 2 }; }

/// Where a view at rectangle `r` inside a dialog goes in the dialog's client area. The toolkit's
/// dialog spends a title bar row above its frame; the program's dialogs keep their row 1 empty,
/// so one row up puts the view on the very screen cell the rectangle names.
inline finalcut::FPoint view_position(const TRect& r) { return finalcut::FPoint { r.a.x, r.a.y - 1 }; }

inline finalcut::FSize rect_size(const TRect& r)
{
    return finalcut::FSize { static_cast<std::size_t>(r.width()), static_cast<std::size_t>(r.height()) };
}

}

// Event kinds; the program looks at command events only.
constexpr std::uint16_t evNothing = 0x0000;
constexpr std::uint16_t evCommand = 0x0100;

struct TEvent {
    std::uint16_t what { evNothing };
    struct {
        std::uint16_t command { 0 };
    } message;
};

// Command codes.
constexpr std::uint16_t cmValid = 0;
constexpr std::uint16_t cmQuit = 1;
constexpr std::uint16_t cmMenu = 3;
constexpr std::uint16_t cmHelp = 9;
constexpr std::uint16_t cmOK = 10;
constexpr std::uint16_t cmCancel = 11;
constexpr std::uint16_t cmAbout = 100;
constexpr std::uint16_t cmDriveC = 101;
constexpr std::uint16_t cmDriveD = 102;
constexpr std::uint16_t cmProtocol = 200;
constexpr std::uint16_t cmIntoCMOS = 201;

// Window flags of a dialog.
constexpr std::uint8_t wfMove = 0x01;
constexpr std::uint8_t wfGrow = 0x02;
constexpr std::uint8_t wfClose = 0x04;
constexpr std::uint8_t wfZoom = 0x08;

// Button flags.
constexpr std::uint16_t bfNormal = 0x00;
constexpr std::uint16_t bfDefault = 0x01;

/// A palette: colour numbers of a view mapped to entries of its owner's palette.
class TPalette {
public:
    TPalette(const char* data, std::size_t length) : m_entries(data, data + length) { }
    std::size_t size() const { return m_entries.size(); }
    std::uint8_t operator[](std::size_t index) const { return static_cast<std::uint8_t>(m_entries.at(index)); }

private:
    std::vector<char> m_entries;
};
