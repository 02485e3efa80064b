// The program: Core first, then the application object, then the toolkit and
// the main window. Exit runs in reverse: the window (and with it the view's
// OpenGL shut-down) goes before the application object and Core.

#include <cstdlib>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include "app/app.h"
#include "app/core.h"
#include "app/main_window.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    Core::instance(); // constructs Core before anything else
    App::instance();  // and makes Step 1 current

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
