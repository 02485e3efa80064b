#include "util/regular_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tamb {

namespace {

// readSome(at, left, done) (one read(2) or pread(2) of the left bytes after
// the done ones) until room is full or the file ends: how many came, -1 on
// failure. A call a signal interrupted is made again.
template <class ReadSome> std::ptrdiff_t read_full(ReadSome readSome, char* to, std::size_t room) {
    std::size_t got = 0;
    while (got < room) {
        const ssize_t n = readSome(to + got, room - got, got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(got);
}

} // namespace

RegularFileReader::RegularFileReader(const std::string& path, std::size_t sizeZeroBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    if (info.st_size > 0) {
        size_ = static_cast<std::uint64_t>(info.st_size);
        return;
    }
    // One byte more than the empty form tells a file that holds more.
    sizeZero_ = true;
    madeBytes_.resize(sizeZeroBytes + 1);
    const auto readSome = [fd](char* at, std::size_t left, std::size_t) { return ::read(fd, at, left); };
    const std::ptrdiff_t got = read_full(readSome, madeBytes_.data(), madeBytes_.size());
    if (got < 0 || static_cast<std::size_t>(got) > sizeZeroBytes) {
        failed_ = true;
        madeBytes_.clear();
        return;
    }
    madeBytes_.resize(static_cast<std::size_t>(got));
    size_ = madeBytes_.size();
}

RegularFileReader::~RegularFileReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::ptrdiff_t RegularFileReader::pread_full(std::uint64_t offset, char* to, std::size_t room) {
    const auto readSome = [fd = fd_, offset](char* at, std::size_t left, std::size_t done) {
        return ::pread(fd, at, left, static_cast<off_t>(offset + done));
    };
    return read_full(readSome, to, room);
}

std::ptrdiff_t RegularFileReader::read_at(std::uint64_t offset, char* to, std::size_t room) {
    if (fd_ < 0 || failed_)
        return -1;
    if (offset >= size_)
        return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(room, size_ - offset));
    if (sizeZero_) {
        std::memcpy(to, madeBytes_.data() + offset, n);
        return static_cast<std::ptrdiff_t>(n);
    }
    return pread_full(offset, to, n);
}

bool RegularFileReader::ends_at_size() {
    if (fd_ < 0 || failed_)
        return false;
    // A file of size 0 was read to its end at open.
    if (sizeZero_)
        return true;
    char byte = 0;
    return pread_full(size_, &byte, 1) == 0;
}

std::ptrdiff_t RegularFileReader::read(char* to, std::size_t room) {
    if (fd_ < 0 || failed_)
        return -1;
    if (position_ >= size_)
        return ends_at_size() ? 0 : -1;
    const std::ptrdiff_t got = read_at(position_, to, room);
    if (got > 0)
        position_ += static_cast<std::uint64_t>(got);
    return got;
}

bool RegularFileReader::rewind() {
    if (fd_ < 0 || failed_)
        return false;
    position_ = 0;
    return true;
}

} // namespace Tamb
