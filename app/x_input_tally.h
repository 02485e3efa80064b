#pragma once
// What the program has read of the X server's input, for the frame probe: a
// test that drives the program through the server counts what it sends and
// waits until the program says it has taken in as much. Key and button
// presses and releases are counted one by one; pointer moves are not (the
// toolkit merges queued moves into the last), so the pointer's root position
// as of the last pointer event stands for them.
//
// The events are counted as they come off the X connection, before the
// toolkit hands them to a widget; the probe reports a tally only once the
// event queue has gone idle, when everything counted has been handled.

#include <functional>

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QByteArray>

struct InputTally {
    // Key and button presses and releases read so far.
    long events = 0;
    // Root-window pixels of the pointer as of the last pointer event; -1 before any.
    int x = -1, y = -1;
    // Files dropped on the view (XDND drops are client messages, counted by the view).
    long drops = 0;

    bool operator==(const InputTally&) const = default;
};

class XInputTally : public QAbstractNativeEventFilter {
  public:
    // xinputOpcode is the major opcode of the X Input extension (0: none), whose
    // version 2 events the toolkit reads the mouse with; changed runs after
    // every event that changes the tally.
    XInputTally(int xinputOpcode, std::function<void()> changed)
        : xinputOpcode_(xinputOpcode), changed_(std::move(changed)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    InputTally& tally() { return tally_; }
    const InputTally& tally() const { return tally_; }

  private:
    int xinputOpcode_;
    std::function<void()> changed_;
    InputTally tally_;
};
