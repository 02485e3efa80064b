#pragma once
// The real main window, shown, active and with the view focused, for tests
// that drive it with QTest under Xvfb.

#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QSize>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/main_window.h"
#include "app/view.h"

class MainWindowTest : public ::testing::Test {
  protected:
    // size: the window's size, or empty for the program's default.
    void showWindow(QSize size = QSize()) {
        window = std::make_unique<MainWindow>();
        if (!size.isEmpty())
            window->resize(size);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Window shortcuts only match in the active window; under a busy X
        // server without a window manager activation may lag, so set it.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        view().setFocus();
        QApplication::processEvents();
    }
    View& view() { return window->view(); }

    std::unique_ptr<MainWindow> window;
};
