/*
 * Resolves a run-time file name. It returns the name as given when that exists, otherwise the
 * first of three paths that exists relative to the directory of /proc/self/exe, otherwise the name
 * as given.
 */
#include "util/runtime_files.h"

#include <filesystem>
#include <system_error>

namespace Tamb {

std::string runtimeFilePath(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(name, ec))
        return name;
    // Where /proc/self/exe cannot be read, ec is set and the name comes back unchanged.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return name;
    const fs::path dir = exe.parent_path();
    for (const fs::path& candidate :
         {dir / name, dir / "data" / name, dir / ".." / "data" / name}) {
        if (fs::exists(candidate, ec))
            return candidate.lexically_normal().string();
    }
    return name;
}

} // namespace Tamb
