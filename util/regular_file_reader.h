#pragma once
// A regular file read in pieces, for readers that must not hold a whole large
// file. Only a regular file opens: it is opened without blocking and judged
// by what was opened, so a FIFO (which would block) or a device (which would
// never end) is refused even when swapped in after a check by name. The
// descriptor closes with the reader.
//
// The reader gives at most the bytes the file reported when it was opened,
// so that what it costs is bounded before the first byte is read. A file
// that reports size 0 may still yield bytes (those under /proc are made as
// they are read, and some never end): such a file is read at open up to
// sizeZeroBytes, the bytes of its format's empty form, and is refused
// (failed()) when it yields more.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tamb {

class RegularFileReader {
  public:
    explicit RegularFileReader(const std::string& path, std::size_t sizeZeroBytes = 0);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // The path named a regular file and it opened.
    bool is_open() const { return fd_ >= 0; }
    // It opened, but cannot be read: reading it failed, or it reported size 0
    // and yielded more than sizeZeroBytes. Every read then fails.
    bool failed() const { return failed_; }
    // The bytes the reader gives: the size at open, or what a file of size 0
    // yielded.
    std::uint64_t size() const { return size_; }

    // The next up to room bytes into to: how many came, 0 at size(), -1 when
    // reading failed, the file is not open, or the file yields more than
    // size() (it grew, or it is made as it is read).
    std::ptrdiff_t read(char* to, std::size_t room);
    // Back to the first byte; false when that fails.
    bool rewind();

    // Up to room bytes at offset, never past size(): how many came (fewer
    // than asked only where the file ended early), -1 when reading failed.
    // Leaves the position of read() alone.
    std::ptrdiff_t read_at(std::uint64_t offset, char* to, std::size_t room);
    // The file yields nothing past size() (false also when asking fails).
    bool ends_at_size();

  private:
    std::ptrdiff_t pread_full(std::uint64_t offset, char* to, std::size_t room);

    int fd_ = -1;
    bool failed_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    // What a file of size 0 yielded at open; its reads are served from here.
    std::string madeBytes_;
    bool sizeZero_ = false;
};

} // namespace Tamb
