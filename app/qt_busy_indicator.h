#pragma once
// The shell's BusyIndicator: the application's wait cursor and a status-bar
// message of the main window, put on screen before begin returns, since the
// event loop does not run until the operation ends.

#include "app/busy_notice.h"

class QMainWindow;

class QtBusyIndicator final : public BusyIndicator {
  public:
    explicit QtBusyIndicator(QMainWindow* window) : window_(window) {}

    void begin(const std::string& what) override;
    void end() override;

  private:
    QMainWindow* window_;
    int depth_ = 0;
};
