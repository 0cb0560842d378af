/*
 * Builds the kit's card widgets: an accent icon tile, a glass card with an optional titled header,
 * a status pill, a thin progress bar and a progress ring. Pure rules compute the numbers the
 * widgets paint from (percent text, fraction clamp, bar width, ring layout), so they can be tested
 * without painting. Each widget repaints when Appearance or KitSettings changes, and resolves its
 * adaptive colours for light or dark only at paint time. PillBar and ProgressRing keep the
 * fraction they were given apart from a spring-driven shown value that moves toward it and
 * repaints on every step.
 */
#include "app/kit/cards.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/kit/appearance.h"
#include "app/kit/fonts.h"
#include "app/kit/icons.h"
#include "app/kit/kit_settings.h"
#include "app/kit/localization.h"
#include "app/kit/text.h"

namespace orvane::kit {

namespace {
// Beyond any real percentage, and well inside a 64-bit integer.
constexpr double percentLimit = 1e15;

// The connections use `w` as their context object, so they are dropped when the widget is
// destroyed; qOverload picks the no-argument QWidget::update.
void followLook(QWidget* w) {
    QObject::connect(&Appearance::instance(), &Appearance::changed, w, qOverload<>(&QWidget::update));
    QObject::connect(&KitSettings::instance(), &KitSettings::changed, w, qOverload<>(&QWidget::update));
}

// The largest size from `size` down to `size × least` at which `text` fits `width`.
QFont fitted(const QString& text, double size, int weight, double tracking, double width, double least) {
    QFont f = trackedFont(size, weight, tracking);
    const double natural = QFontMetricsF(f).horizontalAdvance(text);
    // A zero or negative natural width (empty text) returns before the division below.
    if (natural <= width || natural <= 0) return f;
    // Scales the size by the width ratio, floored at `least`. Example: natural 200 at size 20,
    // width 100, least 0.5 gives max(10, 10) = 10. The advance is taken as growing in proportion
    // to the size, so the result can still run slightly past `width`.
    return trackedFont(std::max(size * least, size * width / natural), weight, tracking);
}
}  // namespace

// ---- Pure rules ----

QString percentText(double fraction) {
    const double percent = fraction * 100.0;
    // Infinite or not-a-number input shows a dash instead of a number.
    if (!std::isfinite(percent)) return QString::fromUtf8("—%");
    // The clamp keeps the cast to long long defined for huge finite values. Example: 0.456 gives
    // 45.6, which rounds to "46%".
    const auto whole = static_cast<long long>(std::round(std::clamp(percent, -percentLimit, percentLimit)));
    return QString::number(whole) + QLatin1Char('%');
}

double clampedFraction(double fraction) {
    // Comparisons with not-a-number are false, so NaN, zero and negatives all land here; anything
    // above 1 becomes 1 below.
    if (!(fraction > 0.0)) return 0.0;  // negative or not a number
    return std::min(fraction, 1.0);
}

// The bar never drops below 8, its own height, so a zero fraction still shows a round dot.
// Example: width 200 at 0.02 gives 4, raised to 8.
double pillBarWidth(double width, double fraction) { return std::max(8.0, width * clampedFraction(fraction)); }

// Only ok and bad have fixed colours; every other kind follows the current accent.
AdaptiveColor pillBarColor(StatusKind kind) {
    if (kind == StatusKind::ok) return okColor;
    if (kind == StatusKind::bad) return badColor;
    return accentColor();
}

RingLayout progressRingLayout(const QSizeF& offered, double lineWidth, double fraction) {
    RingLayout r;
    r.side = std::max(0.0, std::min(offered.width(), offered.height()));
    r.square = QRectF((offered.width() - r.side) / 2, (offered.height() - r.side) / 2, r.side, r.side);
    // The clamp prefers the number 1 to a missing value: not-a-number draws a full ring.
    r.arc = std::isnan(fraction) ? 1.0 : std::max(std::min(fraction, 1.0), 0.001);
    const double inner = r.side - 2 * lineWidth;
    // Example: offered 120×80 with lineWidth 8 gives side 80, square at x 20, inner 64, percent
    // size 20.48, caption size 9 (floor), centre width 60 and spacing 2.
    r.percentFontSize = std::max(inner * 0.32, 9.0);
    r.captionFontSize = std::max(r.side * 0.085, 9.0);
    r.centreMaxWidth = std::max(inner - 4, 0.0);
    r.centreSpacing = std::max(r.side * 0.02, 2.0);
    return r;
}

// ---- IconTile ----

IconTile::IconTile(const QString& symbol, double size, bool filled, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), filled_(filled) {
    // The widget takes whole pixels, rounded up, while painting uses the unrounded `size_`, so a
    // 26.5 tile sits in a 27-pixel widget.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    followLook(this);
}

void IconTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::instance().isDark();
    const QRectF tile(0, 0, size_, size_);
    const QPainterPath path = KitShape::rounded(cornerRadius()).path(tile);
    // Filled tiles get a diagonal accent-to-shade gradient with an on-accent glyph; unfilled ones
    // a 16 % accent wash with an accent glyph.
    if (filled_) {
        QLinearGradient g(tile.topLeft(), tile.bottomRight());
        g.setColorAt(0, accentColor().resolve(dark));
        g.setColorAt(1, accentShade().resolve(dark));
        p.fillPath(path, g);
    } else {
        p.fillPath(path, accentColor().opacity(0.16).resolve(dark));
    }
    const double g = glyphSize();
    icons::paint(p, symbol_, QRectF((size_ - g) / 2, (size_ - g) / 2, g, g),
                 (filled_ ? onAccentColor : accentColor()).resolve(dark));
}

