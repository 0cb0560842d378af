/*
 * Sizes, places and times hover tooltips and frosted hint cards. A HoverDelay watches a view's
 * enter, leave and hide events and, through the replaceable scheduler, turns to shown once its
 * delay passes; QuickTip and QuickHint answer its shownChanged signal. A shown QuickTip either
 * publishes a TipRequest to the nearest TipHost, when its nearest marked ancestor opts in and a
 * host exists, or creates a TipBubble on the view's window, placed by the geometry helpers and
 * kept inside the window. TipHost recomputes every bubble from its anchor's current position on
 * each paint, and both paths paint through paintTipBubble.
 */
#include "app/kit/tooltips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "app/kit/app_backdrop.h"
#include "app/kit/appearance.h"
#include "app/kit/fonts.h"
#include "app/kit/localization.h"
#include "app/kit/palette.h"
#include "app/kit/shapes.h"

namespace orvane::kit {

namespace {
// Dynamic property name read by tipsHosted while it walks from a view up through its ancestors.
constexpr const char* hostedProperty = "orvaneTipsHosted";
// Tip padding is padH left and right and padV top and bottom; a hint card uses hintPad on every
// side.
constexpr double padH = 10.0, padV = 6.0, hintPad = 12.0;

QFont tipFont() { return uiFont(tipFontSize); }

// Function-local static, so the scheduler exists on first use; an empty function means the Qt
// timer default is used.
HoverScheduler& scheduler() {
    static HoverScheduler s;
    return s;
}

// Uses the installed scheduler when one is set, else a single-shot QTimer tied to the application
// object, so the task runs on the interface thread.
void schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    if (const auto& s = scheduler()) {
        s(delay, std::move(task));
        return;
    }
    QTimer::singleShot(delay, QCoreApplication::instance(), std::move(task));
}

std::chrono::milliseconds toMs(double seconds) {
    return std::chrono::milliseconds(std::llround(std::max(0.0, seconds) * 1000.0));
}

// Wrapped text breaks between words, and inside a word (a path, say) only where one is wider than a line.
QTextOption wrapOption() {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays the text out line by line at `width` and sums the line heights; the result is unrounded, so
// callers ceil it.
double wrappedHeight(const QFont& font, const QString& text, double width) {
    QTextLayout layout(text, font);
    layout.setTextOption(wrapOption());
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// The wrap width a bubble takes: its own, or the widest bubble's for a line that would pass it.
std::optional<double> shownWrap(const QString& text, std::optional<double> wrap) {
    // A set wrap width is capped at the widest bubble: 400 becomes 360, 280 stays 280.
    if (wrap) return std::min(*wrap, tipMaxWidth);
    // Without a wrap width, a line whose padded width passes 360 (say 350 of text plus 20 of
    // padding) is wrapped at 360 so none of it is cut.
    if (QFontMetricsF(tipFont()).horizontalAdvance(text) + 2 * padH > tipMaxWidth) return tipMaxWidth;
    return std::nullopt;
}

// The text inside a bubble: wrapped to the body's width when a wrap width is set, else on one line.
void drawTipText(QPainter& p, const QRectF& body, const QString& text, std::optional<double> wrap, double pad, double padTop) {
    // The text area is the body less the side padding and less padTop above and below.
    const QRectF inner = body.adjusted(pad, padTop, -pad, -padTop);
    if (wrap) {
        p.drawText(inner, text, wrapOption());
        return;
    }
    // One-line text is centred vertically, so a body taller than the text keeps it in the middle.
    p.drawText(inner, int(Qt::AlignLeft | Qt::AlignVCenter), text);
}
}  // namespace

// ---- Geometry and text ----

int graphemeCount(const QString& text) {
    // Each boundary after the start ends one grapheme cluster, so the count equals the number of
    // clusters.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

std::optional<double> explanatoryWrapWidth(const QString& text) {
    // At 61 clusters or more the tip wraps at 280; at 60 or fewer it stays on one line.
    if (graphemeCount(text) >= tipWrapFromCharacters) return tipWrapWidth;
    return std::nullopt;
}

QPointF hostedTipOrigin(double hostWidth, const QRectF& anchor, const QSizeF& bubble, bool below) {
    const double w = bubble.width(), h = bubble.height();
    // The centred x is raised to at least 8, then capped at the host width less bubble and margin,
    // itself never below 8: host 1000, bubble 200, centre 950 gives min(792, 850) = 792.
    const double x = std::min(std::max(hostWidth - w - tipHostMargin, tipHostMargin),
                              std::max(anchor.center().x() - w / 2, tipHostMargin));
    // Below puts the top 6 under the anchor; above puts the bottom 6 over its top.
    const double y = below ? anchor.bottom() + tipGap : anchor.top() - h - tipGap;
    return {x, y};
}

double inPlaceTipShift(double midX, std::optional<double> wrapWidth, std::optional<double> windowWidth) {
    if (!wrapWidth || !windowWidth) return 0.0;
    const double w = *wrapWidth, W = *windowWidth;
    // Past the right margin: moves left by the overflow, e.g. centre 760, width 280, window 800
    // gives -(900 - 788) = -112.
    if (midX + w / 2 > W - tipInPlaceMargin) return -((midX + w / 2) - (W - tipInPlaceMargin));
    // Past the left margin: moves right by the shortfall, e.g. centre 40 gives 12 - (40 - 140) =
    // 112.
    if (midX - w / 2 < tipInPlaceMargin) return tipInPlaceMargin - (midX - w / 2);
    return 0.0;
}

QPointF keptInside(const QPointF& origin, const QSizeF& bubble, const QRectF& anchor, const QRectF& area, double margin) {
    const double top = area.top() + margin, bottom = area.bottom() - margin;
    QPointF at = origin;
    // Which side the bubble is on comes from its own top against the anchor's middle, not from a
    // flag.
    const bool below = at.y() >= anchor.center().y();
    // A bubble below that passes the bottom flips above only if that position clears the top
    // margin.
    if (below && at.y() + bubble.height() > bottom) {
        const double above = anchor.top() - tipGap - bubble.height();
        if (above >= top) at.setY(above);
    } else if (!below && at.y() < top) {
        const double under = anchor.bottom() + tipGap;
        if (under + bubble.height() <= bottom) at.setY(under);
    }
    // The final clamp applies the top bound last, so a bubble taller than the area ends at the top
    // margin.
    at.setY(std::max(std::min(at.y(), bottom - bubble.height()), top));
    const double left = area.left() + margin, right = area.right() - margin;
    // Same order sideways: a bubble wider than the area ends at the left margin.
    at.setX(std::max(std::min(at.x(), right - bubble.width()), left));
    return at;
}

QPointF inPlaceTipOrigin(const QRectF& anchor, const QSizeF& bubble, bool below, double shift) {
    // Below: centred under the anchor, with the shift added to x.
    if (below) return {anchor.center().x() - bubble.width() / 2 + shift, anchor.bottom() + tipGap};
    // Above: the left edge is aligned to the anchor's left edge rather than centred.
    return {anchor.left() + shift, anchor.top() - bubble.height() - tipGap};
}

QPointF hintOrigin(const QRectF& anchor, const QSizeF& bubble) {
    // Centred on the anchor with the card's bottom hintGap over the anchor's top, which can give a
    // negative x before keptInside.
    return {anchor.center().x() - bubble.width() / 2, anchor.top() - hintGap - bubble.height()};
}

QSizeF tipBubbleSize(const QString& text, std::optional<double> wrapWidth) {
    const QFontMetricsF fm(tipFont());
    // A wrapped bubble is exactly the wrap width wide; its text wraps inside that width less both
    // side paddings (280 gives 260 of text).
    if (const std::optional<double> wrap = shownWrap(text, wrapWidth))
        return {*wrap, std::ceil(wrappedHeight(tipFont(), text, *wrap - 2 * padH)) + 2 * padV};
    // One-line bubble: the text's advance and font height, each rounded up, plus padding.
    return {std::ceil(fm.horizontalAdvance(text)) + 2 * padH, std::ceil(fm.height()) + 2 * padV};
}

void paintTipBubble(QPainter& p, const QRectF& body, const QString& text, std::optional<double> wrapWidth, bool dark) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The same rounded shape drives the shadow, the fill path and the inner hairline.
    const KitShape shape = KitShape::rounded(8);
    paintShadow(p, shape, body, withAlpha(Qt::black, 0.18), 8, QPointF(0, 3));
    p.fillPath(shape.path(body), raisedColor.resolve(dark));
    strokeInside(p, shape, body, 0.5, withAlpha(primaryLabelColor.resolve(dark), 0.12));
    p.setFont(tipFont());
    p.setPen(primaryLabelColor.resolve(dark));
    // The wrap is recomputed from the text, so an overlong one-line text wraps here just as
    // tipBubbleSize sized it.
    drawTipText(p, body, text, shownWrap(text, wrapWidth), padH, padV);
    p.restore();
}

// ---- Timing ----

void setHoverScheduler(HoverScheduler s) { scheduler() = std::move(s); }

// The delay is fixed at construction in whole milliseconds.
HoverDelay::HoverDelay(double seconds, QObject* parent) : QObject(parent), delay_(toMs(seconds)) {}

void HoverDelay::enter() {
    const bool wasShown = state_ == State::shown;
    // Each enter bumps the generation; a task queued by an earlier enter finds a different number
    // and does nothing.
    const std::uint64_t generation = ++generation_;
    state_ = State::waiting;
    if (wasShown) emit shownChanged(false);
    // QPointer lets a task that outlives the HoverDelay see null and return.
    schedule(delay_, [self = QPointer<HoverDelay>(this), generation] {
        // The state check also drops a task if leave already ran, even though leave bumps the
        // generation too.
        if (!self || self->generation_ != generation || self->state_ != State::waiting) return;
        self->state_ = State::shown;
        emit self->shownChanged(true);
    });
}

// Installs this object as an event filter on the view.
void HoverDelay::watch(QWidget* view) { view->installEventFilter(this); }

bool HoverDelay::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter: enter(); break;
        case QEvent::Leave:
        case QEvent::Hide: leave(); break;
        default: break;
    }
    // Never consumes the event, so the view still gets its enter, leave and hide handling.
    return QObject::eventFilter(watched, event);
}

