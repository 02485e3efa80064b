/*
 * Replaces a file through a temporary beside it: mkstemp creates the temporary, it takes the
 * target's permission bits, the caller's callback fills it through an ofstream, fsync forces it to
 * disk, and rename moves it over the target. Each failure after the temporary exists unlinks it
 * before returning, so the target is either the old file or the complete new one.
 */
#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace Tamb {

namespace {

mode_t new_file_mode(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    // The umask can only be read by setting it, so it is set to 0 and put back at once; a mask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool sync_to_disk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // close runs even when fsync failed, so the descriptor is released on both paths, and either
    // failure makes the result false.
    return ::close(fd) == 0 && synced;
}

} // namespace

FileWriteResult write_file_atomically(const std::string& path,
                                      const std::function<void(std::ostream&)>& write) {
    std::vector<char> name(path.begin(), path.end());
    for (char c : std::string(".XXXXXX"))
        name.push_back(c);
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return FileWriteResult::OpenFailed;
    // mkstemp replaced the trailing XXXXXX inside the buffer, so the actual name is read back from
    // it.
    const std::string temporary(name.data());
    ::fchmod(fd, new_file_mode(path));
    ::close(fd);

    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            ::unlink(temporary.c_str());
            return FileWriteResult::OpenFailed;
        }
        write(out);
        out.flush();
        written = out.good();
        out.close();
        written = written && !out.fail();
    }
    if (!written || !sync_to_disk(temporary) || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return FileWriteResult::WriteFailed;
    }
    return FileWriteResult::Written;
}

} // namespace Tamb
