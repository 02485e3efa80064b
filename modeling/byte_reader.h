#pragma once
// Bounds-checked reading of the little-endian step-file fields from a buffer
// that holds the whole file. Every read checks the bytes left and fails
// instead of reading past the end; a failed read leaves its output alone.
// Counts are checked against the bytes left before anything is allocated.
// Points, corners and colours are geometry that later steps compute with, so
// the vector reads refuse components that are not finite.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "util/vector.h"

class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t remaining() const { return bytes_.size() - offset_; }
    // The body is the whole file: a reader that is done checks this.
    bool at_end() const { return remaining() == 0; }

    bool read_i32(std::int32_t& value);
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
    // Passes over count bytes; fails, moving nothing, when they are not all there.
    bool skip(std::size_t count);

  private:
    bool take(std::size_t n, const unsigned char*& at);

    std::string_view bytes_;
    std::size_t offset_ = 0;
};

// The whole rest of the stream. False, with bytes untouched, when the stream
// is not good to start with or reading it fails (a directory opened as a
// file, for one); nothing it throws gets out. Reads the stream buffer
// directly, so the stream's exception mask plays no part; a seekable stream
// is read into one allocation of its size.
bool read_stream_bytes(std::istream& in, std::string& bytes);

// How reading a whole file went.
enum class FileBytes { NotOpened, NotRead, Read };

// The whole file at path into bytes (untouched unless Read). Only a regular
// file is opened: a FIFO would block the open, a device never end. NotOpened
// when it is none or does not open; NotRead when reading it fails.
FileBytes read_file_bytes(const std::string& path, std::string& bytes);
