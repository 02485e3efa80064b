#pragma once
// Replacing a file in one step: the contents go to a new temporary file next
// to the target, which is flushed to disk and renamed over the target only
// when every byte was written. A failure leaves any old file untouched and
// removes the temporary. A new file gets the usual permissions (0666 less the
// umask), a replaced one keeps its own. A symbolic link at the target is
// replaced by the file, not followed.

#include <functional>
#include <iosfwd>
#include <string>

namespace Tamb {

enum class FileWriteResult {
    Written,
    // The temporary could not be created (no such directory, no permission).
    OpenFailed,
    // Writing, flushing or the final rename failed (a full disk, for one).
    WriteFailed,
};

// write receives a binary output stream; its state after write decides.
FileWriteResult write_file_atomically(const std::string& path,
                                      const std::function<void(std::ostream&)>& write);

} // namespace Tamb