void HoverDelay::leave() {
    ++generation_;  // a show not run yet never runs
    const bool wasShown = state_ == State::shown;
    state_ = State::hidden;
    if (wasShown) emit shownChanged(false);
}

// ---- Host ----

void setTipsHosted(QWidget* area, bool hosted) { area->setProperty(hostedProperty, hosted); }

bool tipsHosted(const QWidget* view) {
    // Walks up from the view itself, so a view marked directly decides for itself.
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        const QVariant v = w->property(hostedProperty);
        // The first ancestor carrying the property decides, so an inner false overrides an outer
        // true.
        if (v.isValid()) return v.toBool();
    }
    return false;
}

TipHost::TipHost(QWidget* root) : QWidget(root) {
    // The layer never takes pointer events, so hovering still reaches the views underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Covers the root's whole rect; the event filter keeps it matched on resize.
    setGeometry(root->rect());
    // The host filters the root's events to follow its size and to stay above newly added
    // children.
    root->installEventFilter(this);
    // Repaints on an appearance change so published bubbles switch light and dark colours.
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    raise();
    show();
}

TipHost* TipHost::of(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget())
        if (auto* host = w->findChild<TipHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
    return nullptr;
}

void TipHost::publish(const QObject* source, const TipRequest& request) {
    // Withdrawing first keeps at most one entry for each source; a republish moves it to the end,
    // drawn on top.
    withdraw(source);
    entries_.push_back({source, request});
    raise();
    update();
}

