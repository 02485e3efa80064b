#include "app/main_window.h"

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/qevent.h>
#include <QtGui/qguiapplication_platform.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

#include "app/app.h"
#include "app/core.h"
#include "app/first_frame.h"
#include "app/frame_probe.h"
#include "app/qt_busy_indicator.h"
#include "app/qt_dialogs.h"
#include "app/startup_probe.h"
#include "app/view.h"

// X11 last: its macros (Status, None, ...) would rename identifiers of the
// model headers above.
#include <X11/XKBlib.h>

namespace {

constexpr QSize kButtonSize(36, 24);

// A toolbar image drawn by `paint` on a transparent 36 x 24 pixmap.
template <class Paint> QIcon drawnIcon(const QColor& fill, Paint paint) {
    QPixmap pixmap(kButtonSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(fill);
    paint(p);
    return QIcon(pixmap);
}

QIcon homeIcon() {
    return drawnIcon(QColor(250, 220, 120), [](QPainter& p) {
        const QPointF roof[] = {{8, 12}, {18, 3}, {28, 12}};
        p.drawPolygon(roof, 3);
        p.drawRect(11, 12, 14, 10);
        p.setBrush(QColor(120, 70, 30));
        p.drawRect(16, 16, 4, 6);
    });
}

QIcon nextIcon() {
    return drawnIcon(QColor(90, 170, 90), [](QPainter& p) {
        const QPointF arrow[] = {{7, 9}, {19, 9}, {19, 3}, {30, 12}, {19, 21}, {19, 15}, {7, 15}};
        p.drawPolygon(arrow, 7);
    });
}

void applyUi(QAction* action, const CommandUi& ui) {
    action->setEnabled(ui.enabled);
    if (action->isCheckable())
        action->setChecked(ui.checked);
}

} // namespace

MainWindow::MainWindow() : view_(new View(this)), dialogs_(std::make_unique<QtDialogs>(this)) {
    Core::instance().frame = this;
    Core::instance().dialogs = dialogs_.get();
    setWindowTitle(QStringLiteral("Lumivo"));
    setCentralWidget(view_);
    createMenus();
    createToolbar();
    createStatusBar();
    busy_ = std::make_unique<QtBusyIndicator>(*statusBar());
    Core::instance().busy = busy_.get();
    createStandardAccelerators();
    connect(view_, &View::stateEventHandled, this, &MainWindow::update_command_ui);
    App::instance().onStateEntered = [this] { view_->setFocus(Qt::OtherFocusReason); };
    // The probe (when asked for) first: it times the frame on screen, not
    // the start-up work that follows it.
    install_startup_probe(*this);
    install_frame_probe(*view_);
    finish_gl_startup_after_first_frame(*this);
    resize(1024, 768);
    update_command_ui();
}

MainWindow::~MainWindow() {
    Core& core = Core::instance();
    if (core.dialogs == dialogs_.get())
        core.dialogs = nullptr;
    if (core.busy == busy_.get())
        core.busy = nullptr;
    core.frame = nullptr;
    App::instance().onStateEntered = nullptr;
}

QAction* MainWindow::action(CommandId id) const {
    switch (id) {
    case CommandId::StepNext:
        return next_;
    case CommandId::StepHome:
        return home_;
    case CommandId::ModeModeling:
        return modeling_;
    case CommandId::ModeBrowsing:
        return browsing_;
    case CommandId::ModeSalad:
        return salad_;
    case CommandId::ToolbarStep:
        return toolbar_ ? toolbar_->toggleViewAction() : nullptr;
    }
    return nullptr;
}

void MainWindow::runCommand(void (*command)()) {
    command();
    update_command_ui();
}

void MainWindow::createMenus() {
    auto makeAction = [this](const QString& text, CommandId id, bool checkable) {
        auto* a = new QAction(text, this);
        a->setData(static_cast<unsigned>(id));
        a->setCheckable(checkable);
        return a;
    };
    modeling_ = makeAction(QStringLiteral("Modeling"), CommandId::ModeModeling, true);
    browsing_ = makeAction(QStringLiteral("Browsing"), CommandId::ModeBrowsing, true);
    salad_ = makeAction(QStringLiteral("Salad"), CommandId::ModeSalad, true);
    next_ = makeAction(QStringLiteral("Next"), CommandId::StepNext, false);
    home_ = makeAction(QStringLiteral("Home"), CommandId::StepHome, false);
    next_->setIcon(nextIcon());
    home_->setIcon(homeIcon());

    // Checkable but not an exclusive group: the update rules set the marks.
    connect(modeling_, &QAction::triggered, this,
            [this] { runCommand([] { App::instance().OnModeModeling(); }); });
    connect(home_, &QAction::triggered, this,
            [this] { runCommand([] { App::instance().OnModeModeling(); }); });
    connect(browsing_, &QAction::triggered, this,
            [this] { runCommand([] { App::instance().OnModeBrowsing(); }); });
    connect(salad_, &QAction::triggered, this,
            [this] { runCommand([] { App::instance().OnModeSalad(); }); });
    connect(next_, &QAction::triggered, this,
            [this] { runCommand([] { App::instance().OnStepNext(); }); });

    QMenu* mode = menuBar()->addMenu(QStringLiteral("Mode"));
    mode->addAction(modeling_);
    mode->addAction(browsing_);
    mode->addAction(salad_);
    mode->addSeparator();
    QAction* exit = mode->addAction(QStringLiteral("Exit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* step = menuBar()->addMenu(QStringLiteral("Step"));
    step->addAction(next_);
    step->addAction(home_);
    connect(mode, &QMenu::aboutToShow, this, &MainWindow::update_command_ui);
    connect(step, &QMenu::aboutToShow, this, &MainWindow::update_command_ui);
}

void MainWindow::createToolbar() {
    toolbar_ = new QToolBar(QStringLiteral("Step"), this);
    toolbar_->setObjectName(QStringLiteral("StepToolbar"));
    toolbar_->setIconSize(kButtonSize);
    toolbar_->setMovable(true);
    toolbar_->setFloatable(true);
    toolbar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolbar_->addAction(home_);
    toolbar_->addAction(next_);
    addToolBar(Qt::TopToolBarArea, toolbar_);

    // Toolbar > Step: checked while the toolbar is visible, toggles it.
    QAction* toggle = toolbar_->toggleViewAction();
    toggle->setText(QStringLiteral("Step"));
    toggle->setData(static_cast<unsigned>(CommandId::ToolbarStep));
    menuBar()->addMenu(QStringLiteral("Toolbar"))->addAction(toggle);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    QAction* about = help->addAction(QStringLiteral("About Lumivo..."));
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, QStringLiteral("バージョン情報 Lumivo"),
                           QStringLiteral("Lumivo Version 1.0"));
    });
}

