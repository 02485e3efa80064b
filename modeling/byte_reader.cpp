#include "modeling/byte_reader.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <istream>
#include <streambuf>
#include <system_error>

#include "util/regular_file_reader.h"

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

bool ByteReader::read_finite(double& value) {
    if (remaining() < 8)
        return false;
    const std::size_t at = offset_;
    double v = 0.0;
    read_f64(v);
    if (!std::isfinite(v)) {
        offset_ = at;
        return false;
    }
    value = v;
    return true;
}

bool ByteReader::read_vec2(Tamb::Vec2d& value) {
    const std::size_t at = offset_;
    Tamb::Vec2d v;
    if (!read_finite(v[0]) || !read_finite(v[1])) {
        offset_ = at;
        return false;
    }
    value = v;
    return true;
}

bool ByteReader::read_vec3(Tamb::Vec3d& value) {
    const std::size_t at = offset_;
    Tamb::Vec3d v;
    if (!read_finite(v[0]) || !read_finite(v[1]) || !read_finite(v[2])) {
        offset_ = at;
        return false;
    }
    value = v;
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

bool ByteReader::append_points(std::size_t count, std::vector<Tamb::Vec2d>& points) {
    if (count > remaining() / 16)
        return false;
    const std::size_t at = offset_;
    const std::size_t size = points.size();
    points.resize(size + count);
    for (std::size_t i = size; i < points.size(); ++i)
        if (!read_vec2(points[i])) {
            points.resize(size);
            offset_ = at;
            return false;
        }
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

bool ByteReader::read_bytes(std::size_t count, void* out) {
    const unsigned char* b = nullptr;
    if (!take(count, b))
        return false;
    if (count > 0)
        std::memcpy(out, b, count);
    return true;
}

bool ByteReader::skip(std::size_t count) {
    const unsigned char* b = nullptr;
    return take(count, b);
}

namespace {

constexpr std::size_t ReadChunk = std::size_t(1) << 16;

// Appends up to ReadChunk bytes; returns how many came. Throws what the
// stream buffer throws.
std::size_t read_chunk(std::streambuf& buf, std::string& bytes) {
    const std::size_t at = bytes.size();
    bytes.resize(at + ReadChunk);
    const std::streamsize got = buf.sgetn(bytes.data() + at, static_cast<std::streamsize>(ReadChunk));
    const std::size_t n = got > 0 ? static_cast<std::size_t>(got) : 0;
    bytes.resize(at + n);
    return n;
}

// The bytes from the current position to the end, 0 when the stream cannot
// tell; false when the position could not be restored.
bool bytes_left(std::streambuf& buf, std::size_t& left) {
    left = 0;
    const std::streampos at = buf.pubseekoff(0, std::ios::cur, std::ios::in);
    if (at == std::streampos(-1))
        return true;
    const std::streampos end = buf.pubseekoff(0, std::ios::end, std::ios::in);
    if (buf.pubseekpos(at, std::ios::in) != at)
        return false;
    if (end != std::streampos(-1) && end > at)
        left = static_cast<std::size_t>(end - at);
    return true;
}

} // namespace

bool read_stream_bytes(std::istream& in, std::string& bytes) {
    std::streambuf* buf = in.rdbuf();
    if (!buf || !in.good())
        return false;
    std::string read;
    try {
        // The size is asked only once a first chunk came: a directory opened
        // as a file fails that read, and reports nonsense sizes.
        if (read_chunk(*buf, read) == ReadChunk) {
            std::size_t left = 0;
            if (!bytes_left(*buf, left))
                return false;
            // One more chunk of room, for the last read that finds the end.
            if (left > 0 && left < read.max_size() - 2 * ReadChunk)
                read.reserve(read.size() + left + ReadChunk);
            while (read_chunk(*buf, read) == ReadChunk) {
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    bytes = std::move(read);
    return true;
}

FileBytes read_file_bytes(const std::string& path, std::string& bytes) {
    Tamb::RegularFileReader file(path);
    if (!file.is_open())
        return FileBytes::NotOpened;
    std::string read;
    try {
        // One allocation of the file's size; a file that grows meanwhile is
        // read on to its end.
        if (file.size_at_open() > 0 && file.size_at_open() < read.max_size())
            read.resize(static_cast<std::size_t>(file.size_at_open()));
        std::size_t filled = 0;
        std::vector<char> chunk;
        for (;;) {
            const bool grown = filled == read.size();
            if (grown && chunk.empty())
                chunk.resize(ReadChunk);
            char* to = grown ? chunk.data() : read.data() + filled;
            const std::size_t room = grown ? chunk.size() : read.size() - filled;
            const std::ptrdiff_t got = file.read(to, room);
            if (got < 0)
                return FileBytes::NotRead;
            if (got == 0)
                break;
            if (grown)
                read.append(chunk.data(), static_cast<std::size_t>(got));
            filled += static_cast<std::size_t>(got);
        }
        read.resize(filled);
    } catch (const std::exception&) {
        return FileBytes::NotRead;
    }
    bytes = std::move(read);
    return FileBytes::Read;
}
