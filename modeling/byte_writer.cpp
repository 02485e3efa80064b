/*
 * Writes each field to the stream one byte at a time, least significant byte first, so the output
 * is the same on any machine. Vectors, strings and point lists are built from the i32 and f64
 * writers, with strings and point lists led by a count; a failed write shows only in the stream's
 * state.
 */
#include "modeling/byte_writer.h"

#include <bit>
#include <ostream>

void ByteWriter::i32(std::int32_t value) {
    // bit_cast keeps the two's-complement bits, so -1 is written as ff ff ff ff.
    const auto u = std::bit_cast<std::uint32_t>(value);
    const char b[4] = {static_cast<char>(u & 0xff), static_cast<char>(u >> 8 & 0xff),
                       static_cast<char>(u >> 16 & 0xff), static_cast<char>(u >> 24 & 0xff)};
    out_.write(b, 4);
}

void ByteWriter::f64(double value) {
    auto u = std::bit_cast<std::uint64_t>(value);
    char b[8];
    // Low byte first: 1.0, bits 0x3FF0000000000000, is written as 00 00 00 00 00 00 f0 3f.
    for (char& c : b) {
        c = static_cast<char>(u & 0xff);
        u >>= 8;
    }
    out_.write(b, 8);
}

void ByteWriter::flag(bool value) {
    out_.put(value ? 1 : 0);
}

void ByteWriter::vec2(const Tamb::Vec2d& value) {
    f64(value[0]);
    f64(value[1]);
}

void ByteWriter::vec3(const Tamb::Vec3d& value) {
    f64(value[0]);
    f64(value[1]);
    f64(value[2]);
}

void ByteWriter::string(const std::string& text) {
    count(text.size());
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void ByteWriter::points(const std::vector<Tamb::Vec2d>& points) {
    count(points.size());
    for (const Tamb::Vec2d& p : points)
        vec2(p);
}

void ByteWriter::bytes(const void* data, std::size_t count) {
    // Skipping an empty block lets data be null when count is 0.
    if (count > 0)
        out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(count));
}
