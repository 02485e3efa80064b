/*
 * Compares two RGBA frames on their red, green and blue bytes, ignoring alpha, and writes
 * side-by-side PNG grabs through stb_image_write. Both comparisons walk the shorter buffer four
 * bytes at a time. A pixel counts as different once any colour channel differs by more than one
 * level.
 */
#include "picture_difference.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

PictureDifference picture_difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    PictureDifference d;
    const std::size_t size = std::min(a.size(), b.size());
    double sum = 0.0;
    std::size_t channels = 0;
    // The condition i + 2 < size keeps all three colour bytes in range when the shorter buffer
    // ends mid-pixel. Extra bytes in the longer buffer are not compared.
    for (std::size_t i = 0; i + 2 < size; i += 4) {
        bool off = false;
        for (std::size_t k = 0; k < 3; ++k) {
            const int delta = std::abs(int(a[i + k]) - int(b[i + k]));
            d.largest = std::max(d.largest, delta);
            sum += delta;
            ++channels;
            off = off || delta > 1;
        }
        d.differing += off ? 1 : 0;
    }
    // For example, pixels (10, 20, 30) and (12, 20, 27) give largest 3, mean 5/3 and differing 1.
    // Empty input gives all zeros.
    d.mean = channels ? sum / static_cast<double>(channels) : 0.0;
    return d;
}

long differing_away_from(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                         const unsigned char* rgb, int level) {
    // The pixel shows `rgb` only when all three channels lie within `level` of it.
    const auto shows = [rgb, level](const std::vector<unsigned char>& p, std::size_t i) {
        for (std::size_t k = 0; k < 3; ++k)
            if (std::abs(int(p[i + k]) - int(rgb[k])) > level)
                return false;
        return true;
    };
    long count = 0;
    const std::size_t size = std::min(a.size(), b.size());
    for (std::size_t i = 0; i + 2 < size; i += 4) {
        // Pixels where either frame shows the colour are left out, so only pixels away from that
        // colour are counted.
        if (shows(a, i) || shows(b, i))
            continue;
        for (std::size_t k = 0; k < 3; ++k)
            if (std::abs(int(a[i + k]) - int(b[i + k])) > 1) {
                ++count;
                break;
            }
    }
    return count;
}

void keep_side_by_side(const std::string& name, const std::vector<unsigned char>& before,
                       const std::vector<unsigned char>& after, int width, int height) {
    const char* folder = std::getenv("LUMIVO_FRAME_SHOTS");
    // Nothing is written unless the folder is named and both frames hold at least width × height
    // RGBA pixels.
    if (!folder || before.size() < std::size_t(width) * height * 4 || after.size() < before.size())
        return;
    const auto w = static_cast<std::size_t>(width);
    // The output is RGB and two frames wide: 2 × w × h × 3 bytes.
    std::vector<unsigned char> out(2 * w * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (std::size_t x = 0; x < 2 * w; ++x) {
            const std::vector<unsigned char>& from = x < w ? before : after;
            // GL rows run bottom-up, image rows top-down.
            const std::size_t in = ((static_cast<std::size_t>(height - 1 - y)) * w + x % w) * 4;
            const std::size_t at = (static_cast<std::size_t>(y) * 2 * w + x) * 3;
            std::copy(from.begin() + static_cast<long>(in), from.begin() + static_cast<long>(in) + 3,
                      out.begin() + static_cast<long>(at));
        }
    const std::string path = std::string(folder) + "/" + name + ".png";
    stbi_write_png(path.c_str(), 2 * width, height, 3, out.data(), 2 * width * 3);
}
