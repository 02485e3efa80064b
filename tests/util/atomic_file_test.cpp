// Replacing a file in one step: complete writes land, failed ones leave the
// old file and no temporary behind.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using Tamb::FileWriteResult;
using Tamb::write_file_atomically;

class AtomicFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own directory, named from the process id and the test name, so
        // concurrent runs and separate tests never share files.
        dir = fs::temp_directory_path() /
              ("lumivo_atomic_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by a run that stopped before TearDown, so entries() starts from an
        // empty directory.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Reads the whole file in binary mode, so embedded NUL bytes survive the comparison.
    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // Counts only the directory's direct entries; the tests use it to show that no temporary file
    // is left beside the target.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }

    fs::path dir;
};

TEST_F(AtomicFile, WritesNewAndReplacesOldFiles) {
    const fs::path file = dir / "a.step1";
    // The writer emits a NUL between two bytes, so the check covers binary content and not only
    // text up to the first zero.
    EXPECT_EQ(write_file_atomically(file, [](std::ostream& o) { o << std::string("x\0y", 3); }),
              FileWriteResult::Written);
    EXPECT_EQ(contents(file), std::string("x\0y", 3));

    // Gives the file non-default permissions so the replacement below can be checked to carry them
    // over.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(write_file_atomically(file, [](std::ostream& o) { o << "new"; }), FileWriteResult::Written);
    EXPECT_EQ(contents(file), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "a replaced file keeps its permissions";
    EXPECT_EQ(entries(), 1u) << "no temporary left";
}

TEST_F(AtomicFile, UnreachablePlacesCannotBeOpened) {
    put(dir / "plain", "text");
    // One parent is a regular file and the other does not exist, so neither path can be opened for
    // writing.
    const fs::path cases[] = {dir / "plain" / "a.step1", dir / "missing" / "a.step1"};
    for (const fs::path& path : cases) {
        SCOPED_TRACE(path.string());
        bool called = false;
        // OpenFailed must be reported before the writer runs, so the callback must never be
        // invoked.
        EXPECT_EQ(write_file_atomically(path, [&](std::ostream&) { called = true; }), FileWriteResult::OpenFailed);
        EXPECT_FALSE(called);
    }
    EXPECT_EQ(contents(dir / "plain"), "text");
    // Only the plain file remains, so neither failed attempt created anything.
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFile, FailedWriteKeepsTheOldFile) {
    const fs::path file = dir / "a.step5";
    put(file, "old contents");
    // A stream that fails halfway, as on a full disk.
    const auto failing = [](std::ostream& o) {
        o << "half";
        // Setting badbit marks the stream as failed even though the callback returns normally;
        // that alone must yield WriteFailed.
        o.setstate(std::ios::badbit);
    };
    EXPECT_EQ(write_file_atomically(file, failing), FileWriteResult::WriteFailed);
    EXPECT_EQ(contents(file), "old contents");
    EXPECT_EQ(entries(), 1u);

    // A directory in the way of the rename.
    fs::create_directories(dir / "taken");
    put(dir / "taken" / "inside", "keep");
    // A target that is a non-empty directory is reported as WriteFailed, not OpenFailed.
    EXPECT_EQ(write_file_atomically(dir / "taken", [](std::ostream& o) { o << "x"; }),
              FileWriteResult::WriteFailed);
    EXPECT_EQ(contents(dir / "taken" / "inside"), "keep");
    // Two entries, a.step5 and the taken directory, so neither failed write left a temporary
    // behind.
    EXPECT_EQ(entries(), 2u);
}

} // namespace
