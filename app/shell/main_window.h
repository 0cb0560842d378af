#pragma once
// The one main window: title "Vendrel", 1247 × 837 at first, never smaller than 1040 × 640, with the
// commands "Arată fereastra principală" (Ctrl+0) and quit (Ctrl+Q). Closing it hides it while a later
// launch can bring it back; otherwise closing it quits, so the running instance is never unreachable.
// Its place and size are kept in the settings ("window.frame") and found again at the next launch.
#include <QAction>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

#include "app/model/app_model.h"
#include "app/model/router.h"

namespace orvane::shell {

class ContentView;
class QuitController;

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1247, 837};
    static constexpr QSize minimumContentSize{1040, 640};
    static constexpr const char* sizedKey = "window.sizedV1";
    // The place and size as last left: "x,y,width,height", then ",maximized" when it was.
    static constexpr const char* frameKey = "window.frame";
    static constexpr const char* showCommandTitle = QT_TRID_NOOP("Arată fereastra principală");

    // `canReopen` tells whether a later launch could reach this process again.
    MainWindow(model::AppModel& model, model::Router& router, QuitController& quit, std::function<bool()> canReopen,
               QWidget* parent = nullptr);

    // The first launch's frame on a screen whose available area is `available`: at most the default
    // size, centred.
    static QRect startingFrame(const QRect& available);
    // Sizes the window: the starting frame once per settings domain, afterwards the place and size it
    // was left at (kept inside the screen), else the default size.
    void placeOnScreen();

    // The window's place and size as kept: its frame's top-left and its size, and whether it was maximised.
    struct KeptFrame {
        QRect frame;
        bool maximized = false;
        bool operator==(const KeptFrame&) const = default;
    };
    static QString frameText(const KeptFrame& kept);
    // Nothing for a text that is not four whole numbers (a size at least 1 × 1) with an optional ",maximized".
    static std::optional<KeptFrame> parseFrame(const QString& text);
    // `frame` brought inside `available`: no larger than it (nor smaller than `minimum`), then moved in.
    static QRect frameWithin(const QRect& frame, const QRect& available, const QSize& minimum);

    // Shows, restores and raises the window.
    void showMainWindow();
    // After launch: shows the window when nothing made it visible.
    void scheduleLaunchCheck();

    ContentView* content() const { return content_; }
    QAction* showAction() const { return showAction_; }
    QAction* quitAction() const { return quitAction_; }

    ~MainWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void noteFrame();
    void keepFrame();
    // The user's own quit (the quit command, closing the window for good).
    void quitAsked();

    model::AppModel& model_;
    model::Router& router_;
    QuitController& quit_;
    std::function<bool()> canReopen_;
    ContentView* content_;
    QAction* showAction_;
    QAction* quitAction_;
    // The last place and size while neither maximised nor minimised, and whether it is maximised now.
    std::optional<KeptFrame> frame_;
    // Moves and resizes come in runs: the frame is written once a run has settled.
    QTimer keepTimer_;
};

// The delivery's questions as centred alerts over `window`, asked through the dialog service.
// "Anulează" comes first, so Return and Escape decline: a lock that looks stale may belong to
// Lightroom open on another machine.
model::AppModel::AlertPresenter deliveryQuestions(QWidget* window);

}  // namespace orvane::shell
