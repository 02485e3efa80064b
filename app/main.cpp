// The program: Core first, then the application object, then the toolkit and
// the main window. Exit runs in reverse: the window (and with it the view's
// OpenGL shut-down) goes before the application object and Core.

#include <cstdlib>

#include <malloc.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include "app/app.h"
#include "app/core_bridge.h"
#include "app/main_window.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    // Every mesh derivation allocates and frees arrays of tens of megabytes;
    // handing them back to the system each time makes the page faults cost
    // more than the geometry. Keep freed memory in the process instead.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);

    current_state(); // constructs Core (and with it Step 1) before anything else
    App::instance();

    prepare_toolkit();
    QApplication application(argc, argv);

    MainWindow window;
    window.show();
    // Scripted start-to-exit runs close the window after the given time, the
    // same way the Exit command does.
    if (const char* quitAfter = std::getenv("LUMIVO_QUIT_AFTER_MS"))
        QTimer::singleShot(std::atoi(quitAfter), &window, &QWidget::close);
    return application.exec();
}
