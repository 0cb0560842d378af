/*
 * Builds the small Qt widgets that library screens use: labels that shorten their text to fit,
 * symbol labels whose colour can fade, a sheet heading, sheet key handling, a busy bar and
 * FillButton. A symbol label stores its symbol name and last drawn colour as widget properties.
 * That lets tintSymbol redraw it, or start a Tint child named "tint" that fades from the colour
 * reached so far. The next tintSymbol call deletes that child. FillButton keeps a hover spring and
 * a fill spring; each of their steps repaints, and paintEvent blends the two.
 */
#include "app/library/library_widgets.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/cards.h"
#include "app/kit/fonts.h"
#include "app/kit/icons.h"

namespace orvane::library {

namespace {
// Asks for the whole text up to its widest, gives way down to a few letters, and cuts the text again
// at every change of its width.
class ElidedLabel final : public QLabel {
public:
    // `widest` caps both the width the label asks for and the width its text is shortened to.
    ElidedLabel(const QString& text, Qt::TextElideMode mode, int widest) : full_(text), mode_(mode), widest_(widest) {}
    // Shortens to the smaller of `width` and widest_: with widest 200 and a cell of 350 the text
    // is cut at 200, so a wide row never shows more than the cap.
    void cut(int width) { setText(fontMetrics().elidedText(full_, mode_, std::min(width, widest_))); }
    QSize sizeHint() const override {
        // Asks for the text's advance plus one pixel, capped: a 120 px text with widest 200 asks
        // for 121, and a 300 px text asks for 200.
        return {std::min(fontMetrics().horizontalAdvance(full_) + 1, widest_), QLabel::sizeHint().height()};
    }
    // Layouts may squeeze the label down to about three letters and an ellipsis, but no further,
    // unless the whole text is narrower than that.
    QSize minimumSizeHint() const override {
        return {std::min(sizeHint().width(), fontMetrics().horizontalAdvance(QStringLiteral("MMM…"))),
                QLabel::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // The base resize runs first; the text is then cut again at the new width, so widening the
        // label brings letters back, up to widest_.
        cut(width());
    }

private:
    QString full_;
    Qt::TextElideMode mode_;
    int widest_;
};
}  // namespace

QLabel* elidedLabel(const QString& text, double points, int weight, bool muted, Qt::TextElideMode mode, int width) {
    auto* l = new ElidedLabel(text, mode, width);
    l->setFont(kit::uiFont(points, weight));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (muted) kit::setMutedText(l);
    // Cuts once now so the label shows shortened text before its first resize.
    l->cut(width);
    l->setToolTip(text);
    // Code that only holds the QLabel can read the uncut text back from this property.
    l->setProperty("fullText", text);
    return l;
}

QLabel* symbolLabel(const QString& name, double points, const QColor& color) {
    auto* l = new QLabel;
    // The square's side is the point size plus four, truncated: 13.5 points gives 17.
    const int side = int(points + 4);
    l->setFixedSize(side, side);
    // drawTint reads this property, so it must be set before the first tint.
    l->setProperty("symbol", name);
    // A new label has no "tint" property yet, so this first call always draws at once.
    tintSymbol(l, color);
    return l;
}

namespace {

void drawTint(QLabel* label, const QColor& color) {
    // Stores the colour drawn so that a later tintSymbol knows where a fade starts.
    label->setProperty("tint", color);
    label->setPixmap(kit::icons::pixmap(label->property("symbol").toString(), label->size(), color, 2.0));
}

// A symbol's colour on its way from one to another along the kit's spring.
class Tint : public QObject {
public:
    // Parented to the label, so it is deleted with it; its object name is how tintSymbol finds it.
    Tint(QLabel* label, QColor from, QColor to)
        : QObject(label), label_(label), from_(from), to_(to), progress_([this] { step(); }, this) {
        setObjectName(QStringLiteral("tint"));
        progress_.setTarget(1.0);
    }

private:
    void step() {
        // The spring can run past 1; clamping keeps the blended colour between `from` and `to`.
        const double t = std::clamp(progress_.value(), 0.0, 1.0);
        // Linear blend per channel: red 0.2 to 1.0 at t = 0.5 gives 0.6.
        auto mix = [t](float a, float b) { return float(a + (b - a) * t); };
        drawTint(label_, QColor::fromRgbF(mix(from_.redF(), to_.redF()), mix(from_.greenF(), to_.greenF()),
                                          mix(from_.blueF(), to_.blueF()), mix(from_.alphaF(), to_.alphaF())));
    }
    QLabel* label_;
    QColor from_, to_;
    kit::SpringValue progress_;
};

}  // namespace

void tintSymbol(QLabel* label, const QColor& color, bool animate) {
    // A change under way goes on from the colour it has reached.
    delete label->findChild<QObject*>(QStringLiteral("tint"), Qt::FindDirectChildrenOnly);
    const QColor from = label->property("tint").value<QColor>();
    // A fade happens only when asked for, when a previous colour exists, when it differs and when
    // animations are on; otherwise the colour is drawn at once.
    if (animate && from.isValid() && from != color && kit::animationsEnabled()) new Tint(label, from, color);
    else drawTint(label, color);
}

SheetHeading sheetHeading(const QString& symbol, const QString& title, const char* subtitleName) {
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new kit::IconTile(symbol, 44, true));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* heading = kit::selectableLabel(title, 22, QFont::Bold);
    heading->setObjectName("sheetTitle");
    QFont font = heading->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    heading->setFont(font);
    titles->addWidget(heading);
    auto* subtitle = kit::selectableLabel(QString(), 13, QFont::Normal, true);
    // The caller can find the empty subtitle by this name and fill it in.
    subtitle->setObjectName(subtitleName);
    titles->addWidget(subtitle);
    header->addLayout(titles);
    return {header, subtitle};
}

bool handleSheetKeys(const QKeyEvent* event, const std::function<void()>& onReturn,
                     const std::function<void()>& onEscape) {
    // Both callbacks must be set: calling an empty std::function throws std::bad_function_call.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: onReturn(); return true;
        case Qt::Key_Escape: onEscape(); return true;
        default: return false;
    }
}

