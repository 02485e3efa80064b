#pragma once
// Calls back once the program's event queue has gone idle: no posted event,
// window-system event, due timer or ready socket left to handle. The frame
// probe reports there, so a test knows that everything it sent has been
// handled and every frame it led to has been shown.

#include <functional>

class EventQueueIdle {
  public:
    explicit EventQueueIdle(std::function<void()> onIdle);
    ~EventQueueIdle();
    EventQueueIdle(const EventQueueIdle&) = delete;
    EventQueueIdle& operator=(const EventQueueIdle&) = delete;

    // Asks for one call at the next idle moment (asking twice before it comes
    // still gives one call).
    void arm();

  private:
    void fire();

    std::function<void()> onIdle_;
    bool armed_ = false;
    // The GLib source when the toolkit runs a GLib loop (0 otherwise).
    unsigned glibSource_ = 0;
    bool usesGlib_ = false;
};
