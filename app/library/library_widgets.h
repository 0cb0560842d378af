#pragma once
// Small widgets the library screens compose from the kit: text labels, a tinted symbol, a busy
// indicator, a rounded filled frame, a clickable row and the kit's switch-like check box.
#include <QAbstractButton>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QString>

#include <functional>

class QKeyEvent;

#include "app/kit/motion.h"
#include "app/kit/palette.h"
#include "app/kit/text.h"

namespace orvane::library {

// One line cut in `mode` at `width`, or at the narrower width its row leaves it (a long folder must not
// push a row's other columns out of sight), the whole text in its tooltip.
QLabel* elidedLabel(const QString& text, double points, int weight, bool muted, Qt::TextElideMode mode, int width);
// The named symbol tinted with `color` in a square of `points`.
QLabel* symbolLabel(const QString& name, double points, const QColor& color);
// A symbol label of symbolLabel() drawn again in another colour, at once or along the kit's spring.
void tintSymbol(QLabel* label, const QColor& color, bool animate = false);
// An indeterminate bar standing for the spinner.
QWidget* busyIndicator();
// The colour resolved for the appearance in effect.
QColor resolved(const kit::AdaptiveColor& color);
QString cssColor(const QColor& color);

// The heading of a library sheet: an icon tile of 44, the title (22 bold, tracking -0.4) and a muted
// line under it, which the caller fills. `row` is the header's layout, for items after the titles.
struct SheetHeading {
    QHBoxLayout* row;
    QLabel* subtitle;
};
SheetHeading sheetHeading(const QString& symbol, const QString& title, const char* subtitleName);

// The default and cancel keys of a sheet: Return (or Enter) runs `onReturn`, Escape `onEscape`.
// True when the key was one of them.
bool handleSheetKeys(const QKeyEvent* event, const std::function<void()>& onReturn,
                     const std::function<void()>& onEscape);

// A button whose whole rectangle is the hit area, drawn as a rounded rectangle with a fill and an
// optional border; its content is laid out by the caller. Without a fill of its own it shows the
// hover fill while the pointer is over it. Both the fill and the hover fill fade in and out along
// the kit's spring once the button is on screen.
class FillButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FillButton(QWidget* parent = nullptr);
    void setLook(const QColor& fill, const QColor& border, double borderWidth, double radius);
    void setHoverFill(const QColor& fill) { hoverFill_ = fill; }
    QSize sizeHint() const override;
    // How far the hover fill is in: 0 out, 1 in (the spring may pass it a little on the way).
    double hoverShown() const { return hover_.value(); }
    bool hoverMoving() const { return hover_.isMoving(); }
    // How far its own fill is in, and whether it is on its way.
    double fillShown() const { return filled_.value(); }
    bool fillMoving() const { return filled_.isMoving(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor solid_ = Qt::transparent;  // the last fill given that is not transparent
    QColor hoverFill_ = Qt::transparent;
    QColor border_ = Qt::transparent;
    double borderWidth_ = 0;
    double radius_ = 8;
    kit::SpringValue hover_;
    kit::SpringValue filled_;
};

}  // namespace orvane::library