QWidget* busyIndicator() {
    auto* bar = new QProgressBar;
    bar->setObjectName("spinner");
    // A 0..0 range makes QProgressBar show an indeterminate busy animation.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(44, 6);
    return bar;
}

// Resolved when called; the colour does not follow a later change of appearance.
QColor resolved(const kit::AdaptiveColor& color) { return color.resolve(kit::Appearance::instance().isDark()); }

// HexArgb puts alpha first, as "#AARRGGBB".
QString cssColor(const QColor& color) { return color.name(QColor::HexArgb); }

FillButton::FillButton(QWidget* parent)
    : QAbstractButton(parent), hover_([this] { update(); }, this), filled_([this] { update(); }, this) {}

void FillButton::setLook(const QColor& fill, const QColor& border, double borderWidth, double radius) {
    // A transparent fill leaves solid_ unchanged, so the fade-out still paints the last real
    // colour.
    if (fill.alpha() > 0) solid_ = fill;
    // Before the button is on screen its first look is simply there.
    filled_.setTarget(fill.alpha() > 0 ? 1.0 : 0.0, isVisible() && window()->isVisible());
    border_ = border;
    borderWidth_ = borderWidth;
    radius_ = radius;
    update();
}

QSize FillButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(100, 40); }

void FillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insets by half the border width so the stroke, centred on the path, stays inside the widget:
    // a 2 px border insets 1 px on each side.
    const QRectF r = QRectF(rect()).adjusted(borderWidth_ / 2, borderWidth_ / 2, -borderWidth_ / 2, -borderWidth_ / 2);
    QPainterPath path;
    path.addRoundedRect(r, radius_, radius_);
    // The hover fill shows only where the button's own fill does not.
    const double filled = std::clamp(filled_.value(), 0.0, 1.0);
    QColor fill = solid_, hover = hoverFill_;
    fill.setAlphaF(float(solid_.alphaF() * filled));
    // The hover shows only as the fill fades: with filled 0.4, hover 1 and hover alpha 0.5, the
    // hover is drawn at 0.5 × 1 × 0.6 = 0.3.
    hover.setAlphaF(float(hoverFill_.alphaF() * std::clamp(hover_.value(), 0.0, 1.0) * (1.0 - filled)));
    if (fill.alpha() > 0) p.fillPath(path, fill);
    if (hover.alpha() > 0) p.fillPath(path, hover);
    // The border is stroked last, over both fills.
    if (borderWidth_ > 0 && border_.alpha() > 0) p.strokePath(path, QPen(border_, borderWidth_));
}

void FillButton::enterEvent(QEnterEvent* event) {
    hover_.setTarget(1.0);
    QAbstractButton::enterEvent(event);
}

void FillButton::leaveEvent(QEvent* event) {
    hover_.setTarget(0.0);
    QAbstractButton::leaveEvent(event);
}

}  // namespace orvane::library
