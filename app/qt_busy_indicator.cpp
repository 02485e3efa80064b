#include "app/qt_busy_indicator.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QStatusBar>

QtBusyIndicator::~QtBusyIndicator() {
    while (depth_ > 0)
        end();
}

void QtBusyIndicator::begin(const std::string& status) {
    if (depth_++ > 0)
        return;
    previous_ = statusBar_.currentMessage();
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    statusBar_.showMessage(QString::fromStdString(status));
    statusBar_.repaint();
    // Out to the window system now: no event is processed until the end.
    QGuiApplication::sync();
}

void QtBusyIndicator::end() {
    if (depth_ == 0 || --depth_ > 0)
        return;
    QGuiApplication::restoreOverrideCursor();
    statusBar_.showMessage(previous_);
}