void TipHost::withdraw(const QObject* source) {
    const auto before = entries_.size();
    // Entries are matched by source pointer only.
    std::erase_if(entries_, [source](const Entry& e) { return e.source == source; });
    // Repaints only when an entry was removed, so withdrawing an absent source costs nothing.
    if (entries_.size() != before) update();
}

std::vector<TipRequest> TipHost::tips() const {
    std::vector<TipRequest> out;
    // Hands back copies of the requests in publishing order; sources are not exposed.
    for (const Entry& e : entries_) out.push_back(e.request);
    return out;
}

QRectF TipHost::bubbleRect(int index) const {
    // An out-of-range index gives an empty rect.
    if (index < 0 || index >= int(entries_.size())) return {};
    const TipRequest& r = entries_[std::size_t(index)].request;
    // An anchor already destroyed gives an empty rect, which paintEvent skips.
    if (!r.anchor) return {};
    // Maps through global coordinates, so the anchor can be any descendant of the window, not only
    // a direct child of the host's parent.
    const QRectF anchor(QPointF(mapFromGlobal(r.anchor->mapToGlobal(QPoint(0, 0)))), QSizeF(r.anchor->size()));
    const QSizeF size = tipBubbleSize(r.text, r.wrapWidth);
    // Hosted placement, then the 8-point margin inside this layer's own rect.
    return {keptInside(hostedTipOrigin(width(), anchor, size, r.below), size, anchor, QRectF(rect())), size};
}

