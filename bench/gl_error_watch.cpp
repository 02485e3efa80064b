/*
 * Construction redirects std::cout and std::cerr into string buffers and drains pending GL errors;
 * destruction drains again, restores the streams, replays the collected text with error lines
 * capped and counted, and skips the benchmark with the first error line.
 */
#include "bench/gl_error_watch.h"

#include <GL/glew.h>

#include <iostream>
#include <string>

#include "util/gl_error.h"

namespace {

// A driver keeps one flag per kind of error; more than this is no driver.
constexpr int MaxPendingErrors = 16;
// Error lines passed on in full; the others are counted.
constexpr long ShownErrorLines = 3;

void drain(const char* label) {
    for (int i = 0; i < MaxPendingErrors; ++i)
        if (Tamb::reportGLError(glGetError(), label))
            return;
}

bool is_error_line(const std::string& line) {
    // rfind at position 0 is a prefix test.
    return line.rfind("OpenGL ERROR", 0) == 0 || line.rfind("Framebuffer ERROR", 0) == 0;
}

} // namespace

GLErrorWatch::GLErrorWatch(benchmark::State& state, Console console)
    : state_(state), console_(console), savedOut_(std::cout.rdbuf(out_.rdbuf())),
      savedErr_(std::cerr.rdbuf(err_.rdbuf())) {
    drain("before the benchmark");
}

GLErrorWatch::~GLErrorWatch() {
    // Drained before the streams are restored, so its reports are collected and counted too.
    drain("after the benchmark");
    std::cout.rdbuf(savedOut_);
    std::cerr.rdbuf(savedErr_);

    std::string first;
    long errors = 0;
    const auto pass_on = [&](const std::string& collected, std::ostream& to) {
        std::istringstream text(collected);
        std::string line;
        while (std::getline(text, line)) {
            if (!is_error_line(line)) {
                if (console_ == Console::PassOn)
                    to << line << '\n';
                continue;
            }
            // The count spans both passes: with 5 error lines in all, 3 are shown and "(2 more
            // OpenGL error lines)" follows.
            if (errors++ == 0)
                first = line;
            if (errors <= ShownErrorLines)
                to << line << '\n';
        }
    };
    // stderr goes first, so its first error line becomes the skip message ahead of stdout's.
    pass_on(err_.str(), std::cerr);
    pass_on(out_.str(), std::cout);
    if (errors > ShownErrorLines)
        std::cout << "(" << errors - ShownErrorLines << " more OpenGL error lines)\n";
    std::cout.flush();
    // An earlier skip keeps its own message.
    if (errors > 0 && !state_.error_occurred())
        state_.SkipWithError(first.c_str());
}
