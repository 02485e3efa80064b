// The console lines of whole-file saving and loading: each failure prints its
// line with the path (the open line of a save only when asked), success
// prints nothing, and a failed save leaves the old file as it was.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "modeling/reported_file_io.h"
#include "tests/support/console_capture.h"

namespace {

namespace fs = std::filesystem;
using Tamb::testing::ConsoleCapture;

// Each test gets its own scratch directory under the system temp directory, named from the process
// id and the test name, so tests and concurrent runs never share files.
class ReportedFileIo : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lumivo_reported_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first removes whatever a run that ended before TearDown left under the same
        // name.
        fs::remove_all(dir);
        // "taken" is a directory standing where the saves expect a file. Its child "inside" is
        // what the saving test checks at the end, to see that the directory survived both failed
        // saves.
        fs::create_directories(dir / "taken" / "inside");
        // "plain" holds "old" and serves three roles: the file the replacing save overwrites, the
        // regular-file parent that makes "plain/below" impossible to open, and the file the load
        // tests read back.
        std::ofstream(dir / "plain", std::ios::binary) << "old";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(ReportedFileIo, SavingPrintsWhatFailed) {
    struct Case {
        const char* name;
        fs::path path;
        // Silent drops only the open line: both "taken" cases print the write line under either
        // setting, while "plain/below" prints nothing when silent.
        OpenFailureLine openLine;
        bool written;
        std::string line; // before the path
    };
    // A path below the regular file "plain" fails at opening. The directory "taken" fails at the
    // write stage instead, so it reports "Couldn't write file:". The "replaced" case swaps "old"
    // for "body" and prints nothing.
    const Case cases[] = {
        {"written", dir / "new", OpenFailureLine::Printed, true, ""},
        {"replaced", dir / "plain", OpenFailureLine::Printed, true, ""},
        {"not created", dir / "plain" / "below", OpenFailureLine::Printed, false,
         "Couldn't open file: "},
        {"not created, silently", dir / "plain" / "below", OpenFailureLine::Silent, false, ""},
        {"a directory in the way", dir / "taken", OpenFailureLine::Printed, false,
         "Couldn't write file: "},
        {"a directory in the way, open line silent", dir / "taken", OpenFailureLine::Silent, false,
         "Couldn't write file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        EXPECT_EQ(write_file_reporting(
                      c.path.string(), [](std::ostream& out) { out << "body"; }, c.openLine),
                  c.written);
        // An empty expected line means no output at all. Otherwise the path follows the line, then
        // a newline; nothing goes to stderr in any case.
        EXPECT_EQ(console.out(), c.line.empty() ? "" : c.line + c.path.string() + "\n");
        EXPECT_EQ(console.err(), "");
        if (c.written) {
            std::ifstream in(c.path, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "body");
        }
    }
    // Both failed saves onto "taken" left the directory and its child in place.
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
}

TEST_F(ReportedFileIo, LoadingPrintsTheOpenLineOnlyForWhatDoesNotOpen) {
    std::string bytes = "untouched";
    // A missing file and a directory both count as not opened and print the open line, never the
    // read line.
    for (const fs::path& missing : {dir / "missing", dir / "taken"}) {
        SCOPED_TRACE(missing.string());
        ConsoleCapture console;
        EXPECT_EQ(read_file_reporting(missing.string(), bytes), FileBytes::NotOpened);
        EXPECT_EQ(console.out(), "Couldn't open file: " + missing.string() + "\n");
        // A failed read leaves the caller's buffer as it was; the successful read below then
        // replaces "untouched" with the whole file, "old".
        EXPECT_EQ(bytes, "untouched");
    }
    ConsoleCapture console;
    EXPECT_EQ(read_file_reporting((dir / "plain").string(), bytes), FileBytes::Read);
    EXPECT_EQ(bytes, "old");
    EXPECT_EQ(console.out(), "");
    // Prints the read line with the given path and returns false.
    EXPECT_FALSE(report_unreadable_file("a/b.piece"));
    EXPECT_EQ(console.out(), "Couldn't read file: a/b.piece\n");
}

// parse sees the whole file and decides; its refusal prints the read line
// (the format's own when given), and a file that does not open never
// reaches it.
TEST_F(ReportedFileIo, LoadingHandsTheBytesToTheParse) {
    const std::string plain = (dir / "plain").string();
    const std::string missing = (dir / "missing").string();
    struct Case {
        const char* name;
        std::string path;
        bool accept;
        // When the parse refuses, this line is printed before the path instead of the default read
        // line.
        std::string_view unreadableLine;
        bool loaded;
        std::string out;
    };
    const Case cases[] = {
        {"accepted", plain, true, "Couldn't read file: ", true, ""},
        {"refused", plain, false, "Couldn't read file: ", false,
         "Couldn't read file: " + plain + "\n"},
        {"refused, own line", plain, false, "Couldn't read cut file: ", false,
         "Couldn't read cut file: " + plain + "\n"},
        {"missing", missing, true, "Couldn't read file: ", false,
         "Couldn't open file: " + missing + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sentinel survives only if parse never ran, which only the missing case expects.
        std::string seen = "not called";
        ConsoleCapture console;
        // Takes every remaining byte and checks that the reader is then at its end, so the parse
        // sees the whole file; it then answers with the case's verdict.
        const auto parse = [&](ByteReader& bytes) {
            seen.assign(bytes.remaining(), '\0');
            EXPECT_TRUE(bytes.read_bytes(seen.size(), seen.data()));
            EXPECT_TRUE(bytes.at_end());
            return c.accept;
        };
        EXPECT_EQ(load_file_reporting(c.path, 0, parse, c.unreadableLine), c.loaded);
        EXPECT_EQ(console.out(), c.out);
        EXPECT_EQ(seen, c.path == plain ? "old" : "not called");
    }
}

} // namespace
