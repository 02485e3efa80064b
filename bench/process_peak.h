#pragma once
// The resident memory a call adds at its peak, as the kernel counts it, for
// the benchmarks of loaders and writers. The peak (VmHWM) is reset through
// /proc/self/clear_refs where the kernel allows it; where it does not, the
// peak is the process's peak so far. A call run in a child process of its
// own has a peak of its own, whatever earlier rows allocated.
//
// Header only: scripts/loader-bounds-figures builds a benchmark that uses it
// against an older tree by copying the sources.

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace bench {

// A field of a /proc/<pid>/status file ("VmRSS:", "VmHWM:") in kB; 0 when
// the file or the field is missing.
inline long status_kb(const std::string& status, const char* field) {
    std::ifstream in(status);
    std::string line;
    const std::string key = field;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    return 0;
}

inline long own_status_kb(const char* field) {
    return status_kb("/proc/self/status", field);
}

// The peak of this process back to its present resident memory; false where
// that is refused.
inline bool reset_peak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return out.good();
}

struct ChildPeak {
    // The call's time; the time until it was ended when it did not finish.
    double seconds = 0.0;
    // Resident memory before the call, and the peak with the call.
    long baseKb = 0;
    long peakKb = 0;
    // The peak was reset before the call.
    bool reset = false;
    // The call returned (within the limit) and said true.
    bool finished = false;
    bool done = false;
};

// call in a child process: what an earlier row freed goes back first
// (malloc_trim), the peak is reset, the call runs and its figures come back
// through a pipe. With limitSeconds > 0 a call that takes longer is killed
// and its peak so far read from outside; quiet sends the child's standard
// output and error to /dev/null (the loaders' lines are not the figures).
inline ChildPeak run_in_child(const std::function<bool()>& call, double limitSeconds, bool quiet) {
    struct Start {
        long baseKb = 0;
        bool reset = false;
    };
    struct End {
        double seconds = 0.0;
        long peakKb = 0;
        bool done = false;
    };
    ChildPeak figures;
    int ends[2];
    if (::pipe(ends) != 0)
        return figures;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        if (quiet) {
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        ::malloc_trim(0);
        Start start;
        start.reset = reset_peak();
        start.baseKb = own_status_kb("VmRSS:");
        if (::write(ends[1], &start, sizeof start) != static_cast<ssize_t>(sizeof start))
            ::_exit(1);
        const auto began = std::chrono::steady_clock::now();
        End end;
        end.done = call();
        end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // The peak is read here: once the child ends, there is none to read.
        end.peakKb = own_status_kb("VmHWM:");
        const bool sent = ::write(ends[1], &end, sizeof end) == static_cast<ssize_t>(sizeof end);
        ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    Start start;
    if (child < 0 || ::read(ends[0], &start, sizeof start) != static_cast<ssize_t>(sizeof start)) {
        ::close(ends[0]);
        if (child > 0)
            ::waitpid(child, nullptr, 0);
        return figures;
    }
    figures.baseKb = start.baseKb;
    figures.reset = start.reset;
    const auto began = std::chrono::steady_clock::now();
    pollfd ended{ends[0], POLLIN, 0};
    End end;
    const int timeout = limitSeconds > 0.0 ? static_cast<int>(limitSeconds * 1000) : -1;
    if (::poll(&ended, 1, timeout) > 0 && ::read(ends[0], &end, sizeof end) == static_cast<ssize_t>(sizeof end)) {
        figures.finished = true;
        figures.done = end.done;
        figures.seconds = end.seconds;
        figures.peakKb = end.peakKb;
    } else {
        figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        figures.peakKb = status_kb("/proc/" + std::to_string(child) + "/status", "VmHWM:");
        ::kill(child, SIGKILL);
    }
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    return figures;
}

} // namespace bench