// ---- Card ----

Card::Card(std::optional<QString> title, std::optional<QString> symbol, QWidget* content, QWidget* parent)
    : GlassFrame(GlassTreatment::clear, KitShape::rounded(20), parent) {
    // Cards stretch across their row but keep their preferred height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(16, 16, 16, 16);
    layout_->setSpacing(12);
    // The header exists only with a title; a symbol given without a title is ignored.
    if (title) {
        header_ = new QWidget;
        auto* row = new QHBoxLayout(header_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        if (symbol) {
            tile_ = new IconTile(*symbol, 26, false);
            row->addWidget(tile_, 0, Qt::AlignVCenter);
        }
        title_ = new KitLabel(*title, trackedFont(TextStyle::headline, QFont::DemiBold, -0.2));
        title_->setLocalized(true);
        row->addWidget(title_, 0, Qt::AlignVCenter);
        row->addStretch(1);
        layout_->addWidget(header_);
    }
    if (content) addContent(content);
}

// Left-top alignment keeps each content widget at its own size instead of stretching it to the
// card's width.
void Card::addContent(QWidget* content) { layout_->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop); }

// ---- StatusPill ----

namespace {
QFont pillFont() { return uiFont(TextStyle::caption, QFont::DemiBold); }
constexpr double pillPadH = 9, pillPadV = 3, pillSpacing = 4;
}  // namespace

StatusPill::StatusPill(const QString& text, std::optional<QString> symbol, Kind kind, QWidget* parent)
    : QWidget(parent), text_(text), symbol_(std::move(symbol)), kind_(kind) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followLook(this);
}

void StatusPill::setText(const QString& text) {
    text_ = text;
    // The size hint depends on the text, so layouts must be told to ask again; a kind change only
    // recolours.
    updateGeometry();
    update();
}

void StatusPill::setKind(Kind kind) {
    kind_ = kind;
    update();
}

QSize StatusPill::sizeHint() const {
    const QFontMetricsF fm(pillFont());
    double w = std::ceil(fm.horizontalAdvance(localized(text_)));
    // The symbol is a square of 0.9 font heights plus 4 of spacing. Example: text 40 wide, font
    // height 14 gives 40 + 12.6 + 4 + 18 = 74.6, so 75 by 20. paintEvent repeats these measures,
    // so the two must change together.
    if (symbol_) w += fm.height() * 0.9 + pillSpacing;
    return {int(std::ceil(w + 2 * pillPadH)), int(std::ceil(fm.height() + 2 * pillPadV))};
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::instance().isDark();
    const auto [fg, bg] = statusKindColor(kind_);
    p.fillPath(KitShape::capsule().path(QRectF(rect())), bg.resolve(dark));
    const QFontMetricsF fm(pillFont());
    double x = pillPadH;
    if (symbol_) {
        const double g = fm.height() * 0.9;
        icons::paint(p, *symbol_, QRectF(x, (height() - g) / 2, g, g), fg.resolve(dark));
        x += g + pillSpacing;
    }
    p.setFont(pillFont());
    p.setPen(fg.resolve(dark));
    p.drawText(QRectF(x, 0, width() - x, height()), int(Qt::AlignLeft | Qt::AlignVCenter), localized(text_));
}

// ---- PillBar ----

PillBar::PillBar(double fraction, StatusKind kind, QWidget* parent)
    : QWidget(parent), fraction_(fraction), kind_(kind), shown_([this] { update(); }) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(8);
    // The spring aims at the clamped fraction, while `fraction_` keeps the value as given.
    shown_.setTarget(clampedFraction(fraction), false);
    followLook(this);
}

