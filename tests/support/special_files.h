#pragma once
// Paths that are not regular files, for the loaders' refusal tests: a FIFO
// with no writer (opening it for reading blocks for good) and a symbolic link
// to /dev/zero (reading it never ends). A loader that opens either hangs or
// fills memory; one that refuses them prints its line at once.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace Tamb::testing {

// A FIFO at path (an old one is replaced); false when it cannot be made.
inline bool make_fifo(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// A symbolic link at path to /dev/zero (an old one is replaced).
inline bool make_zero_link(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    std::filesystem::create_symlink("/dev/zero", path, error);
    return !error;
}

} // namespace Tamb::testing
