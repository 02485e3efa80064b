/*
 * Opens the file with stdio, lets stb_image decode it at its own channel count, checks the size
 * and channel count, and copies the rows in reverse order into a fresh DecodedImage. The output
 * replaces image only once every row is copied. The FILE and the decoder's buffer are both
 * released by their unique_ptr deleters on every return.
 */
#include "modeling/decoded_image.h"

#include <cstdio>
#include <cstring>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

bool decodeImage(const std::string& fileName, DecodedImage& image) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    int w = 0;
    int h = 0;
    int c = 0;
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> data(stbi_load_from_file(file.get(), &w, &h, &c, 0),
                                                              &stbi_image_free);
    // Asking for 0 channels keeps the file's own count, so any count outside 1 to 4 is refused
    // here.
    if (!data || w <= 0 || h <= 0 || c < 1 || c > 4) return false;

    DecodedImage decoded;
    decoded.width = static_cast<std::size_t>(w);
    decoded.height = static_cast<std::size_t>(h);
    decoded.channels = c;
    // Rows are tightly packed: a picture 3 wide in RGB has 9 bytes per row. For height 4, decoder
    // row 0 lands at row 3.
    const std::size_t rowBytes = decoded.width * static_cast<std::size_t>(c);
    decoded.pixels.resize(rowBytes * decoded.height);
    // The decoder gives the top row first; OpenGL wants the bottom row first.
    for (std::size_t i = 0; i < decoded.height; ++i)
        std::memcpy(decoded.pixels.data() + (decoded.height - 1 - i) * rowBytes, data.get() + i * rowBytes,
                    rowBytes);
    // A failure on any earlier return leaves image untouched.
    image = std::move(decoded);
    return true;
}
