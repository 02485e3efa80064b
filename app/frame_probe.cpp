#include "app/frame_probe.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include "app/event_queue_idle.h"
#include "app/view.h"
#include "app/x_input_tally.h"

// X11 last: its macros would rename identifiers of the headers above.
#include <X11/Xlib.h>

namespace {

class FrameProbe {
  public:
    explicit FrameProbe(View& view) : idle_([this] { reportIdle(); }) {
        Display* display = nullptr;
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            display = x11->display();
        display_ = display;
        int opcode = 0, firstEvent = 0, firstError = 0;
        if (!display || !XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError))
            opcode = 0;
        input_ = std::make_unique<XInputTally>(opcode, [this] { idle_.arm(); });
        QCoreApplication::instance()->installNativeEventFilter(input_.get());
        QObject::connect(&view, &View::frameDrawn, &view, [this] { ++drawn_; });
        QObject::connect(&view, &View::fileDropped, &view, [this] {
            ++input_->tally().drops;
            idle_.arm();
        });
        QObject::connect(&view, &QOpenGLWidget::frameSwapped, &view, [this] { reportFrame(); });
    }

    ~FrameProbe() { QCoreApplication::instance()->removeNativeEventFilter(input_.get()); }

  private:
    // One write per line, so that nothing else the program prints can land
    // inside it.
    static void print(const std::string& head, const InputTally& t) {
        const std::string line = head + ", input " + std::to_string(t.events) + " at " +
                                 std::to_string(t.x) + ' ' + std::to_string(t.y) + ", " +
                                 std::to_string(t.drops) + " drops\n";
        std::cout << line << std::flush;
    }

    void reportFrame() {
        // The swap's image requests may still wait in the connection: a round
        // trip makes sure the server shows the frame before the test reads it.
        if (display_)
            XSync(display_, False);
        print("Frame shown after " + std::to_string(drawn_) + " draws", input_->tally());
        drawn_ = 0;
        framesSinceIdle_ = true;
        idle_.arm();
    }

    void reportIdle() {
        const InputTally& now = input_->tally();
        if (now == reported_ && !framesSinceIdle_)
            return;
        // Whatever was drawn last (a widget's paint too) is on screen once
        // the server has answered.
        if (display_)
            XSync(display_, False);
        print("Idle", now);
        reported_ = now;
        framesSinceIdle_ = false;
    }

    Display* display_ = nullptr;
    std::unique_ptr<XInputTally> input_;
    EventQueueIdle idle_;
    unsigned long drawn_ = 0;
    InputTally reported_;
    bool framesSinceIdle_ = false;
};

} // namespace

void install_frame_probe(View& view) {
    const char* wanted = std::getenv("LUMIVO_FRAME_PROBE");
    if (!wanted || !*wanted)
        return;
    // Lives as long as the view; the toolkit deletes it with the view.
    auto* probe = new FrameProbe(view);
    QObject::connect(&view, &QObject::destroyed, [probe] { delete probe; });
}
