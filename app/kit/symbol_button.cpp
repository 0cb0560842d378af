/*
 * Paints single icon-table symbols, once as a view that only shows and three times as buttons.
 * Each one centres a glyph square of the given size in its widget and draws it with icons::paint,
 * in a colour resolved against Appearance's dark flag at paint time. Every class repaints when
 * Appearance::changed fires, and all but CircleSymbolButton also repaint on KitSettings::changed,
 * so resolved colours are taken afresh without callers calling update. SymbolButton tracks the
 * pointer through enter and leave events to choose its ink. The two circle buttons draw their
 * backing shape before the glyph and accept clicks only inside the inscribed circle, through
 * hitButton.
 */
#include "app/kit/symbol_button.h"

#include <QEnterEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/glass.h"
#include "app/kit/icons.h"
#include "app/kit/kit_settings.h"

namespace orvane::kit {

namespace {
// Room on each side of a SymbolButton's glyph in its size hint: a 16-point glyph gives a 22-pixel
// square (16 + 2 × 3).
constexpr double symbolPadding = 3.0;
}

SymbolView::SymbolView(const QString& symbol, double glyphSize, double frameWidth, QWidget* parent)
    : QWidget(parent), symbol_(symbol), glyph_(glyphSize) {
    // The frame is at least as wide as the glyph and exactly as tall, rounded up to whole pixels:
    // glyph 14.5 with frame 0 gives 15 × 15, and with frame 20 gives 20 × 15.
    setFixedSize(int(std::ceil(std::max(frameWidth, glyphSize))), int(std::ceil(glyphSize)));
    // qOverload picks the no-argument update() slot, so each signal only schedules a repaint that
    // resolves the ink again.
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    connect(&KitSettings::instance(), &KitSettings::changed, this, qOverload<>(&QWidget::update));
}

void SymbolView::setInk(AdaptiveColor ink) {
    ink_ = ink;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The glyph square is centred in the frame, so a frame wider than the glyph leaves equal room
    // left and right.
    icons::paint(p, symbol_, QRectF((width() - glyph_) / 2, (height() - glyph_) / 2, glyph_, glyph_),
                 ink_.resolve(Appearance::instance().isDark()));
}

SymbolButton::SymbolButton(const QString& symbol, double glyphSize, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), glyph_(glyphSize) {
    // NoFocus keeps a click from taking the keyboard focus away from whatever widget holds it.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    connect(&KitSettings::instance(), &KitSettings::changed, this, qOverload<>(&QWidget::update));
}

void SymbolButton::setSymbol(const QString& symbol) {
    // The same symbol again causes no repaint.
    if (symbol_ == symbol) return;
    symbol_ = symbol;
    update();
}

void SymbolButton::setInk(std::optional<AdaptiveColor> ink) {
    ink_ = ink;
    update();
}

void SymbolButton::setHoverAccent(bool accent) {
    hoverAccent_ = accent;
    update();
}

void SymbolButton::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

QColor SymbolButton::currentInk() const {
    const bool dark = Appearance::instance().isDark();
    // The hover accent applies only while hovering, enabled and asked for; otherwise the set ink
    // is used, or the accent when none was set.
    if (hovering_ && isEnabled() && hoverAccent_) return accentColor().resolve(dark);
    return ink_.value_or(accentColor()).resolve(dark);
}

QSize SymbolButton::sizeHint() const {
    const int side = int(std::ceil(glyph_ + 2 * symbolPadding));
    return {side, side};
}

// Disabling caps the opacity rather than replacing it: 0.3 stays 0.3, while 1.0 drops to
// disabledButtonOpacity.
double SymbolButton::shownOpacity() const { return isEnabled() ? opacity_ : std::min(opacity_, disabledButtonOpacity); }

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Opacity is set before drawing, so it applies to the glyph painted below.
    p.setOpacity(shownOpacity());
    const QRectF glyph((width() - glyph_) / 2, (height() - glyph_) / 2, glyph_, glyph_);
    icons::paint(p, symbol_, glyph, currentInk());
}

// hovering_ is read by currentInk at the next paint; the base handler still runs afterwards.
void SymbolButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SymbolButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

GlassCircleButton::GlassCircleButton(const QString& symbol, int diameter, double glyphSize, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), diameter_(diameter), glyph_(glyphSize) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(diameter, diameter);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    connect(&KitSettings::instance(), &KitSettings::changed, this, qOverload<>(&QWidget::update));
}

void GlassCircleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Dimming is set before anything is drawn, so the glass and the glyph fade together.
    if (!isEnabled()) p.setOpacity(disabledButtonOpacity);
    paintGlass(p, this, KitShape::circle(), GlassTreatment::surface);
    const QRectF glyph((width() - glyph_) / 2, (height() - glyph_) / 2, glyph_, glyph_);
    icons::paint(p, symbol_, glyph, primaryLabelColor.resolve(Appearance::instance().isDark()));
}

bool GlassCircleButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    // Squared distance from the centre is compared with the squared radius, so no square root is
    // needed: with diameter 28, a point is accepted when d² ≤ 196, i.e. within 14 pixels.
    return d.x() * d.x() + d.y() * d.y() <= diameter_ * diameter_ / 4.0;
}

CircleSymbolButton::CircleSymbolButton(const QString& symbol, int diameter, double glyphSize, AdaptiveColor ink,
                                       AdaptiveColor fill, std::optional<AdaptiveColor> ring, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), diameter_(diameter), glyph_(glyphSize), ink_(ink), fill_(fill),
      ring_(ring) {
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void CircleSymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(disabledButtonOpacity);
    const bool dark = Appearance::instance().isDark();
    const QRectF circle(0, 0, diameter_, diameter_);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_.resolve(dark));
    p.drawEllipse(circle);
    if (ring_) {
        p.setPen(QPen(ring_->resolve(dark), 1));
        p.setBrush(Qt::NoBrush);
        // Inset by half a pixel so the 1-pixel pen, which is centred on the path, lies wholly
        // inside the widget instead of being half clipped at its edge.
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // Centred against diameter_ rather than the widget's size; the two agree because the
    // constructor fixes the size to the diameter.
    const QRectF glyph((diameter_ - glyph_) / 2, (diameter_ - glyph_) / 2, glyph_, glyph_);
    icons::paint(p, symbol_, glyph, ink_.resolve(dark));
}

bool CircleSymbolButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= diameter_ * diameter_ / 4.0;
}

}  // namespace orvane::kit
