#pragma once
// A regular file read from start to end in pieces, for readers that must not
// hold a whole large file. Only a regular file opens: it is opened without
// blocking and judged by what was opened, so a FIFO (which would block) or a
// device (which would never end) is refused even when swapped in after a
// check by name. The descriptor closes with the reader.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tamb {

class RegularFileReader {
  public:
    explicit RegularFileReader(const std::string& path);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // The path named a regular file and it opened.
    bool is_open() const { return fd_ >= 0; }
    // The file's size when it was opened (it may grow or shrink meanwhile).
    std::uintmax_t size_at_open() const { return sizeAtOpen_; }
    // Up to room bytes into to: how many came, 0 at the end, -1 when reading
    // failed (or the file is not open).
    std::ptrdiff_t read(char* to, std::size_t room);
    // Back to the first byte; false when that fails.
    bool rewind();

  private:
    int fd_ = -1;
    std::uintmax_t sizeAtOpen_ = 0;
};

} // namespace Tamb
