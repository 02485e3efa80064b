#pragma once
// A State that records every call it receives, in order, into a shared log,
// with what Core's button flags read at the moment of the call.

#include <functional>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/state.h"
#include "app/step_order.h"

struct CallLog {
    std::vector<std::string> calls;
    void add(const std::string& call) { calls.push_back(call); }
    bool contains(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call)
                return true;
        return false;
    }
    // Index of the first call equal to `call`, or -1.
    int indexOf(const std::string& call) const {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call)
                return static_cast<int>(i);
        return -1;
    }
};

class RecordingState final : public State {
  public:
    RecordingState(std::string name, CallLog& log) : name_(std::move(name)), log_(log) {}
    ~RecordingState() = default;

    State* successor = nullptr;
    bool hasNext = false;
    std::string text = "Recording";
    // Core's left-button flag as the last button handler saw it.
    bool leftFlagSeen = false;
    unsigned lastFlags = 0;
    Point lastPoint;
    unsigned lastKey = 0;
    std::string lastPath, lastExt;
    // Runs at the end of enter (a State doing more work there).
    std::function<void()> onEnter;

    void draw() override { log("draw"); }
    void OnLButtonDown(unsigned f, const Point& p) override { button("LDown", f, p); }
    void OnLButtonUp(unsigned f, const Point& p) override { button("LUp", f, p); }
    void OnRButtonDown(unsigned f, const Point& p) override { button("RDown", f, p); }
    void OnRButtonUp(unsigned f, const Point& p) override { button("RUp", f, p); }
    void OnMButtonDown(unsigned f, const Point& p) override { button("MDown", f, p); }
    void OnMButtonUp(unsigned f, const Point& p) override { button("MUp", f, p); }
    void OnMouseMove(unsigned f, const Point& p) override { button("Move", f, p); }
    std::string message() override { return text; }
    // What the Step order of recorded_steps asks.
    State* next() {
        log("next");
        return successor;
    }
    bool has_next() const { return hasNext; }
    void enter() override {
        log("enter");
        if (onEnter)
            onEnter();
    }
    void leave() override { log("leave"); }
    void OnKeyDown(unsigned key, unsigned, unsigned) override {
        lastKey = key;
        log("Key" + std::to_string(key));
    }
    void load(const std::string& path, const std::string& ext) override {
        lastPath = path;
        lastExt = ext;
        log("load");
    }
    void OnMouseWheel(unsigned, short, Point) override { log("Wheel"); }
    void OnLButtonDblClk(unsigned f, Point p) override { button("LDblClk", f, p); }

  private:
    void log(const std::string& call) { log_.add(name_ + "." + call); }
    void button(const std::string& call, unsigned flags, const Point& p) {
        leftFlagSeen = Core::instance().lButtonDown;
        lastFlags = flags;
        lastPoint = p;
        log(call);
    }

    std::string name_;
    CallLog& log_;
};

// A Step order that holds the one recording State: Next is enabled while its
// hasNext is set and goes to its successor, asking (and logging) next.
inline StepOrder recorded_steps(RecordingState& state) {
    return StepOrder(
        {{&state, [&state] { return state.next(); }, [&state] { return state.has_next(); }}});
}