bool TipHost::eventFilter(QObject* watched, QEvent* event) {
    // Follows the parent's size so bubbles can be placed anywhere in it.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // A child added to the parent would stack above the host, so the host raises itself again.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded) raise();
    return QWidget::eventFilter(watched, event);
}

void TipHost::paintEvent(QPaintEvent*) {
    // Skips creating a painter when nothing is published.
    if (entries_.empty()) return;
    QPainter p(this);
    const bool dark = Appearance::instance().isDark();
    for (int i = 0; i < int(entries_.size()); ++i) {
        const QRectF body = bubbleRect(i);
        // Skips entries whose anchor is gone.
        if (body.isEmpty()) continue;
        const TipRequest& r = entries_[std::size_t(i)].request;
        paintTipBubble(p, body, r.text, r.wrapWidth, dark);
    }
}

// ---- Bubbles ----

TipBubble::TipBubble(const QString& text, std::optional<double> wrapWidth, QWidget* parent)
    : QWidget(parent), text_(text), wrap_(wrapWidth), size_(tipBubbleSize(text, wrapWidth)) {
    // Like the host, an in-place bubble lets the pointer through to what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The widget size is fixed to the body plus shadow room, since the body size never changes.
    setFixedSize(sizeHint());
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QSize TipBubble::sizeHint() const {
    // Example: a body of 280 by 50.2 gives 280 by 51, plus 28 each way, so 308 by 79.
    return QSize(int(std::ceil(size_.width())), int(std::ceil(size_.height()))) + QSize(2 * tipShadowRoom, 2 * tipShadowRoom);
}

void TipBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintTipBubble(p, QRectF(QPointF(tipShadowRoom, tipShadowRoom), size_), text_, wrap_, Appearance::instance().isDark());
}

HintBubble::HintBubble(const QString& text, double width, QWidget* parent) : QWidget(parent), text_(text), width_(width) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The card is the text width plus 12 on each side, e.g. 280 becomes 304 wide; the text itself
    // is wrapped at exactly `width`.
    size_ = QSizeF(width_ + 2 * hintPad, std::ceil(wrappedHeight(tipFont(), text_, width_)) + 2 * hintPad);
    setFixedSize(sizeHint());
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QSize HintBubble::sizeHint() const {
    return QSize(int(std::ceil(size_.width())), int(std::ceil(size_.height()))) + QSize(2 * tipShadowRoom, 2 * tipShadowRoom);
}

