#pragma once
// Where the brush strokes of a grabbed picture lie against the solid they
// outline: the strokes are dark ink over a white background, drawn along the
// silhouettes and cut outlines, so none lies far outside what the same view
// shows without them.

#include <algorithm>

#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace stroke_pixels {

inline bool white(const QColor& c) {
    return c.red() > 245 && c.green() > 245 && c.blue() > 245;
}
// The brush's ink, a dark grey, where its alpha is strong.
inline bool dark(const QColor& c) {
    return std::max({c.red(), c.green(), c.blue()}) < 100;
}

// The box of every pixel that is not background (empty when there is none).
inline QRect drawn_box(const QImage& picture) {
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!white(picture.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Dark pixels of withStrokes more than margin pixels outside the box of what
// withoutStrokes (the same view, strokes off) draws.
inline int dark_outside(const QImage& withStrokes, const QImage& withoutStrokes, int margin) {
    const QRect near = drawn_box(withoutStrokes).adjusted(-margin, -margin, margin, margin);
    int count = 0;
    for (int y = 0; y < withStrokes.height(); ++y)
        for (int x = 0; x < withStrokes.width(); ++x)
            if (!near.contains(x, y) && dark(withStrokes.pixelColor(x, y)))
                ++count;
    return count;
}

// Dark pixels that the strokes add to the picture.
inline int dark_added(const QImage& withStrokes, const QImage& withoutStrokes) {
    int count = 0;
    for (int y = 0; y < std::min(withStrokes.height(), withoutStrokes.height()); ++y)
        for (int x = 0; x < std::min(withStrokes.width(), withoutStrokes.width()); ++x)
            if (dark(withStrokes.pixelColor(x, y)) && !dark(withoutStrokes.pixelColor(x, y)))
                ++count;
    return count;
}

} // namespace stroke_pixels
