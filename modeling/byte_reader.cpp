/*
 * Reads little-endian binary values either from bytes in memory or through a ByteWindow, which
 * caches chunks of a seekable ByteSource. Every ByteReader read goes through take, read_bytes or
 * skip, which check remaining() before advancing offset_. The multi-value reads rewind offset_ on
 * failure, so a failed vector, string or array read leaves the position unchanged. StreamBytes
 * gives a seekable stream a windowed StreamByteSource and reads any other stream whole with
 * read_stream_bytes. read_file_bytes loads a regular file with one allocation of the size it had
 * at open.
 */
#include "modeling/byte_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <istream>
#include <streambuf>
#include <system_error>
#include <utility>

#include "util/regular_file_reader.h"

// With a window, the returned pointer is into the window's buffer and stays valid only until the
// window's next refill.
bool ByteReader::take(std::size_t n, const unsigned char*& at) {
    if (n > remaining())
        return false;
    if (window_) {
        at = window_->at(offset_, n);
        if (!at)
            return false;
    } else {
        at = reinterpret_cast<const unsigned char*>(data_) + offset_;
    }
    offset_ += n;
    return true;
}

bool ByteReader::at_end() const {
    // With a window, the end also requires the source to have nothing past its size, so a source
    // that grew is not taken as fully read.
    return remaining() == 0 && (!window_ || window_->ends_at_size());
}

bool ByteReader::read_u8(std::uint8_t& value) {
    const unsigned char* b = nullptr;
    if (!take(1, b))
        return false;
    value = b[0];
    return true;
}

bool ByteReader::read_u32(std::uint32_t& value) {
    const unsigned char* b = nullptr;
    if (!take(4, b))
        return false;
    // Little-endian: bytes 01 02 03 04 give 0x04030201.
    value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
            std::uint32_t(b[3]) << 24;
    return true;
}

bool ByteReader::read_i32(std::int32_t& value) {
    std::uint32_t u = 0;
    if (!read_u32(u))
        return false;
    // Reinterprets the bits as two's complement, so 0xFFFFFFFF gives -1.
    value = std::bit_cast<std::int32_t>(u);
    return true;
}

bool ByteReader::read_f64(double& value) {
    const unsigned char* b = nullptr;
    if (!take(8, b))
        return false;
    std::uint64_t u = 0;
    // The highest-offset byte goes in first and ends up on top, so the eight bytes are assembled
    // little-endian before the bits are reinterpreted as a double.
    for (int i = 7; i >= 0; --i)
        u = u << 8 | b[i];
    value = std::bit_cast<double>(u);
    return true;
}

bool ByteReader::read_flag(bool& value) {
    const unsigned char* b = nullptr;
    // Only bytes 0 and 1 are flags; any other value fails.
    if (!take(1, b) || b[0] > 1)
        return false;
    value = b[0] == 1;
    return true;
}

bool ByteReader::read_finite(double& value) {
    const std::size_t at = offset_;
    double v = 0.0;
    if (!read_f64(v))
        return false;
    if (!std::isfinite(v)) {
        // Rewinding over a non-finite value leaves the position where the call found it.
        offset_ = at;
        return false;
    }
    value = v;
    return true;
}

bool ByteReader::read_vec2(Tamb::Vec2d& value) {
    const std::size_t at = offset_;
    Tamb::Vec2d v;
    // A failure on the second component rewinds over the first too, so both are read or neither.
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
    // The count must be non-negative and must fit the remaining bytes at minRecordBytes each; e.g.
    // 100 bytes left with 16-byte records allow at most 6. minRecordBytes must be non-zero, and
    // dividing avoids overflow.
    if (n < 0 || static_cast<std::size_t>(n) > remaining() / minRecordBytes)
        return false;
    count = static_cast<std::size_t>(n);
    return true;
}

bool ByteReader::read_string(std::string& text) {
    const std::size_t at = offset_;
    std::size_t length = 0;
    if (!read_count(length, 1))
        return false;
    std::string raw(length, '\0');
    if (!read_bytes(length, raw.data())) {
        offset_ = at;
        return false;
    }
    // The stored bytes are cut at the first NUL, so "ab" followed by two NULs gives "ab"; without
    // a NUL, find returns npos and the full length stays.
    raw.resize(std::min(raw.find('\0'), raw.size()));
    text = std::move(raw);
    return true;
}

