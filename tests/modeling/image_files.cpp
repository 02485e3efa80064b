/*
 * Writes test picture files into the gtest temporary directory with stb_image_write, and makes the
 * pixel bytes they hold. Pixel vectors are packed rows of width times channels bytes, top row
 * first; flipRows turns them bottom row first.
 */
#include "tests/modeling/image_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fixtures {

std::vector<unsigned char> patternPixels(std::size_t width, std::size_t height, int channels) {
    std::vector<unsigned char> pixels(width * height * static_cast<std::size_t>(channels));
    // Byte i is (7i + 3) mod 251, so the first bytes are 3, 10, 17, and byte 36 wraps to 4.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 7 + 3) % 251);
    return pixels;
}

std::string writeImage(const std::string& name, const std::string& extension, std::size_t width,
                       std::size_t height, int channels, const std::vector<unsigned char>& topFirst) {
    const std::string path = ::testing::TempDir() + name + "." + extension;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // An extension other than png, bmp or jpg leaves ok at 0, so the expectation fails but the
    // path is still returned.
    int ok = 0;
    if (extension == "png") ok = stbi_write_png(path.c_str(), w, h, channels, topFirst.data(), w * channels);
    if (extension == "bmp") ok = stbi_write_bmp(path.c_str(), w, h, channels, topFirst.data());
    // 95 is the JPEG quality on stb's 1 to 100 scale, so read-back bytes are close but not exact.
    if (extension == "jpg") ok = stbi_write_jpg(path.c_str(), w, h, channels, topFirst.data(), 95);
    EXPECT_NE(ok, 0) << "could not write " << path;
    return path;
}

std::string writeGarbage(const std::string& name) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << "this is not a picture\n";
    return path;
}

std::vector<unsigned char> flipRows(const std::vector<unsigned char>& pixels, std::size_t width,
                                    std::size_t height, int channels) {
    const std::size_t row = width * static_cast<std::size_t>(channels);
    std::vector<unsigned char> flipped(pixels.size());
    // Row i lands at height - 1 - i; with height 3, rows 0, 1, 2 go to 2, 1, 0.
    for (std::size_t i = 0; i < height; ++i)
        std::memcpy(flipped.data() + (height - 1 - i) * row, pixels.data() + i * row, row);
    return flipped;
}

} // namespace fixtures
