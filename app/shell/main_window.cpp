/*
 * Builds and runs the main window. The constructor puts a ContentView filling the widget and two
 * application-wide actions, show and quit, in place. placeOnScreen picks the launch frame from the
 * settings. Each move or resize updates frame_ and restarts a 500 ms single-shot timer; its
 * timeout, a hide or destruction writes the frame under frameKey. Closing hides the window when
 * canReopen says a later launch can reach it; otherwise it goes through quitAsked, which asks the
 * router before the QuitController. deliveryQuestions turns the delivery's confirmations into
 * alerts over the window.
 */
#include "app/shell/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/kit/centered_alert.h"
#include "app/kit/dialogs.h"
#include "app/kit/localization.h"
#include "app/kit/palette.h"
#include "app/shell/content_view.h"
#include "app/shell/quit_controller.h"

namespace orvane::shell {

MainWindow::MainWindow(model::AppModel& model, model::Router& router, QuitController& quit,
                       std::function<bool()> canReopen, QWidget* parent)
    : QWidget(parent), model_(model), router_(router), quit_(quit), canReopen_(std::move(canReopen)) {
    setWindowTitle(QStringLiteral("Vendrel"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
    auto* layout = new QVBoxLayout(this);
    // Zero margins so the content view covers the whole window.
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new ContentView(model, router, this);
    layout->addWidget(content_);

    showAction_ = new QAction(kit::localized(showCommandTitle), this);
    showAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // ApplicationShortcut makes Ctrl+0 fire while any window of the application is active, not
    // only this one.
    showAction_->setShortcutContext(Qt::ApplicationShortcut);
    connect(showAction_, &QAction::triggered, this, &MainWindow::showMainWindow);
    addAction(showAction_);
    quitAction_ = new QAction(kit::localized("Ieși"), this);
    // The desktop's quit key; Ctrl+Q where the platform names none.
    const QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    // When the platform gives no binding for QKeySequence::Quit, the list is empty and Ctrl+Q is
    // used instead.
    quitAction_->setShortcuts(quitKeys.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : quitKeys);
    quitAction_->setShortcutContext(Qt::ApplicationShortcut);
    connect(quitAction_, &QAction::triggered, this, &MainWindow::quitAsked);
    addAction(quitAction_);

    // One shot of 500 ms, restarted by every noted move or resize, so a drag writes the settings
    // once after it stops.
    keepTimer_.setSingleShot(true);
    keepTimer_.setInterval(500);
    connect(&keepTimer_, &QTimer::timeout, this, &MainWindow::keepFrame);
}

MainWindow::~MainWindow() {
    // A quit does not close the window first: what the last moves changed is written now.
    if (keepTimer_.isActive()) keepFrame();
}

// Example: available (0,0,1920,1080) gives 1247 × 837 at x = 673 / 2 = 336 and y = 243 / 2 = 121.
// A 1024 × 768 area gives 1024 × 768 at its own origin.
QRect MainWindow::startingFrame(const QRect& available) {
    const int w = std::min(available.width(), defaultSize.width());
    const int h = std::min(available.height(), defaultSize.height());
    return {available.x() + (available.width() - w) / 2, available.y() + (available.height() - h) / 2, w, h};
}

// Example: frame (10,20,1247,837) maximised gives "10,20,1247,837,maximized".
QString MainWindow::frameText(const KeptFrame& kept) {
    const QRect& f = kept.frame;
    QString text = QStringLiteral("%1,%2,%3,%4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
    if (kept.maximized) text += QStringLiteral(",maximized");
    return text;
}

std::optional<MainWindow::KeptFrame> MainWindow::parseFrame(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    // Exactly four parts, or five whose last is "maximized". "1,2,3" or "1,2,3,4,max" give
    // nothing, and so does an empty text, which splits into one part.
    if (parts.size() != 4 && !(parts.size() == 5 && parts[4] == QLatin1String("maximized"))) return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    // Width and height must be at least 1. Negative x and y pass, as a screen may lie left of or
    // above the primary one.
    if (numbers[2] < 1 || numbers[3] < 1) return std::nullopt;
    return KeptFrame{QRect(numbers[0], numbers[1], numbers[2], numbers[3]), parts.size() == 5};
}

QRect MainWindow::frameWithin(const QRect& frame, const QRect& available, const QSize& minimum) {
    // The size is bounded to the area first, then raised to the minimum, so the minimum wins on a
    // smaller screen. Example: area (0,0,1920,1040) and frame (1800,50,1247,837) give x = max(0,
    // min(1800, 673)) = 673. If the size still exceeds the area, the max keeps the top-left corner
    // on it.
    const QSize size = frame.size().boundedTo(available.size()).expandedTo(minimum);
    const int x = std::max(available.left(), std::min(frame.x(), available.x() + available.width() - size.width()));
    const int y = std::max(available.top(), std::min(frame.y(), available.y() + available.height() - size.height()));
    return {QPoint(x, y), size};
}

void MainWindow::placeOnScreen() {
    QScreen* screen = this->screen();
    if (!screen) return;  // the flag stays unset and the next launch tries again
    Defaults& defaults = model_.defaults();
    // First placement for this settings domain: the flag is set and the centred starting frame is
    // used without reading frameKey.
    if (!defaults.boolValue(sizedKey).value_or(false)) {
        defaults.set(sizedKey, true);
        setGeometry(startingFrame(screen->availableGeometry()));
        return;
    }
    // A missing key reads as "", which parseFrame rejects.
    const auto kept = parseFrame(QString::fromStdString(defaults.textValue(frameKey).value_or("")));
    if (!kept) {
        // Only the size is set here; the position is left to the window system.
        resize(defaultSize.boundedTo(screen->availableGeometry().size()).expandedTo(minimumContentSize));
        return;
    }
    // The screen it was left on, when that screen is still there.
    if (QScreen* former = QGuiApplication::screenAt(kept->frame.center())) screen = former;
    const QRect frame = frameWithin(kept->frame, screen->availableGeometry(), minimumContentSize);
    resize(frame.size());
    move(frame.topLeft());
    // Maximising comes after the normal frame is set, so leaving the maximised state returns to
    // that frame.
    if (kept->maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::noteFrame() {
    // Changes while hidden are not noted, such as the constructor's resize before the first show.
    if (!isVisible()) return;
    const Qt::WindowStates state = windowState();
    if (state & (Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    const bool maximized = state & Qt::WindowMaximized;
    // The first noted change seeds frame_ from the current position and size.
    KeptFrame kept = frame_.value_or(KeptFrame{QRect(pos(), size()), false});
    // A maximised window keeps the place and size it goes back to.
    if (!maximized) kept.frame = QRect(pos(), size());
    kept.maximized = maximized;
    frame_ = kept;
    keepTimer_.start();
}

void MainWindow::keepFrame() {
    // Stops the timer, so a flush from hideEvent or the destructor does not write a second time
    // when it would have fired.
    keepTimer_.stop();
    if (frame_) model_.defaults().set(frameKey, Json(frameText(*frame_).toStdString()));
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // With nothing focused the window itself gets the keys: the default key is the content's all the same.
    if (content_->answerDefaultKey(event)) return;
    QWidget::keyPressEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    noteFrame();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    noteFrame();
}

void MainWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A pending write is flushed when the window hides, rather than waiting for the timer.
    if (keepTimer_.isActive()) keepFrame();
}

void MainWindow::showMainWindow() {
    // The minimised bit is cleared first, so show brings back the normal or maximised window.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::scheduleLaunchCheck() {
    // The QPointer checks the window still exists when the 800 ms timer fires.
    QPointer<MainWindow> self(this);
    QTimer::singleShot(800, this, [self] {
        if (self && !self->isVisible()) self->showMainWindow();
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close is accepted, so the window only hides, when a later launch can reach the process.
    // Otherwise it is ignored and the quit path runs; if the router refuses to leave, the window
    // stays open.
    if (canReopen_ && canReopen_()) {
        // The application keeps running; a later launch (or Ctrl+0) brings the window back.
        event->accept();
        return;
    }
    event->ignore();
    quitAsked();
}

void MainWindow::quitAsked() {
    // The screen on show may hold work the quit would lose (a profile's unsaved tuning): it asks first.
    if (!router_.mayLeave()) return;
    quit_.requestQuit();
}

model::AppModel::AlertPresenter deliveryQuestions(QWidget* window) {
    // The QPointer gives a null parent to an alert raised after the window is gone.
    QPointer<QWidget> over(window);
    return [over](const std::string& title, const std::string& message, const std::string& confirmTitle) {
        kit::CenteredAlert alert(QString::fromStdString(title), QString::fromStdString(message), over.data());
        alert.addCancelChoice(kit::localized("Anulează"));
        alert.addChoice(QString::fromStdString(confirmTitle));
        // Cancel is added first and the confirmation second, so only firstButton + 1 counts as a
        // yes.
        return kit::dialogs().run(alert) == kit::CenteredAlert::firstButton + 1;
    };
}

}  // namespace orvane::shell