bool ByteReader::append_points(std::size_t count, std::vector<Tamb::Vec2d>& points) {
    // Checking up front at 16 bytes per point keeps a huge count from resizing points before any
    // read.
    if (count > remaining() / 16)
        return false;
    const std::size_t at = offset_;
    const std::size_t size = points.size();
    points.resize(size + count);
    for (std::size_t i = size; i < points.size(); ++i)
        if (!read_vec2(points[i])) {
            // On failure, points shrinks back and the position rewinds, so nothing partial is
            // appended.
            points.resize(size);
            offset_ = at;
            return false;
        }
    return true;
}

bool ByteReader::read_doubles(std::size_t count, std::vector<double>& values) {
    if (count > remaining() / 8)
        return false;
    const std::size_t at = offset_;
    // values is replaced only on success; unlike read_finite, non-finite values are accepted here.
    std::vector<double> read(count);
    for (double& v : read)
        if (!read_f64(v)) {
            offset_ = at;
            return false;
        }
    values = std::move(read);
    return true;
}

bool ByteReader::read_bytes(std::size_t count, void* out) {
    if (count > remaining())
        return false;
    if (window_) {
        if (!window_->copy(offset_, count, out))
            return false;
    } else if (count > 0) {
        std::memcpy(out, data_ + offset_, count);
    }
    offset_ += count;
    return true;
}

bool ByteReader::skip(std::size_t count) {
    if (count > remaining())
        return false;
    offset_ += count;
    return true;
}

const unsigned char* ByteWindow::at(std::uint64_t offset, std::size_t n) {
    // A hit needs [offset, offset + n) inside the filled range: with begin_ 100 and filled_ 50,
    // offset 120 serves n = 30 but not n = 31.
    if (offset >= begin_ && offset - begin_ + n <= filled_)
        return reinterpret_cast<const unsigned char*>(buffer_.data()) + (offset - begin_);
    // A request larger than the buffer or running past the source's size cannot be served.
    if (n > Capacity || offset + n > size())
        return nullptr;
    // A small file takes a buffer of its own size only.
    if (buffer_.empty())
        buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(Capacity, size())));
    // The refill starts at offset and takes as much as the buffer holds or the source has left, so
    // following sequential reads hit the buffer.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size() - offset));
    const std::ptrdiff_t got = source_.read_at(offset, buffer_.data(), want);
    begin_ = offset;
    // A failed read leaves filled_ at 0, so the next request refetches.
    filled_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (filled_ < n)
        return nullptr;
    return reinterpret_cast<const unsigned char*>(buffer_.data());
}

