#pragma once
// Decoding of JPEG, PNG and BMP files into 8-bit pixels laid out as OpenGL
// takes them: rows from the bottom of the picture up, tightly packed, with the
// channel count stored in the file (1 grey, 2 grey+alpha, 3 RGB, 4 RGBA).
// No OpenGL here, so decoding is testable on its own.

#include <cstddef>
#include <string>
#include <vector>

struct DecodedImage {
    std::size_t width = 0;
    std::size_t height = 0;
    int channels = 0;
    // width * height * channels bytes; row 0 is the picture's bottom row.
    std::vector<unsigned char> pixels;
};

// False when the file cannot be opened or decoded; image is left as it was.
// The decoder's own failure text is not printed.
bool decodeImage(const std::string& fileName, DecodedImage& image);
