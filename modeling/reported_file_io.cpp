/*
 * Wraps the atomic writer and the file readers so that each failure prints one console line naming
 * the path, while callers only see whether the operation succeeded.
 */
#include "modeling/reported_file_io.h"

#include <iostream>

#include "util/atomic_file.h"
#include "util/regular_file_reader.h"

bool write_file_reporting(const std::string& path, const std::function<void(std::ostream&)>& write,
                          OpenFailureLine openLine) {
    const Tamb::FileWriteResult result = Tamb::write_file_atomically(path, write);
    // A Silent open failure prints nothing, and the else branch only prints for WriteFailed, so it
    // stays quiet.
    if (result == Tamb::FileWriteResult::OpenFailed && openLine == OpenFailureLine::Printed)
        std::cout << "Couldn't open file: " << path << std::endl;
    else if (result == Tamb::FileWriteResult::WriteFailed)
        std::cout << "Couldn't write file: " << path << std::endl;
    return result == Tamb::FileWriteResult::Written;
}

FileBytes read_file_reporting(const std::string& path, std::string& bytes,
                              std::size_t sizeZeroBytes) {
    const FileBytes got = read_file_bytes(path, bytes, sizeZeroBytes);
    if (got == FileBytes::NotOpened)
        std::cout << "Couldn't open file: " << path << std::endl;
    return got;
}

bool load_file_reporting(const std::string& path, std::size_t sizeZeroBytes,
                         const std::function<bool(ByteReader& bytes)>& parse,
                         std::string_view unreadableLine) {
    Tamb::RegularFileReader file(path, sizeZeroBytes);
    if (!file.is_open()) {
        std::cout << "Couldn't open file: " << path << std::endl;
        return false;
    }
    // A reader that opened but then failed skips parse and falls through to the same unreadable
    // line a false parse gets.
    if (!file.failed()) {
        FileByteSource source(file);
        ByteWindow window(source);
        ByteReader bytes(window);
        if (parse(bytes))
            return true;
    }
    std::cout << unreadableLine << path << std::endl;
    return false;
}

bool report_unreadable_file(const std::string& path) {
    std::cout << "Couldn't read file: " << path << std::endl;
    return false;
}