bool ByteWindow::copy(std::uint64_t offset, std::size_t count, void* out) {
    if (count == 0)
        return true;
    // Small copies go through the buffer; larger ones are read straight into out in a loop until
    // count bytes have arrived, failing on an error or an early end.
    if (count <= Capacity) {
        const unsigned char* b = at(offset, count);
        if (!b)
            return false;
        std::memcpy(out, b, count);
        return true;
    }
    // A large block goes straight to its place.
    char* to = static_cast<char*>(out);
    std::size_t done = 0;
    while (done < count) {
        const std::ptrdiff_t got = source_.read_at(offset + done, to + done, count - done);
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

namespace {

constexpr std::size_t ReadChunk = std::size_t(1) << 16;

// Appends up to ReadChunk bytes; returns how many came. Throws what the
// stream buffer throws.
std::size_t read_chunk(std::streambuf& buf, std::string& bytes) {
    const std::size_t at = bytes.size();
    // The string grows by a full chunk and is then trimmed to what sgetn delivered.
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
    // A stream that cannot report its position is not an error; left stays 0 and reading goes on
    // without a reserve.
    if (at == std::streampos(-1))
        return true;
    const std::streampos end = buf.pubseekoff(0, std::ios::end, std::ios::in);
    // Seeking to the end moves the position; not getting back would lose bytes, so it fails the
    // read.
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
            // A chunk that comes back short marks the end.
            while (read_chunk(*buf, read) == ReadChunk) {
            }
        }
    } catch (const std::exception&) {
        // Exceptions from the stream buffer or from allocation fail the read and leave bytes
        // untouched.
        return false;
    }
    // bytes is replaced only on success.
    bytes = std::move(read);
    return true;
}

namespace {

// The bytes of a seekable stream buffer from start, size of them.
class StreamByteSource final : public ByteSource {
  public:
    StreamByteSource(std::streambuf& buf, std::streampos start, std::uint64_t size)
        : buf_(buf), start_(start), size_(size) {}

    std::uint64_t size() const override { return size_; }

    std::ptrdiff_t read_at(std::uint64_t offset, char* to, std::size_t room) override {
        try {
            if (!seek(offset))
                return -1;
            const std::streamsize got = buf_.sgetn(to, static_cast<std::streamsize>(room));
            return got > 0 ? static_cast<std::ptrdiff_t>(got) : 0;
        } catch (const std::exception&) {
            return -1;
        }
    }

    bool ends_at_size() override {
        try {
            // Succeeds only when seeking to size_ works and no byte follows, so data appended
            // after sizing is noticed.
            return seek(size_) && buf_.sgetc() == std::streambuf::traits_type::eof();
        } catch (const std::exception&) {
            return false;
        }
    }

  private:
    bool seek(std::uint64_t offset) {
        // Offsets count from the stream position taken at construction.
        const std::streampos to = start_ + static_cast<std::streamoff>(offset);
        return buf_.pubseekpos(to, std::ios::in) == to;
    }

    std::streambuf& buf_;
    std::streampos start_;
    std::uint64_t size_;
};

} // namespace

StreamBytes::StreamBytes(std::istream& in) {
    std::streambuf* buf = in.rdbuf();
    if (!buf || !in.good())
        return;
    try {
        // The length is asked only once a first byte came: a directory opened
        // as a file fails that read, and reports a nonsense length.
        if (buf->sgetc() == std::streambuf::traits_type::eof()) {
            // An empty stream is accepted with no window and an empty whole_, so reader() yields a
            // reader with nothing to read.
            ok_ = true;
            return;
        }
        const std::streampos at = buf->pubseekoff(0, std::ios::cur, std::ios::in);
        // The end is asked only when the current position is known, and the position must be
        // restored before the window may be used.
        const std::streampos end =
            at == std::streampos(-1) ? at : buf->pubseekoff(0, std::ios::end, std::ios::in);
        if (end != std::streampos(-1) && end >= at && buf->pubseekpos(at, std::ios::in) == at) {
            source_ = std::make_unique<StreamByteSource>(*buf, at, static_cast<std::uint64_t>(end - at));
            window_.emplace(*source_);
            ok_ = true;
            return;
        }
    } catch (const std::exception&) {
        return;
    }
    // A stream that cannot seek is read whole.
    ok_ = read_stream_bytes(in, whole_);
}

StreamBytes::~StreamBytes() = default;

ByteReader StreamBytes::reader() {
    return window_ ? ByteReader(*window_) : ByteReader(whole_);
}

std::uint64_t FileByteSource::size() const {
    return file_.size();
}

std::ptrdiff_t FileByteSource::read_at(std::uint64_t offset, char* to, std::size_t room) {
    return file_.read_at(offset, to, room);
}

bool FileByteSource::ends_at_size() {
    return file_.ends_at_size();
}

FileBytes read_file_bytes(const std::string& path, std::string& bytes, std::size_t sizeZeroBytes) {
    Tamb::RegularFileReader file(path, sizeZeroBytes);
    if (!file.is_open())
        return FileBytes::NotOpened;
    // A size that cannot fit a string is refused before any allocation.
    if (file.failed() || file.size() >= std::string().max_size())
        return FileBytes::NotRead;
    std::string read;
    try {
        // One allocation of the size at open; a file that yields more (it
        // grew, or is made as it is read) is refused by the reader.
        read.resize(static_cast<std::size_t>(file.size()));
        std::size_t filled = 0;
        for (;;) {
            char probe = 0;
            const bool full = filled == read.size();
            const std::ptrdiff_t got =
                full ? file.read(&probe, 1) : file.read(read.data() + filled, read.size() - filled);
            // A read error fails the whole load; 0 bytes marks the end.
            if (got < 0)
                return FileBytes::NotRead;
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        // A file that gave fewer bytes than its size at open is trimmed to what came.
        read.resize(filled);
    } catch (const std::exception&) {
        return FileBytes::NotRead;
    }
    // bytes is replaced only when the result is Read.
    bytes = std::move(read);
    return FileBytes::Read;
}
