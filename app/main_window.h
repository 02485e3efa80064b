#pragma once
// The main window: the menus Mode, Step, Toolbar and Help, the toolbar with
// Home and Next, the status bar, and the view filling the rest. The command
// enable and check states are refreshed whenever a menu is shown, after every
// event the view hands to a State and after every mode switch. The view has
// the keyboard focus whenever the window shows and after every mode switch.

#include <memory>

#include <QtWidgets/QMainWindow>

#include "app/win_codes.h"

class QAction;
class QtBusyIndicator;
class QLabel;
class QToolBar;
class QtDialogs;
class View;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow();
    ~MainWindow() override;

    View& view() const { return *view_; }
    QAction* action(CommandId id) const;
    QToolBar* stepToolbar() const { return toolbar_; }

  public slots:
    void update_command_ui();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void createMenus();
    void createToolbar();
    void createStatusBar();
    void createStandardAccelerators();
    void runCommand(void (*command)());
    void updateLockIndicators();

    View* view_;
    std::unique_ptr<QtDialogs> dialogs_;
    std::unique_ptr<QtBusyIndicator> busy_;
    QToolBar* toolbar_ = nullptr;
    QAction* next_ = nullptr;
    QAction* home_ = nullptr;
    QAction* modeling_ = nullptr;
    QAction* browsing_ = nullptr;
    QAction* salad_ = nullptr;
    QLabel* capsLock_ = nullptr;
    QLabel* numLock_ = nullptr;
    QLabel* scrollLock_ = nullptr;
};
