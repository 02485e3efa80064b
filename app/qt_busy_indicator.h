#pragma once
// The shell's busy indicator (app/busy_indicator.h): the application's wait
// cursor and the text in the status bar's message pane; the message shown
// before comes back at the end. Both are pushed to the screen at once, since
// the work that follows keeps the event loop from painting.

#include <QtCore/QString>

#include "app/busy_indicator.h"

class QStatusBar;

class QtBusyIndicator final : public BusyIndicator {
  public:
    explicit QtBusyIndicator(QStatusBar& statusBar) : statusBar_(statusBar) {}
    ~QtBusyIndicator() override;

    void begin(const std::string& status) override;
    void end() override;

  private:
    QStatusBar& statusBar_;
    int depth_ = 0;
    QString previous_;
};
