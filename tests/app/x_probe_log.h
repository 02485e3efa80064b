#pragma once
// The program's console as its frame probe writes it (app/frame_probe.h),
// read as it grows: the frames it showed and, at each idle moment, how much
// input it had taken in.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace xtest {

// What the program reports having read: key and button presses and releases,
// the pointer's root position as of its last pointer event, files dropped.
struct InputTally {
    long events = 0;
    int x = -1, y = -1;
    long drops = 0;

    bool operator==(const InputTally&) const = default;
    std::string text() const;
};

class ProbeLog {
  public:
    explicit ProbeLog(std::string path) : path_(std::move(path)) {}

    // Reads what the program has written since the last call.
    void poll();

    // The tally of the last idle line, if any.
    const std::optional<InputTally>& lastIdle() const { return lastIdle_; }
    // The tally the last frame shown was reported with, if any.
    const std::optional<InputTally>& lastFrame() const { return lastFrame_; }
    // The draws counted for every frame shown, in order.
    const std::vector<int>& drawsPerFrame() const { return drawsPerFrame_; }
    // Whether the program has gone idle since it last showed a frame.
    bool idleSinceLastFrame() const { return lastIdleLine_ > lastFrameLine_; }

  private:
    void parse(const std::string& line);

    std::string path_;
    std::size_t offset_ = 0;
    std::string partial_;
    std::optional<InputTally> lastIdle_;
    std::optional<InputTally> lastFrame_;
    long lines_ = 0, lastIdleLine_ = 0, lastFrameLine_ = 0;
    std::vector<int> drawsPerFrame_;
};

} // namespace xtest
