#pragma once
// Where the run-time files (shaders, the brush image) are found: in the
// working directory first, as the program has always looked, and otherwise
// next to the executable (or in the data/ folder beside or above it), so the
// program also runs when started from elsewhere.

#include <string>

namespace Tamb {

// The path to open for a run-time file name: the name itself when it exists
// in the working directory or is found nowhere else (so an open failure
// names the file as given), else the first match near the executable.
std::string runtimeFilePath(const std::string& name);

} // namespace Tamb
