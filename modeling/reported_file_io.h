#pragma once
// Whole-file saving and loading with the console lines that the program's own
// formats share, each followed by a line end: "Couldn't open file: " and the
// path when the file cannot be opened (created, for saving), "Couldn't write
// file: " and the path when writing it fails, "Couldn't read file: " and the
// path for a file that opened but is damaged or could not be read. What a
// format does beyond that (its parse, a line of its own) stays with it.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "modeling/byte_reader.h"

// Whether a file that cannot be created prints its line: the XML mesh list
// only returns false.
enum class OpenFailureLine { Printed, Silent };

// Replaces the file at path in one step with what write puts out
// (util/atomic_file.h); on failure prints the open or the write line. True
// when every byte was written.
bool write_file_reporting(const std::string& path, const std::function<void(std::ostream&)>& write,
                          OpenFailureLine openLine = OpenFailureLine::Printed);

// read_file_bytes (a regular file only), printing the open line when the
// result is NotOpened.
FileBytes read_file_reporting(const std::string& path, std::string& bytes,
                              std::size_t sizeZeroBytes = 0);

// Loads the file at path (a regular file only) through parse, which reads
// it through the ByteReader it gets (positioned at the first byte, fetching
// bytes only as they are read, so a count that cannot fit the file's size is
// refused before the rest is read) and commits what it read only when it
// returns true. A file that reports size 0 may yield sizeZeroBytes, the bytes
// of the format's empty form, and is refused when it yields more. False after
// the open line when the file does not open; false after unreadableLine and
// the path when it cannot be read (parse is then not called) or parse returns
// false.
bool load_file_reporting(const std::string& path, std::size_t sizeZeroBytes,
                         const std::function<bool(ByteReader& bytes)>& parse,
                         std::string_view unreadableLine = "Couldn't read file: ");

// Prints the read line; returns false, the result of the load it ends.
bool report_unreadable_file(const std::string& path);