void HintBubble::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void HintBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity is clamped, so a value outside 0 to 1 from the fade still paints sensibly.
    p.setOpacity(std::clamp(opacity_, 0.0, 1.0));
    const bool dark = Appearance::instance().isDark();
    const QRectF body(QPointF(tipShadowRoom, tipShadowRoom), size_);
    const KitShape shape = KitShape::rounded(12);
    paintShadow(p, shape, body, withAlpha(Qt::black, 0.18), 10, QPointF(0, 3));
    const QPainterPath path = shape.path(body);
    // With a backdrop ancestor the card paints its regular material; without one it falls back to
    // the raised colour.
    if (AppBackdrop* root = AppBackdrop::of(this)) {
        root->paintMaterial(p, this, path, Material::regular);
    } else {
        p.fillPath(path, raisedColor.resolve(dark));
    }
    strokeInside(p, shape, body, 0.5, withAlpha(Qt::white, 0.25));
    p.setFont(tipFont());
    p.setPen(primaryLabelColor.resolve(dark));
    // The width converts to a set optional, so hint text always wraps, padded 12 on every side.
    drawTipText(p, body, text_, width_, hintPad, hintPad);
}

// ---- QuickTip ----

QuickTip::QuickTip(QWidget* view, const Options& options)
    : QObject(view), view_(view), options_(options), delay_(new HoverDelay(options.delaySeconds, this)) {
    // The tip's own HoverDelay, a child of the tip, filters the view's events.
    delay_->watch(view);
    // Shown runs show, hidden runs hide; any state change is passed on.
    connect(delay_, &HoverDelay::shownChanged, this, [this](bool shown) { shown ? show() : hide(); });
}

QuickTip::~QuickTip() {
    // The view is going (or replacing its tip): nothing of this tip stays on screen.
    if (host_) host_->withdraw(this);
    // The in-place bubble is a child of the window, not of the view, so it must be deleted here;
    // deleting a null pointer does nothing.
    delete bubble_.data();
    delete retiring_.data();
}

QuickTip* QuickTip::attach(QWidget* view, const Options& options) {
    // Deleting the old tip runs its destructor, which removes whatever it had on screen before the
    // new one is made.
    if (QuickTip* old = on(view)) delete old;
    return new QuickTip(view, options);
}

