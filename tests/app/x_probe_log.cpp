/*
 * Reads the program's console file as it grows and keeps the latest frame and idle reports. Each
 * poll reads from where the last one stopped and holds back any unfinished last line. Each whole
 * line goes to parse, which records the report together with its line number, so that
 * idleSinceLastFrame can compare which came last.
 */
#include "x_probe_log.h"

#include <cstdio>
#include <fstream>

namespace xtest {

std::string InputTally::text() const {
    return std::to_string(events) + " key and button events, pointer at " + std::to_string(x) +
           " " + std::to_string(y) + ", " + std::to_string(drops) + " drops";
}

void ProbeLog::poll() {
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return;
    in.seekg(static_cast<std::streamoff>(offset_));
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    offset_ += chunk.size();
    partial_ += chunk;
    std::size_t start = 0;
    for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
        parse(partial_.substr(start, end - start));
    // The text after the last newline stays buffered, so a line written in two pieces is parsed
    // once it is whole.
    partial_.erase(0, start);
}

void ProbeLog::parse(const std::string& line) {
    InputTally t;
    int draws = 0;
    ++lines_;
    if (std::sscanf(line.c_str(), "Frame shown after %d draws, input %ld at %d %d, %ld drops", &draws,
                    &t.events, &t.x, &t.y, &t.drops) == 5) {
        drawsPerFrame_.push_back(draws);
        lastFrame_ = t;
        lastFrameLine_ = lines_;
        return;
    }
    if (std::sscanf(line.c_str(), "Idle, input %ld at %d %d, %ld drops", &t.events, &t.x, &t.y,
                    &t.drops) == 4) {
        lastIdle_ = t;
        lastIdleLine_ = lines_;
    }
}

} // namespace xtest
