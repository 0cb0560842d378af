/*
 * Turns a button look and its state into concrete drawing values, blends those values for hover
 * and press, and paints them as a capsule with shadow, fill, label and border. KitButton resolves
 * four corner appearances on every paint (idle, hovered, pressed, both) and mixes them by two
 * progress values, drawing through a graphics effect so that scale and shadow can spill past its
 * frame. Sizing and painting share labelWidth, so a label is centred inside the same width the
 * button asked for. PlainButton is a text button with an optional symbol, drawn in one adaptive
 * colour and elided to its width. HoverDecorator tracks hover progress, which HoverLift turns into
 * a raise of its content and HoverFill into a faint rounded tint.
 */
#include "app/kit/buttons.h"

#include <QEnterEvent>
#include <QGraphicsEffect>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/kit/appearance.h"
#include "app/kit/backdrop.h"
#include "app/kit/fonts.h"
#include "app/kit/icons.h"
#include "app/kit/kit_settings.h"
#include "app/kit/localization.h"
#include "app/kit/palette.h"
#include "app/kit/shapes.h"

namespace orvane::kit {

namespace {
// Adds `amount` to each RGB channel and clamps to 0..1, keeping alpha: red 0.9 with 0.05 gives
// 0.95, and 0.98 gives 1.0. An amount of zero returns the colour untouched.
QColor brighter(const QColor& c, double amount) {
    if (amount == 0) return c;
    auto ch = [amount](float v) { return float(std::clamp(double(v) + amount, 0.0, 1.0)); };
    return QColor::fromRgbF(ch(c.redF()), ch(c.greenF()), ch(c.blueF()), c.alphaF());
}
// Mixes all four channels, alpha included. A t outside 0..1 returns the nearer endpoint rather
// than extrapolating; t = 0.25 from alpha 0 to alpha 0.10 gives 0.025.
QColor blendColor(const QColor& a, const QColor& b, double t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    auto mix = [t](float x, float y) { return float(double(x) + (double(y) - double(x)) * t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}
double lerp(double a, double b, double t) { return a + (b - a) * t; }
}  // namespace

// Walks from the widget up through its parents, and the nearest one carrying a "controlSize"
// property decides. An unrecognised value gives regular rather than looking further up, and a null
// widget or no property anywhere also gives regular.
ControlSize controlSizeOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property("controlSize");
        if (!v.isValid()) continue;
        const QString s = v.toString();
        if (s == QLatin1String("mini")) return ControlSize::mini;
        if (s == QLatin1String("small")) return ControlSize::small;
        if (s == QLatin1String("large")) return ControlSize::large;
        return ControlSize::regular;
    }
    return ControlSize::regular;
}

// Fields a case leaves unset keep the values of a default-constructed ButtonAppearance. Only the
// outline look reads `compact` and `dark` here.
ButtonAppearance resolveButtonLook(ButtonLook look, const ButtonState& s) {
    const bool hover = s.hovering && s.enabled;  // a disabled button ignores the pointer
    ButtonAppearance a;
    a.opacity = s.enabled ? 1.0 : disabledButtonOpacity;
    switch (look) {
        case ButtonLook::accent:
            a.fontSize = bodyFontSize;
            a.fontWeight = QFont::DemiBold;
            a.paddingH = 18;
            a.paddingV = 8;
            a.fill = ButtonAppearance::Fill::accent;
            a.borderColor = withAlpha(Qt::white, 0.18);
            a.borderWidth = 0.5;
            // Fed to brighter() at paint time, so hovering lifts each channel of the accent fill
            // by 0.05.
            a.brightness = hover ? 0.05 : 0.0;
            a.offsetY = s.pressed ? 1.0 : 0.0;
            break;
        case ButtonLook::hero:
            a.fontSize = 17;
            a.fontWeight = QFont::DemiBold;
            a.paddingH = 34;
            a.minHeight = 54;
            a.fill = ButtonAppearance::Fill::accentGradient;
            a.border = ButtonAppearance::Border::topHighlight;
            a.borderWidth = 1;
            // A press wins over hover, so a pressed, hovered hero shrinks to 0.98 rather than
            // growing.
            a.scale = s.pressed ? 0.98 : hover ? 1.02 : 1.0;
            break;
        case ButtonLook::outline: {
            const QColor primary = primaryLabelColor.resolve(s.dark);
            a.fontSize = s.compact ? 12.5 : 13.5;
            a.fontWeight = QFont::Medium;
            a.labelOnAccent = false;
            a.paddingH = s.compact ? 12 : 16;
            a.paddingV = s.compact ? 6 : 9;
            a.fill = ButtonAppearance::Fill::color;
            if (s.dark)
                a.fillColor = withAlpha(Qt::white, hover ? 0.18 : 0.08);
            else
                a.fillColor = hover ? raisedColor.resolve(false) : withAlpha(primary, 0.06);
            a.shadowBlur = 5;
            a.shadowY = 1.5;
            // The shadow shows only when hovering in light mode. A fully transparent colour is
            // skipped by paintButtonLook, yet blending still fades the alpha in from 0 to 0.10.
            a.shadowColor = !s.dark && hover ? withAlpha(Qt::black, 0.10) : withAlpha(Qt::black, 0.0);
            a.borderColor = withAlpha(primary, s.dark ? (hover ? 0.16 : 0.06) : (hover ? 0.10 : 0.05));
            a.borderWidth = 0.8;
            a.scale = s.pressed ? 0.98 : 1.0;
            break;
        }
    }
    return a;
}

// Fields that cannot be mixed (fill and border kinds, font, padding, symbol sizes) switch from `a`
// to `b` at t = 0.5, while colours and the numeric effects interpolate. For example, scale from
// 1.0 to 0.98 at t = 0.5 gives 0.99.
ButtonAppearance blend(const ButtonAppearance& a, const ButtonAppearance& b, double t) {
    ButtonAppearance r = t < 0.5 ? a : b;  // the discrete fields
    r.fillColor = blendColor(a.fillColor, b.fillColor, t);
    r.borderColor = blendColor(a.borderColor, b.borderColor, t);
    r.shadowColor = blendColor(a.shadowColor, b.shadowColor, t);
    r.brightness = lerp(a.brightness, b.brightness, t);
    r.scale = lerp(a.scale, b.scale, t);
    r.offsetY = lerp(a.offsetY, b.offsetY, t);
    r.opacity = lerp(a.opacity, b.opacity, t);
    return r;
}

namespace {
// Soft capsule shadows, blurred once per size and kept: no graphics effects.
QImage capsuleShadow(QSizeF size, double blur, qreal dpr) {
    // Keyed by size, blur and device pixel ratio. The whole cache is emptied once it holds more
    // than 64 entries, just before the new one is inserted.
    static QHash<QString, QImage> cache;
    const QString key = QStringLiteral("%1x%2/%3/%4").arg(size.width()).arg(size.height()).arg(blur).arg(dpr);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    // A margin of twice the blur on each side keeps the blur from being cut off. With blur 5 the
    // margin is 10, so a 100×30 capsule gets a 120×50-point image, multiplied by dpr in pixels.
    const double pad = std::ceil(blur * 2);
    QImage image((QSizeF(size.width() + 2 * pad, size.height() + 2 * pad) * dpr).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.fillPath(KitShape::capsule().path(QRectF(QPointF(pad, pad), size)), Qt::black);
    }
    // Receives half the blur scaled to device pixels. The ratio is set afterwards so that
    // drawImage places the image in points.
    QImage blurred = blurredImage(image, blur / 2 * dpr, 1);
    blurred.setDevicePixelRatio(dpr);
    if (cache.size() > 64) cache.clear();
    cache.insert(key, blurred);
    return blurred;
}
}  // namespace

namespace {
// Draws the button outside its own frame, by up to buttonOverflow, so the hover scale and the
// shadow are not cut while the frame stays the capsule. Painting here replaces the widget's own
// paint event; only the button's look is drawn, never an offscreen copy of it.
class ButtonOverflowEffect final : public QGraphicsEffect {
public:
    explicit ButtonOverflowEffect(KitButton* button) : QGraphicsEffect(button), button_(button) {}
    // Widens the area the effect may paint by buttonOverflow on every side, which is what lets the
    // scaled capsule and its shadow draw outside the widget.
    QRectF boundingRectFor(const QRectF& rect) const override {
        return rect.adjusted(-buttonOverflow, -buttonOverflow, buttonOverflow, buttonOverflow);
    }

protected:
    // Paints the look directly instead of drawing the source pixmap, so the button is never
    // rendered twice.
    void draw(QPainter* painter) override { button_->paintLook(*painter); }

private:
    KitButton* button_;
};
}  // namespace

// Replaces the look's sizing with fixed metrics. With paddingV at zero, the height becomes the
// larger of the font's line height and m.height.
void applyLabelMetrics(ButtonAppearance& a, const ButtonLabelMetrics& m) {
    a.fontSize = m.fontSize;
    a.symbolSize = m.symbolSize;
    a.trailingSymbolSize = m.trailingSymbolSize;
    a.symbolGap = m.gap;
    a.paddingH = m.paddingH;
    a.paddingV = 0;
    a.minHeight = m.height;
}

namespace {
// A symbol's square side falls back to the font size when no positive symbol size is set.
double leadingSide(const ButtonAppearance& a) { return a.symbolSize > 0 ? a.symbolSize : a.fontSize; }
double trailingSide(const ButtonAppearance& a) { return a.trailingSymbolSize > 0 ? a.trailingSymbolSize : a.fontSize; }

// The width of a label: the symbols, the gaps between the parts that are there, the text.
double labelWidth(const QFontMetricsF& fm, const ButtonAppearance& a, const QString& text, const QString& symbol,
                  const QString& trailing) {
    // The gap is added only between parts that are present. With a symbol, no text and a trailing
    // symbol, font size 13 and gap 6, the width is 13 + 13 + 6 = 32.
    double w = fm.horizontalAdvance(text);
    if (!symbol.isEmpty()) w += leadingSide(a) + (text.isEmpty() ? 0.0 : a.symbolGap);
    if (!trailing.isEmpty()) w += trailingSide(a) + (text.isEmpty() && symbol.isEmpty() ? 0.0 : a.symbolGap);
    return w;
}
}  // namespace

// The width is the label plus the horizontal padding on both sides. The height is the line height
// plus the vertical padding, but never below minHeight, and both are rounded up. An accent label
// 60.3 wide gives 60.3 + 36 = 96.3, so 97.
QSize buttonLookSize(const ButtonAppearance& a, const QString& text, const QString& symbol, const QString& trailing) {
    const QFontMetricsF fm(uiFont(a.fontSize, a.fontWeight));
    const double w = labelWidth(fm, a, text, symbol, trailing) + 2 * a.paddingH;
    const double h = std::max(fm.height() + 2 * a.paddingV, a.minHeight);
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void paintButtonLook(QPainter& p, const QRectF& capsule, const ButtonAppearance& a, const QString& text, bool dark,
                     qreal dpr, const QString& symbol, const QString& trailing) {
    const KitShape shape = KitShape::capsule();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplies rather than sets the opacity, so any opacity already on the painter still
    // applies.
    p.setOpacity(p.opacity() * a.opacity);
    // Scales about the capsule's centre, then shifts down by offsetY; a pressed accent button sits
    // one point lower.
    p.translate(capsule.center());
    p.scale(a.scale, a.scale);
    p.translate(-capsule.center() + QPointF(0, a.offsetY));

    if (a.shadowColor.alpha() > 0) {
        // Painting on this copy detaches it from the cached image (Qt's implicit sharing), so the
        // cached black mask stays black. SourceIn recolours the mask while keeping its alpha.
        QImage shadow = capsuleShadow(capsule.size(), a.shadowBlur, dpr);
        {
            QPainter tint(&shadow);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(shadow.rect(), a.shadowColor);
        }
        const double pad = std::ceil(a.shadowBlur * 2);
        // Moving back by the margin lines the image up with the capsule, and shadowY then pushes
        // it down. With a margin of 10 and shadowY 1.5, the image starts 10 left and 8.5 above the
        // capsule's corner.
        p.drawImage(capsule.topLeft() - QPointF(pad, pad - a.shadowY), shadow);
    }

    const QPainterPath path = shape.path(capsule);
    switch (a.fill) {
        case ButtonAppearance::Fill::accent:
            p.fillPath(path, brighter(accentColor().resolve(dark), a.brightness));
            break;
        case ButtonAppearance::Fill::accentGradient: {
            // Runs diagonally from the accent at the top left to the accent shade at the bottom
            // right, with both brightened equally.
            QLinearGradient g(capsule.topLeft(), capsule.bottomRight());
            g.setColorAt(0, brighter(accentColor().resolve(dark), a.brightness));
            g.setColorAt(1, brighter(accentShade().resolve(dark), a.brightness));
            p.fillPath(path, g);
            break;
        }
        case ButtonAppearance::Fill::color:
            p.fillPath(path, brighter(a.fillColor, a.brightness));
            break;
    }

    p.setFont(uiFont(a.fontSize, a.fontWeight));
    const QColor ink = a.labelOnAccent ? onAccentColor.resolve(dark) : primaryLabelColor.resolve(dark);
    p.setPen(ink);
    if (symbol.isEmpty() && trailing.isEmpty()) {
        // Plain text is centred in the whole capsule.
        p.drawText(capsule, Qt::AlignCenter, text);
    } else {
        // Symbols and text as one group, centred in the capsule.
        const QFontMetricsF fm(p.font());
        const double cy = capsule.center().y();
        // Starts half of labelWidth left of the centre, so the group fills exactly the width
        // buttonLookSize reserved.
        double x = capsule.center().x() - labelWidth(fm, a, text, symbol, trailing) / 2;
        if (!symbol.isEmpty()) {
            const double side = leadingSide(a);
            icons::paint(p, symbol, QRectF(x, cy - side / 2, side, side), ink);
            x += side + a.symbolGap;
        }
        const double textWidth = fm.horizontalAdvance(text);
        p.drawText(QRectF(x, capsule.top(), textWidth + 1, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        if (!trailing.isEmpty()) {
            // When there is no text, the gap after the leading symbol is already in x, which
            // matches labelWidth counting only one gap.
            x += textWidth + (text.isEmpty() ? 0.0 : a.symbolGap);
            const double side = trailingSide(a);
            icons::paint(p, trailing, QRectF(x, cy - side / 2, side, side), ink);
        }
    }

    // The hero's rim is white at 45% fading to clear by the vertical centre, stroked inside the
    // capsule in place of the ordinary border.
    if (a.border == ButtonAppearance::Border::topHighlight) {
        QLinearGradient g(capsule.topLeft(), QPointF(capsule.left(), capsule.center().y()));
        g.setColorAt(0, withAlpha(Qt::white, 0.45));
        g.setColorAt(1, withAlpha(Qt::white, 0.0));
        strokeInside(p, shape, capsule, a.borderWidth, g);
    } else if (a.borderWidth > 0) {
        strokeInside(p, shape, capsule, a.borderWidth, a.borderColor);
    }
    p.restore();
}

KitButton::KitButton(const QString& text, ButtonLook look, QWidget* parent)
    : QAbstractButton(parent), look_(look), hover_([this] { update(); }), press_([this] { update(); }) {
    setText(text);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setGraphicsEffect(new ButtonOverflowEffect(this));
    connect(this, &QAbstractButton::pressed, this, &KitButton::updateTargets);
    connect(this, &QAbstractButton::released, this, &KitButton::updateTargets);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    connect(&KitSettings::instance(), &KitSettings::changed, this, qOverload<>(&QWidget::update));
}

ButtonState KitButton::state(bool hovering, bool pressed) const {
    ButtonState s;
    s.enabled = isEnabled();
    s.hovering = hovering;
    s.pressed = pressed;
    s.dark = Appearance::instance().isDark();
    const ControlSize size = controlSizeOf(this);
    s.compact = size == ControlSize::small || size == ControlSize::mini;
    return s;
}

// The hover target is 1 only while the pointer is inside and the button is enabled.
void KitButton::updateTargets() {
    hover_.setTarget(hovering_ && isEnabled() ? 1.0 : 0.0);
    // The accent look moves down at once; the others spring.
    press_.setTarget(isDown() ? 1.0 : 0.0, look_ != ButtonLook::accent);
}

void KitButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    updateTargets();
    QAbstractButton::enterEvent(event);
}

void KitButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    updateTargets();
    QAbstractButton::leaveEvent(event);
}

void KitButton::changeEvent(QEvent* event) {
    // Disabling the button retargets hover to 0, so it settles back to the idle look.
    if (event->type() == QEvent::EnabledChange) updateTargets();
    QAbstractButton::changeEvent(event);
}

// Only the frame takes clicks; the overflow area the effect paints into does not.
bool KitButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

ButtonAppearance KitButton::resolved(bool hovering, bool pressed) const {
    ButtonAppearance a = resolveButtonLook(look_, state(hovering, pressed));
    if (metrics_) applyLabelMetrics(a, *metrics_);
    return a;
}

// Sized from the idle state. The changes hover and press bring fit within the overflow the effect
// allows.
QSize KitButton::sizeHint() const { return buttonLookSize(resolved(false, false), text(), symbol_, trailing_); }

void KitButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    updateGeometry();
    update();
}

void KitButton::setTrailingSymbol(const QString& symbol) {
    trailing_ = symbol;
    updateGeometry();
    update();
}

void KitButton::setLabelMetrics(const ButtonLabelMetrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

void KitButton::paintEvent(QPaintEvent*) {
    // Reached only where the overflow effect is off (a grab of the button alone): drawn inside its frame.
    QPainter p(this);
    paintLook(p);
}

void KitButton::paintLook(QPainter& painter) {
    double pressP = press_.value();
    // When isDown() disagrees with the press target, as after setDown(true) without a pressed
    // signal, the button draws fully in that state instead of waiting on the target.
    if (isDown() && press_.target() < 0.5) pressP = 1.0;  // set down without a press (setDown)
    if (!isDown() && press_.target() > 0.5) pressP = 0.0;
    const double hoverP = isEnabled() ? hover_.value() : 0.0;
    // Blends across hover for the unpressed and the pressed pair first, then across press. For the
    // hero at hover 0.5 and press 0, the scale is 1.01.
    const ButtonAppearance a = blend(blend(resolved(false, false), resolved(true, false), hoverP),
                                     blend(resolved(false, true), resolved(true, true), hoverP), pressP);
    paintButtonLook(painter, QRectF(rect()), a, text(), Appearance::instance().isDark(), devicePixelRatioF(), symbol_,
                    trailing_);
}

PlainButton::PlainButton(const QString& text, AdaptiveColor color, const QFont& font, const QString& symbol,
                         bool symbolTrailing, double symbolSize, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), trailing_(symbolTrailing), color_(color), font_(font),
      symbolSize_(symbolSize) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Maximum horizontal policy lets layouts shrink it, and paintEvent then elides the text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void PlainButton::setColor(AdaptiveColor color) {
    color_ = color;
    update();
}

QSize PlainButton::sizeHint() const {
    const QFontMetricsF fm(font_);
    // The localized text's width plus symbolRoom() across. The height is the taller of the line
    // height and the symbol, plus 4.
    return {int(std::ceil(fm.horizontalAdvance(localized(text())) + symbolRoom())),
            int(std::ceil(std::max(fm.height(), symbolSize_) + 4))};
}

void PlainButton::paintEvent(QPaintEvent*) {
    const bool dark = Appearance::instance().isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A disabled button paints at 40% opacity, and a held-down one inks at 70% alpha.
    if (!isEnabled()) p.setOpacity(0.4);
    QColor ink = color_.resolve(dark);
    if (isDown()) ink = withAlpha(ink, 0.7);
    const QFontMetricsF fm(font_);
    const QString shown = fm.elidedText(localized(text()), Qt::ElideRight, width() - symbolRoom());
    const double textWidth = fm.horizontalAdvance(shown);
    const double cy = height() / 2.0;
    // Without a symbol the text is centred; with one, the group starts at the left edge.
    double x = symbol_.isEmpty() ? (width() - textWidth) / 2 : 0;
    auto drawSymbol = [&] {
        if (symbol_.isEmpty()) return;
        icons::paint(p, symbol_, QRectF(x, cy - symbolSize_ / 2, symbolSize_, symbolSize_), ink);
        // Six points separate a leading symbol from the text. A trailing symbol instead starts
        // four points after the text, as set below.
        x += symbolSize_ + 6;
    };
    if (!trailing_) drawSymbol();
    p.setFont(font_);
    p.setPen(ink);
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    x += textWidth + 4;
    if (trailing_) drawSymbol();
}

// progress_ calls hoverStep() on each change of its value.
HoverDecorator::HoverDecorator(QWidget* parent) : QWidget(parent), progress_([this] { hoverStep(); }) {
    setAttribute(Qt::WA_Hover);
}

void HoverDecorator::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    progress_.setTarget(1.0);
    QWidget::enterEvent(event);
}

void HoverDecorator::leaveEvent(QEvent* event) {
    hovering_ = false;
    progress_.setTarget(0.0);
    QWidget::leaveEvent(event);
}

HoverLift::HoverLift(QWidget* content, QWidget* parent) : HoverDecorator(parent), content_(content) {
    content_->setParent(this);
    place();
}

QSize HoverLift::sizeHint() const {
    const QSize content = content_->sizeHint().expandedTo(content_->minimumSize()).boundedTo(content_->maximumSize());
    // The extra `lift` rows are the room the content rises into.
    return content + QSize(0, lift);
}

void HoverLift::place() {
    // Lowers the content by the remaining part of `lift`. With lift 4, progress 0 puts it at y =
    // 4, 0.5 at y = 2 and 1 at the top. Its height is always the widget's height minus lift, so it
    // never runs past the bottom.
    const int y = int(std::lround(lift * (1.0 - progress())));
    content_->setGeometry(0, y, width(), std::max(0, height() - lift));
}

void HoverLift::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

HoverFill::HoverFill(double radius, QWidget* content, QWidget* parent) : HoverDecorator(parent), radius_(radius) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void HoverFill::paintEvent(QPaintEvent*) {
    // The tint reaches 6% of the label colour at full hover. At zero progress nothing is painted
    // at all.
    const double alpha = 0.06 * progress();
    if (alpha <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitShape::rounded(radius_).path(QRectF(rect())),
               withAlpha(primaryLabelColor.resolve(Appearance::instance().isDark()), alpha));
}

}  // namespace orvane::kit