QuickTip* QuickTip::on(const QWidget* view) {
    return view ? view->findChild<QuickTip*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void QuickTip::setText(const QString& text) {
    options_.text = text;
    // Showing again withdraws or retires the old bubble and presents the new text; a hidden tip
    // only stores it.
    if (isShown()) show();  // publishes or redraws the new text
}

QString QuickTip::shownText() const { return options_.localized ? localized(options_.text) : options_.text; }

void QuickTip::show() {
    // Clears any earlier presentation first, so show is safe to repeat.
    hide();
    const QString text = shownText();
    // A hosted view with no TipHost among its ancestors falls through to drawing in place.
    if (tipsHosted(view_)) {
        if (TipHost* host = TipHost::of(view_)) {
            host_ = host;
            host->publish(this, {text, view_, options_.below, options_.wrapWidth});
            return;
        }
    }
    // In place: a bubble over the view's window, placed against the view.
    QWidget* window = view_->window();
    // The bubble is parented to the window so it can extend past the view's own bounds.
    auto* bubble = new TipBubble(text, options_.wrapWidth, window);
    const QRectF anchor(QPointF(view_->mapTo(window, QPoint(0, 0))), QSizeF(view_->size()));
    // The shift uses the requested wrap width only, so an unwrapped tip is never shifted even when
    // its text wraps at 360.
    const double shift = inPlaceTipShift(anchor.center().x(), options_.wrapWidth, double(window->width()));
    // Placed by the in-place rules and then kept 8 inside the window's rect.
    const QPointF origin = keptInside(inPlaceTipOrigin(anchor, bubble->bodySize(), options_.below, shift),
                                      bubble->bodySize(), anchor, QRectF(window->rect()));
    // The widget is moved so its body, not its shadow frame, lands at the origin.
    bubble->move((origin - QPointF(tipShadowRoom, tipShadowRoom)).toPoint());
    bubble->raise();
    bubble->show();
    bubble_ = bubble;
}

void QuickTip::hide() {
    // Withdrawing is done whether the tip was hosted or not; the host pointer is then cleared.
    if (host_) host_->withdraw(this);
    host_ = nullptr;
    if (bubble_) {
        // Gone from the screen at once; deleted once the event that hid it (a window hiding all its
        // children, say) is over.
        bubble_->hide();
        bubble_->deleteLater();
        // Remembered so the destructor can still delete it if the tip goes before the queued
        // deletion runs.
        retiring_ = bubble_;
        bubble_ = nullptr;
    }
}

QuickTip* quickTip(QWidget* view, const QString& text) {
    // An empty text removes any existing tip and returns null.
    if (text.isEmpty()) {
        delete QuickTip::on(view);
        return nullptr;
    }
    // Explanatory preset: 1 s, below, wrap at 280 from 61 characters, text used as a localisation
    // key.
    return QuickTip::attach(view, {text, quickTipDelay, true, explanatoryWrapWidth(text), true});
}

QuickTip* labelTip(QWidget* view, const QString& text, bool localized) {
    // Label preset: 0.2 s, above, no wrap requested, localisation chosen by the caller.
    return QuickTip::attach(view, {text, labelTipDelay, false, std::nullopt, localized});
}

// ---- QuickHint ----

QuickHint::QuickHint(QWidget* view, const QString& text, double width)
    : QObject(view),
      view_(view),
      text_(text),
      width_(width),
      delay_(new HoverDelay(hintDelay, this)),
      fade_([this] {
          // Skips when no card exists, e.g. after the destructor or a finished fade-out.
          if (!bubble_) return;
          bubble_->setOpacity(fade_.value());
          // Once both the value and the target reach 0 the faded-out card is queued for deletion;
          // a fade towards 1 never deletes it.
          if (fade_.value() <= 0.0 && fade_.target() <= 0.0) bubble_->deleteLater();
      }) {
    // The hint's own HoverDelay, a child of the hint, follows the pointer over the view.
    delay_->watch(view);
    // Unlike QuickTip::attach, attach does not look for an existing hint on the view.
    connect(delay_, &HoverDelay::shownChanged, this, &QuickHint::setShown);
}

QuickHint::~QuickHint() {
    // The card is a child of the window, so it is deleted here along with the hint.
    if (bubble_) delete bubble_.data();
}

QuickHint* QuickHint::attach(QWidget* view, const QString& text, double width) { return new QuickHint(view, text, width); }

void QuickHint::setShown(bool shown) {
    if (shown) {
        // A card left from a previous show, perhaps still fading out, is replaced immediately.
        if (bubble_) delete bubble_.data();
        QWidget* window = view_->window();
        auto* bubble = new HintBubble(localized(text_), width_, window);
        const QRectF anchor(QPointF(view_->mapTo(window, QPoint(0, 0))), QSizeF(view_->size()));
        const QPointF origin = keptInside(hintOrigin(anchor, bubble->bodySize()), bubble->bodySize(), anchor,
                                          QRectF(window->rect()));
        bubble->move((origin - QPointF(tipShadowRoom, tipShadowRoom)).toPoint());
        // The card starts transparent and the fade brings it up to full opacity.
        bubble->setOpacity(0.0);
        bubble->raise();
        bubble->show();
        bubble_ = bubble;
        fade_.setTarget(0.0, false);
        fade_.setTarget(1.0);
    } else if (bubble_) {
        // Hiding only aims the fade at 0; the card stays until the fade callback queues its
        // deletion.
        fade_.setTarget(0.0);
    }
}

}  // namespace orvane::kit