void MainWindow::createStatusBar() {
    auto makeIndicator = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 8);
        label->setAlignment(Qt::AlignCenter);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    capsLock_ = makeIndicator(QStringLiteral("CAP"));
    numLock_ = makeIndicator(QStringLiteral("NUM"));
    scrollLock_ = makeIndicator(QStringLiteral("SCRL"));
    // The idle text is a normal widget of the message pane, not a temporary
    // message: a menu item passed over shows its (empty) prompt as a temporary
    // message, which covers the idle text only until it is cleared.
    statusBar()->addWidget(new QLabel(QStringLiteral("Ready"), this), 1);
    updateLockIndicators();
}

void MainWindow::updateLockIndicators() {
    unsigned state = 0;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XkbGetIndicatorState(x11->display(), XkbUseCoreKbd, &state);
    // The core keyboard's first three indicators are Caps, Num and Scroll Lock.
    capsLock_->setEnabled(state & 0x1);
    numLock_->setEnabled(state & 0x2);
    scrollLock_->setEnabled(state & 0x4);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    updateLockIndicators();
    QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    updateLockIndicators();
    QMainWindow::keyReleaseEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Without a window manager no activation gives the view the focus: the
    // keys would go to the window itself, and the first Tab would only move
    // the focus, until the view is clicked.
    view_->setFocus(Qt::ActiveWindowFocusReason);
}

void MainWindow::createStandardAccelerators() {
    // The standard accelerator table: consumed at window level, so none of
    // these keys reaches a State. New, Open and Save act on no document.
    const QKeySequence keys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_N),        QKeySequence(Qt::CTRL | Qt::Key_O),
        QKeySequence(Qt::CTRL | Qt::Key_S),        QKeySequence(Qt::CTRL | Qt::Key_Z),
        QKeySequence(Qt::ALT | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_X),
        QKeySequence(Qt::SHIFT | Qt::Key_Delete),  QKeySequence(Qt::CTRL | Qt::Key_C),
        QKeySequence(Qt::CTRL | Qt::Key_Insert),   QKeySequence(Qt::CTRL | Qt::Key_V),
        QKeySequence(Qt::SHIFT | Qt::Key_Insert),  QKeySequence(Qt::Key_F6),
        QKeySequence(Qt::SHIFT | Qt::Key_F6),
    };
    for (const QKeySequence& key : keys) {
        auto* a = new QAction(this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
}

void MainWindow::update_command_ui() {
    const App& app = App::instance();
    applyUi(next_, app.OnUpdateStepNext());
    applyUi(home_, app.OnUpdateStepHome());
    applyUi(modeling_, app.OnUpdateModeModeling());
    applyUi(browsing_, app.OnUpdateModeBrowsing());
    applyUi(salad_, app.OnUpdateModeSalad());
}
