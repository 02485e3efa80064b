#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "util/runtime_files.h"

namespace {

namespace fs = std::filesystem;

// The working directory wins; a name found nowhere comes back unchanged so an
// open failure names the file as given.
TEST(RuntimeFiles, WorkingDirectoryFirstThenAsGiven) {
    const fs::path dir = fs::temp_directory_path() / "lumivo_runtime_files_test";
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    std::ofstream("Present.frag") << "x";
    EXPECT_EQ(Tamb::runtimeFilePath("Present.frag"), "Present.frag");
    EXPECT_EQ(Tamb::runtimeFilePath("Absent-Everywhere.frag"), "Absent-Everywhere.frag");
    fs::current_path(previous);
    fs::remove_all(dir);
}

} // namespace
