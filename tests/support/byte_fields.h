#pragma once
// Fields of a file body read and written in place by the loaders' tests, in
// machine order (the fixtures assert it is little-endian).

#include <cstddef>
#include <cstring>
#include <string>

namespace Tamb::testing {

template <class T> T field(const std::string& bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <class T> void put(std::string& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

} // namespace Tamb::testing
