#pragma once
// Collects what std::cout and std::cerr receive while it lives.

#include <iostream>
#include <sstream>
#include <string>

namespace Tamb::testing {

class ConsoleCapture {
  public:
    ConsoleCapture()
        : out_(std::cout.rdbuf(outText_.rdbuf())), err_(std::cerr.rdbuf(errText_.rdbuf())) {}
    ~ConsoleCapture() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::string out() const { return outText_.str(); }
    std::string err() const { return errText_.str(); }
    // Forgets what was collected so far.
    void clear() {
        outText_.str({});
        errText_.str({});
    }

  private:
    std::ostringstream outText_;
    std::ostringstream errText_;
    std::streambuf* out_;
    std::streambuf* err_;
};

} // namespace Tamb::testing
