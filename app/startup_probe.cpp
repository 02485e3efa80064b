/*
 * Installs a one-shot start-up timer. It reads the launch time from the environment and finds the
 * window's OpenGL view. On the view's first frameSwapped it prints the wall-clock time since
 * launch and the process's CPU time, then disconnects itself.
 */
#include "app/startup_probe.h"

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <QtOpenGLWidgets/QOpenGLWidget>
#include <QtWidgets/QWidget>

void install_startup_probe(QWidget& window) {
    const char* launch = std::getenv("LUMIVO_STARTUP_PROBE");
    if (!launch || !*launch)
        return;
    long long launchNs = 0;
    try {
        // stoll throws on text with no leading number or on an out-of-range value, and either case
        // skips the probe quietly.
        launchNs = std::stoll(launch);
    } catch (const std::exception&) {
        return;
    }
    auto* view = window.findChild<QOpenGLWidget*>();
    if (!view)
        return;
    // The lambda captures the connection by shared_ptr so that it can disconnect itself after the
    // first swap, and that captured copy keeps the handle alive.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(view, &QOpenGLWidget::frameSwapped, view, [launchNs, connection] {
            const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            // Processor time of all threads (the renderer's too), less
            // sensitive to the machine's load than the time on the clock.
            timespec cpu{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            // Both values are nanoseconds since the epoch, so a difference of 250000000 prints 250
            // ms.
            std::cout << "Start-up: first frame on screen after " << (now - launchNs) / 1000000.0
                      << " ms" << std::endl;
            std::cout << "Start-up: processor time by then " << cpu.tv_sec * 1000.0 + cpu.tv_nsec / 1000000.0
                      << " ms" << std::endl;
            QObject::disconnect(*connection);
        });
}
