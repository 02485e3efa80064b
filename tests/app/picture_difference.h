#pragma once
// Pixel comparisons of two frames read from the same off-screen target
// (RGBA bytes, rows bottom-up), on the colour channels the screen shows; and
// side-by-side grabs of such pairs for a person to look at.

#include <string>
#include <vector>

struct PictureDifference {
    // Largest difference of one channel, and its mean over all channels.
    int largest = 0;
    double mean = 0.0;
    // Pixels with a channel more than one level off.
    long differing = 0;
};

PictureDifference picture_difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

// Pixels where the two frames differ by more than one level, counted only
// where neither frame shows the colour `rgb` (to within `level`): how well
// two pictures agree away from what was drawn in that colour.
long differing_away_from(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                         const unsigned char* rgb, int level);

// With LUMIVO_FRAME_SHOTS naming a folder: writes <folder>/<name>.png holding
// `before` on the left and `after` on the right (width x height each).
void keep_side_by_side(const std::string& name, const std::vector<unsigned char>& before,
                       const std::vector<unsigned char>& after, int width, int height);
