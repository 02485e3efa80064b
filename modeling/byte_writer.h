#pragma once
// Writing of the little-endian step-file fields to a byte stream: int32
// counts, IEEE 754 doubles, one-byte flags, strings as an int32 byte count
// and the bytes. The byte order is explicit, not the machine's.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "util/vector.h"

class ByteWriter {
  public:
    explicit ByteWriter(std::ostream& out) : out_(out) {}

    void i32(std::int32_t value);
    // A container size as an int32 count.
    void count(std::size_t value) { i32(static_cast<std::int32_t>(value)); }
    void f64(double value);
    void flag(bool value);
    void vec2(const Tamb::Vec2d& value);
    void vec3(const Tamb::Vec3d& value);
    void string(const std::string& text);
    // The count, then the points.
    void points(const std::vector<Tamb::Vec2d>& points);
    // count raw bytes.
    void bytes(const void* data, std::size_t count);

  private:
    std::ostream& out_;
};
