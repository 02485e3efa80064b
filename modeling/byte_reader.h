#pragma once
// Bounds-checked reading of little-endian binary fields, from bytes in memory
// or from a file or stream fetched only as the fields are read (ByteWindow).
// Every read checks the bytes left and fails instead of reading past the end;
// a failed read leaves its output alone. The bytes left are known before any
// is read (a file's size at open), so counts are checked against them before
// anything is allocated or fetched: a file whose first count cannot fit is
// refused after reading that count, however large the file. Points, corners
// and colours are geometry that later steps compute with, so the vector
// reads refuse components that are not finite.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/vector.h"

namespace Tamb {
class RegularFileReader;
}

// Where a ByteWindow fetches its bytes: a known number of them, read at any
// offset.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Up to room bytes at offset (below size()): how many came, fewer than
    // asked only where the source ended early; -1 when reading failed.
    virtual std::ptrdiff_t read_at(std::uint64_t offset, char* to, std::size_t room) = 0;
    // Nothing follows the size() bytes (a file that grew, or is made as it
    // is read, holds more than it said).
    virtual bool ends_at_size() = 0;
};

// The bytes of a source seen through one buffer of at most Capacity bytes,
// refilled where the reader goes: a reader holds no more of a file than that,
// and a check that skips a block fetches none of it. ByteReaders copied from
// one another share the window.
class ByteWindow {
  public:
    static constexpr std::size_t Capacity = std::size_t(1) << 16;

    explicit ByteWindow(ByteSource& source) : source_(source) {}

    std::uint64_t size() const { return source_.size(); }
    // n bytes (at most Capacity) at offset, all below size(): null when they
    // could not be read. Valid until the next call.
    const unsigned char* at(std::uint64_t offset, std::size_t n);
    // count bytes at offset to out; false when they could not all be read.
    bool copy(std::uint64_t offset, std::size_t count, void* out);
    bool ends_at_size() { return source_.ends_at_size(); }

  private:
    ByteSource& source_;
    std::vector<char> buffer_;
    std::uint64_t begin_ = 0;
    std::size_t filled_ = 0;
};

class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : data_(bytes.data()), size_(bytes.size()) {}
    // The window's bytes, fetched as they are read.
    explicit ByteReader(ByteWindow& window)
        : window_(&window), size_(static_cast<std::size_t>(window.size())) {}

    std::size_t remaining() const { return size_ - offset_; }
    // The body is the whole file: a reader that is done checks this. Over a
    // window, also that the source holds nothing more.
    bool at_end() const;

    bool read_i32(std::int32_t& value);
    bool read_u32(std::uint32_t& value);
    // One byte, any value.
    bool read_u8(std::uint8_t& value);
    // IEEE 754 binary64; any bit pattern, non-finite ones included.
    bool read_f64(double& value);
    // A double that must be finite.
    bool read_finite(double& value);
    // One byte that must be 0 (false) or 1 (true).
    bool read_flag(bool& value);
    // Two or three finite doubles.
    bool read_vec2(Tamb::Vec2d& value);
    bool read_vec3(Tamb::Vec3d& value);
    // An int32 count of records of at least minRecordBytes each (> 0): fails
    // when negative or when that many records cannot fit in the bytes left.
    bool read_count(std::size_t& count, std::size_t minRecordBytes);
    // An int32 byte count (0 to the bytes left) and that many bytes; the
    // result is the text up to the first zero byte.
    bool read_string(std::string& text);
    // count points (finite, as read_vec2) appended to points; fails before
    // allocating when they cannot fit.
    bool append_points(std::size_t count, std::vector<Tamb::Vec2d>& points);
    // count doubles, any bit pattern; fails before allocating when they
    // cannot fit.
    bool read_doubles(std::size_t count, std::vector<double>& values);
    // count raw bytes copied to out; fails, copying nothing, when they are
    // not all there.
    bool read_bytes(std::size_t count, void* out);
    // Passes over count bytes, fetching none; fails, moving nothing, when
    // they are not all there.
    bool skip(std::size_t count);

  private:
    // n at most ByteWindow::Capacity.
    bool take(std::size_t n, const unsigned char*& at);

    const char* data_ = nullptr;
    ByteWindow* window_ = nullptr;
    std::size_t size_ = 0;
    std::size_t offset_ = 0;
};

// The bytes of a stream from its position to its end, for a ByteReader:
// fetched as they are read when the stream can tell its length and seek,
// read whole first when it cannot. Not ok() when the stream is not good to
// start with or reading it fails (a directory opened as a file, for one);
// nothing the stream throws gets out.
class StreamBytes {
  public:
    explicit StreamBytes(std::istream& in);
    ~StreamBytes();
    StreamBytes(const StreamBytes&) = delete;
    StreamBytes& operator=(const StreamBytes&) = delete;

    bool ok() const { return ok_; }
    ByteReader reader();

  private:
    bool ok_ = false;
    std::string whole_;
    std::unique_ptr<ByteSource> source_;
    std::optional<ByteWindow> window_;
};

// The whole rest of the stream. False, with bytes untouched, when the stream
// is not good to start with or reading it fails (a directory opened as a
// file, for one); nothing it throws gets out. Reads the stream buffer
// directly, so the stream's exception mask plays no part; a seekable stream
// is read into one allocation of its size.
bool read_stream_bytes(std::istream& in, std::string& bytes);

// A regular file as a ByteSource (util/regular_file_reader.h).
class FileByteSource final : public ByteSource {
  public:
    explicit FileByteSource(Tamb::RegularFileReader& file) : file_(file) {}
    std::uint64_t size() const override;
    std::ptrdiff_t read_at(std::uint64_t offset, char* to, std::size_t room) override;
    bool ends_at_size() override;

  private:
    Tamb::RegularFileReader& file_;
};

// How reading a whole file went.
enum class FileBytes { NotOpened, NotRead, Read };

// The whole file at path into bytes (untouched unless Read), in one
// allocation of the size it reported at open. Only a regular file is opened:
// a FIFO would block the open, a device never end. NotOpened when it is none
// or does not open; NotRead when reading it fails or it yields more than it
// reported (a file of size 0 may yield up to sizeZeroBytes, its format's
// empty form: see util/regular_file_reader.h).
FileBytes read_file_bytes(const std::string& path, std::string& bytes, std::size_t sizeZeroBytes = 0);
