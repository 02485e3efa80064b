#include "app/qt_busy_indicator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QStatusBar>

void QtBusyIndicator::begin(const std::string& what) {
    ++depth_;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QStatusBar* bar = window_->statusBar();
    bar->showMessage(QString::fromStdString(what));
    // The window's picture is composed with the view's, which a repaint of
    // the bar alone does not put on screen: the pending paints run now,
    // before the operation changes anything (no input is taken meanwhile).
    bar->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtBusyIndicator::end() {
    if (depth_ == 0)
        return;
    --depth_;
    QGuiApplication::restoreOverrideCursor();
    if (depth_ == 0)
        window_->statusBar()->clearMessage();
}
