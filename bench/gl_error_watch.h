#pragma once
// Fails a benchmark run that meets an OpenGL error, so that no figure comes
// from a run the driver refused. Made first thing in a GL benchmark's body
// (so that it goes last): while it lives, std::cout and std::cerr are
// collected; when it goes, the GL error flag is drained (each pending error
// reported like the program's own checks), the collected text is passed on,
// or only its error lines when the run hides its console, repeated error
// lines counted rather than repeated, and any "OpenGL ERROR" or "Framebuffer
// ERROR" line, the program's own included, ends the run with SkipWithError
// and that line.
//
// Needs no current context: without one, glGetError reports nothing.

#include <benchmark/benchmark.h>

#include <sstream>

class GLErrorWatch {
  public:
    // Hide: the run's own console lines (progress, statistics) are dropped.
    enum class Console { PassOn, Hide };

    explicit GLErrorWatch(benchmark::State& state, Console console = Console::PassOn);
    ~GLErrorWatch();
    GLErrorWatch(const GLErrorWatch&) = delete;
    GLErrorWatch& operator=(const GLErrorWatch&) = delete;

  private:
    benchmark::State& state_;
    const Console console_;
    std::ostringstream out_;
    std::ostringstream err_;
    std::streambuf* savedOut_;
    std::streambuf* savedErr_;
};
