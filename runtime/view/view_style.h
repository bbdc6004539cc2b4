// The view's look: colours the program gives as 0xRRGGBB, and the defaults
// used where the program gives none (-1).
#pragma once

#include <QColor>

namespace engine::view {

inline QColor Rgb(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A text colour that reads well on `background`: black on light, white on dark.
inline QColor ContrastText(const QColor& background) {
    const int luma =
        (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luma < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

// Panel background and the read-out field of a numeric indicator.
inline QColor PanelColor() { return QColor(0xEC, 0xED, 0xEF); }
inline QColor ReadoutColor() { return QColor(0xF7, 0xF8, 0xF2); }
// Plot area, its frame and its grid.
inline QColor PlotAreaColor() { return QColor(Qt::white); }
inline QColor AxisColor() { return QColor(0x50, 0x55, 0x5C); }
inline QColor GridColor() { return QColor(0xD4, 0xD7, 0xDB); }

// Graph cursors: cursor 1 blue, then orange, purple, teal, repeating.
inline QColor CursorColor(int number) {
    static const QColor colors[] = {QColor(0x1F, 0x4F, 0xD0), QColor(0xD0, 0x70, 0x00),
                                    QColor(0x80, 0x30, 0xA0), QColor(0x00, 0x80, 0x80)};
    const int i = number < 1 ? 0 : (number - 1) % 4;
    return colors[i];
}

// Point size of the application font.
constexpr int kDefaultPointSize = 9;

} // namespace engine::view
