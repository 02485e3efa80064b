#pragma once
// Image files for the decoding and upload tests, written with stb_image_write
// into the test temporary directory.

#include <cstddef>
#include <string>
#include <vector>

namespace fixtures {

// Distinct bytes for a w x h x c picture, top row first as files store it.
std::vector<unsigned char> patternPixels(std::size_t width, std::size_t height, int channels);

// Writes the picture (top row first) as "<name>.<extension>" with extension
// "png", "bmp" or "jpg"; returns the path.
std::string writeImage(const std::string& name, const std::string& extension, std::size_t width,
                       std::size_t height, int channels, const std::vector<unsigned char>& topFirst);

// Writes bytes that are no image; returns the path.
std::string writeGarbage(const std::string& name);

// The same picture with its rows in reverse order.
std::vector<unsigned char> flipRows(const std::vector<unsigned char>& pixels, std::size_t width,
                                    std::size_t height, int channels);

} // namespace fixtures
