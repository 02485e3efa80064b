// Reading a regular file by pieces: never more than the size it reported at
// open, a file that yields more refused; a file of size 0 read at open up to
// its allowance and refused beyond it; anything but a regular file not
// opened.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/fifo_watchdog.h"
#include "tests/support/special_files.h"
#include "util/regular_file_reader.h"

namespace {

namespace fs = std::filesystem;
using Tamb::RegularFileReader;

class RegularFileReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lumivo_regular_file_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string put(const std::string& name, const std::string& bytes) const {
        const std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
        return p;
    }
    // Everything read() gives until it ends; false when it fails first.
    static bool read_all(RegularFileReader& file, std::string& bytes) {
        bytes.clear();
        char piece[3];
        for (;;) {
            const std::ptrdiff_t got = file.read(piece, sizeof piece);
            if (got < 0)
                return false;
            if (got == 0)
                return true;
            bytes.append(piece, static_cast<std::size_t>(got));
        }
    }

    fs::path dir;
};

TEST_F(RegularFileReaderTest, ReadsTheSizeItReportedAndRefusesMore) {
    const std::string path = put("ten", "0123456789");
    RegularFileReader file(path);
    ASSERT_TRUE(file.is_open());
    EXPECT_FALSE(file.failed());
    EXPECT_EQ(file.size(), 10u);
    std::string bytes;
    ASSERT_TRUE(read_all(file, bytes));
    EXPECT_EQ(bytes, "0123456789");
    char two[2] = {};
    EXPECT_EQ(file.read_at(8, two, 5), 2);
    EXPECT_EQ(std::string(two, 2), "89");
    EXPECT_EQ(file.read_at(10, two, 2), 0);
    EXPECT_TRUE(file.ends_at_size());

    // It grew after the open: what it yields past its size is refused.
    std::ofstream(path, std::ios::binary | std::ios::app) << "ab";
    EXPECT_FALSE(file.ends_at_size());
    ASSERT_TRUE(file.rewind());
    EXPECT_FALSE(read_all(file, bytes));
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_EQ(file.read_at(10, two, 2), 0);
}

// /proc/thread-self/comm reports size 0 and yields the thread's name and a
// line end, here "abcd\n".
TEST_F(RegularFileReaderTest, AFileOfSizeZeroYieldsAtMostItsAllowance) {
    Tamb::testing::MadeFile made("abcd");
    if (!made.made())
        GTEST_SKIP() << "no " << Tamb::testing::MadeFile::Path;
    for (const std::size_t allowance : {5u, 100u}) {
        SCOPED_TRACE(allowance);
        RegularFileReader file(Tamb::testing::MadeFile::Path, allowance);
        ASSERT_TRUE(file.is_open());
        EXPECT_FALSE(file.failed());
        EXPECT_EQ(file.size(), 5u);
        std::string bytes;
        ASSERT_TRUE(read_all(file, bytes));
        EXPECT_EQ(bytes, "abcd\n");
        EXPECT_TRUE(file.ends_at_size());
    }
    for (const std::size_t allowance : {0u, 4u}) {
        SCOPED_TRACE(allowance);
        RegularFileReader file(Tamb::testing::MadeFile::Path, allowance);
        ASSERT_TRUE(file.is_open());
        EXPECT_TRUE(file.failed());
        char byte = 0;
        EXPECT_EQ(file.read(&byte, 1), -1);
        EXPECT_EQ(file.read_at(0, &byte, 1), -1);
    }
    // An empty file is simply empty.
    RegularFileReader empty(put("empty", ""), 4);
    EXPECT_FALSE(empty.failed());
    EXPECT_EQ(empty.size(), 0u);
    // One that never ends is refused after its allowance.
    if (Tamb::testing::endless_file()) {
        RegularFileReader endless(Tamb::testing::endless_file(), 47);
        ASSERT_TRUE(endless.is_open());
        EXPECT_TRUE(endless.failed());
    }
}

TEST_F(RegularFileReaderTest, OnlyARegularFileOpens) {
    const auto files = Tamb::testing::special_files(dir.string(), "any");
    Tamb::testing::FifoWatchdog watchdog(Tamb::testing::fifo_path(files));
    for (const Tamb::testing::SpecialFile& special : files) {
        SCOPED_TRACE(special.name);
        RegularFileReader file(special.path);
        EXPECT_EQ(file.is_open(), special.opens);
        char byte = 0;
        if (!special.opens) {
            EXPECT_EQ(file.read(&byte, 1), -1);
        }
    }
    EXPECT_TRUE(watchdog.finish()) << "the FIFO was opened";
}

} // namespace