void PillBar::setFraction(double fraction) {
    fraction_ = fraction;
    shown_.setTarget(clampedFraction(fraction));
}

void PillBar::setKind(StatusKind kind) {
    kind_ = kind;
    update();
}

// The width follows the animated value, not `fraction_`, so it moves while the spring runs.
double PillBar::barWidth() const { return pillBarWidth(width(), shown_.value()); }

void PillBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::instance().isDark();
    const KitShape capsule = KitShape::capsule();
    // The faint full-width track is painted first and the coloured bar over it, both 8 high to
    // match the fixed height.
    p.fillPath(capsule.path(QRectF(0, 0, width(), 8)), primaryLabelColor.opacity(0.12).resolve(dark));
    p.fillPath(capsule.path(QRectF(0, 0, barWidth(), 8)), pillBarColor(kind_).resolve(dark));
}

// ---- ProgressRing ----

ProgressRing::ProgressRing(double fraction, double lineWidth, std::optional<QString> caption, QWidget* parent)
    : QWidget(parent), fraction_(fraction), lineWidth_(lineWidth), caption_(std::move(caption)), shown_([this] { update(); }) {
    // A 1×1 layout is asked only for its arc, so the spring target follows the same not-a-number
    // and minimum rules as painting.
    shown_.setTarget(progressRingLayout({1, 1}, lineWidth_, fraction).arc, false);
    followLook(this);
}

void ProgressRing::setFraction(double fraction) {
    fraction_ = fraction;
    shown_.setTarget(progressRingLayout({1, 1}, lineWidth_, fraction).arc);
    // The repaint is needed at once because the centre percent reads `fraction_` directly while
    // only the arc waits for the spring.
    update();
}

void ProgressRing::setCaption(std::optional<QString> caption) {
    caption_ = std::move(caption);
    update();
}

RingLayout ProgressRing::ringLayout() const { return progressRingLayout(QSizeF(size()), lineWidth_, fraction_); }

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::instance().isDark();
    const RingLayout r = ringLayout();
    // A zero-sized widget paints nothing.
    if (r.side <= 0) return;
    // The stroke is kept inside the widget: the circle runs half a line inside the square.
    const QRectF circle = r.square.adjusted(lineWidth_ / 2, lineWidth_ / 2, -lineWidth_ / 2, -lineWidth_ / 2);
    QPen track(primaryLabelColor.opacity(0.12).resolve(dark), lineWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    track.setMiterLimit(10);
    p.setPen(track);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);

    QLinearGradient g(r.square.topLeft(), r.square.bottomRight());
    g.setColorAt(0, accentColor().resolve(dark));
    g.setColorAt(1, accentShade().resolve(dark));
    p.setPen(QPen(QBrush(g), lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // From the top, clockwise (Qt's angles run anticlockwise in sixteenths of a degree).
    p.drawArc(circle, 90 * 16, -int(std::lround(shown_.value() * 360.0 * 16.0)));

    const QString percent = percentText(fraction_);
    // The percent may shrink to half its size and the caption to 0.6 of its own; a caption still
    // too wide is then elided.
    const QFont percentFont = fitted(percent, r.percentFontSize, QFont::Bold, -0.3, r.centreMaxWidth, 0.5);
    const QFontMetricsF pm(percentFont);
    double height = pm.height();
    QFont captionFont;
    if (caption_) {
        captionFont = fitted(*caption_, r.captionFontSize, QFont::Normal, 0, r.centreMaxWidth, 0.6);
        height += r.centreSpacing + QFontMetricsF(captionFont).height();
    }
    // Percent and caption form one block centred vertically on the square.
    double y = r.square.center().y() - height / 2;
    // Only the column's x and width are used; each text row gets its own y and height.
    const QRectF column(r.square.center().x() - r.centreMaxWidth / 2, 0, r.centreMaxWidth, 0);
    p.setFont(percentFont);
    p.setPen(primaryLabelColor.resolve(dark));
    p.drawText(QRectF(column.left(), y, column.width(), pm.height()), int(Qt::AlignCenter), percent);
    if (caption_) {
        y += pm.height() + r.centreSpacing;
        p.setFont(captionFont);
        p.setPen(mutedColor.resolve(dark));
        const QFontMetricsF cm(captionFont);
        p.drawText(QRectF(column.left(), y, column.width(), cm.height()), int(Qt::AlignCenter),
                   cm.elidedText(*caption_, Qt::ElideRight, column.width()));
    }
}

}  // namespace orvane::kit
