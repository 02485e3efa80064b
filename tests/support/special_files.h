#pragma once
// Paths that are not files a loader may read whole, for the loaders' refusal
// tests: a FIFO with no writer (opening it for reading blocks for good), a
// symbolic link to /dev/zero (reading it never ends), and the table of every
// such path a loader must refuse at once (special_files), which every loader
// test checks through check_each_special_file. A loader that opens
// a FIFO or a device hangs or fills memory; one that refuses them prints its
// line at once.

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/fifo_watchdog.h"

namespace Tamb::testing {

// A FIFO at path (an old one is replaced); false when it cannot be made.
inline bool make_fifo(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// A symbolic link at path to target (an old one is replaced).
inline bool make_link(const std::string& path, const std::string& target) {
    std::error_code error;
    std::filesystem::remove(path, error);
    std::filesystem::create_symlink(target, path, error);
    return !error;
}

// A symbolic link at path to /dev/zero (an old one is replaced).
inline bool make_zero_link(const std::string& path) {
    return make_link(path, "/dev/zero");
}

// A regular file of size 0 that the kernel makes as it is read, some 256 GB
// long (the page map of the reading process), when the system has one.
inline const char* endless_file() {
    static const bool readable = ::access("/proc/self/pagemap", R_OK) == 0;
    return readable ? "/proc/self/pagemap" : nullptr;
}

// A sparse file at path: size bytes that read as zeros and take no room on
// the disk; false when it cannot be made.
inline bool make_sparse_file(const std::string& path, std::uintmax_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
    std::error_code error;
    std::filesystem::resize_file(path, size, error);
    return !error;
}

// While it lives, /proc/thread-self/comm (a regular file of size 0 made as
// it is read, by the thread that reads it) yields text and a line end: the
// calling thread is named text (at most 15 bytes) and named back at the end.
class MadeFile {
  public:
    explicit MadeFile(const char* text) {
        ::prctl(PR_GET_NAME, saved_);
        named_ = ::prctl(PR_SET_NAME, text) == 0;
    }
    ~MadeFile() {
        if (named_)
            ::prctl(PR_SET_NAME, saved_);
    }
    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;

    static constexpr const char* Path = "/proc/thread-self/comm";
    bool made() const { return named_ && ::access(Path, R_OK) == 0; }

  private:
    char saved_[17] = {};
    bool named_ = false;
};

// One path a loader must refuse without reading more than a few bytes.
struct SpecialFile {
    std::string name;
    std::string path;
    // It opens as a regular file (an empty one, one made as it is read): the
    // loaders print their read line, not the open line.
    bool opens = false;
    // A FIFO without a writer: guard the test with a FifoWatchdog.
    bool fifo = false;
};

// Made in dir, each named stem.ext: a missing file, a directory, a FIFO
// without a writer, a link to /dev/zero, an empty file, and a link to the
// endless file when there is one. The open line is "Couldn't open file: "
// for those that do not open; a format prints its read line for the others.
inline std::vector<SpecialFile> special_files(const std::string& dir, const std::string& ext) {
    const auto at = [&](const char* stem) { return dir + "/" + stem + "." + ext; };
    std::vector<SpecialFile> files = {
        {"missing", at("missing")},
        {"directory", at("folder")},
        {"FIFO without a writer", at("fifo"), false, true},
        {"link to /dev/zero", at("zero")},
        {"empty", at("empty"), true},
    };
    std::error_code error;
    std::filesystem::create_directories(at("folder"), error);
    make_fifo(at("fifo"));
    make_zero_link(at("zero"));
    std::ofstream(at("empty"), std::ios::binary).flush();
    if (endless_file() && make_link(at("endless"), endless_file()))
        files.push_back({"link to an endless file of size 0", at("endless"), true});
    return files;
}

// The FIFO of a table made by special_files.
inline std::string fifo_path(const std::vector<SpecialFile>& files) {
    for (const SpecialFile& file : files)
        if (file.fifo)
            return file.path;
    return {};
}

// The line a loader prints for file: the open line for a file that does not
// open, readLine (its format's line for a damaged file) for one that does.
inline std::string refusal_line(const SpecialFile& file, const std::string& readLine) {
    return (file.opens ? readLine : std::string("Couldn't open file: ")) + file.path + "\n";
}

// check(file) for every file of the table, its name traced, while a
// FifoWatchdog guards its FIFO; a failure when the FIFO was opened.
template <class Check> void check_each_special_file(const std::vector<SpecialFile>& files, Check check) {
    FifoWatchdog watchdog(fifo_path(files));
    for (const SpecialFile& file : files) {
        SCOPED_TRACE(file.name);
        check(file);
    }
    EXPECT_TRUE(watchdog.finish()) << "the FIFO was opened";
}

// refused(path, line) for every file of special_files(dir, ext): line is the
// one the loader must print, readLine for a file that opens.
template <class Refused>
void refuse_each_special_file(const std::string& dir, const std::string& ext, const std::string& readLine,
                              Refused refused) {
    check_each_special_file(special_files(dir, ext),
                            [&](const SpecialFile& file) { refused(file.path, refusal_line(file, readLine)); });
}

} // namespace Tamb::testing
