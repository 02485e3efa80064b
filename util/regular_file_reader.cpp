#include "util/regular_file_reader.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tamb {

RegularFileReader::RegularFileReader(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    sizeAtOpen_ = info.st_size > 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
}

RegularFileReader::~RegularFileReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::ptrdiff_t RegularFileReader::read(char* to, std::size_t room) {
    if (fd_ < 0)
        return -1;
    for (;;) {
        const ssize_t got = ::read(fd_, to, room);
        if (got >= 0)
            return got;
        if (errno != EINTR)
            return -1;
    }
}

bool RegularFileReader::rewind() {
    return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
}

} // namespace Tamb
