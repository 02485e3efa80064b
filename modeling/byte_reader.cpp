#include "modeling/byte_reader.h"

#include <bit>
#include <istream>
#include <iterator>

bool ByteReader::take(std::size_t n, const unsigned char*& at) {
    if (n > remaining())
        return false;
    at = reinterpret_cast<const unsigned char*>(bytes_.data()) + offset_;
    offset_ += n;
    return true;
}

bool ByteReader::read_i32(std::int32_t& value) {
    const unsigned char* b = nullptr;
    if (!take(4, b))
        return false;
    const std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                            std::uint32_t(b[3]) << 24;
    value = std::bit_cast<std::int32_t>(u);
    return true;
}

bool ByteReader::read_f64(double& value) {
    const unsigned char* b = nullptr;
    if (!take(8, b))
        return false;
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = u << 8 | b[i];
    value = std::bit_cast<double>(u);
    return true;
}

bool ByteReader::read_flag(bool& value) {
    const unsigned char* b = nullptr;
    if (!take(1, b) || b[0] > 1)
        return false;
    value = b[0] == 1;
    return true;
}

bool ByteReader::read_vec2(Tamb::Vec2d& value) {
    if (remaining() < 16)
        return false;
    read_f64(value[0]);
    read_f64(value[1]);
    return true;
}

bool ByteReader::read_vec3(Tamb::Vec3d& value) {
    if (remaining() < 24)
        return false;
    read_f64(value[0]);
    read_f64(value[1]);
    read_f64(value[2]);
    return true;
}

bool ByteReader::read_count(std::size_t& count, std::size_t minRecordBytes) {
    std::int32_t n = 0;
    if (!read_i32(n))
        return false;
    if (n < 0 || static_cast<std::size_t>(n) > remaining() / minRecordBytes)
        return false;
    count = static_cast<std::size_t>(n);
    return true;
}

bool ByteReader::read_string(std::string& text) {
    std::size_t length = 0;
    const unsigned char* b = nullptr;
    if (!read_count(length, 1) || !take(length, b))
        return false;
    const std::string_view raw(reinterpret_cast<const char*>(b), length);
    text = std::string(raw.substr(0, raw.find('\0')));
    return true;
}

bool ByteReader::read_points(std::size_t count, std::vector<Tamb::Vec2d>& points) {
    if (count > remaining() / 16)
        return false;
    points.resize(count);
    for (Tamb::Vec2d& p : points)
        read_vec2(p);
    return true;
}

bool ByteReader::read_doubles(std::size_t count, std::vector<double>& values) {
    if (count > remaining() / 8)
        return false;
    values.resize(count);
    for (double& v : values)
        read_f64(v);
    return true;
}

bool read_stream_bytes(std::istream& in, std::string& bytes) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
