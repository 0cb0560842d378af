/*
 * Implements the help bubble and its dot, a framing wrapper, and the two-tab source strip.
 * HelpPopover fixes one selectable label inside margins that leave room for a shadow and an arrow,
 * and paints a rounded body joined with an arrow triangle; popUp places it under an anchor, keeps
 * it on screen and moves the arrow so it still points at the anchor. HelpDot keeps the popover
 * through a QPointer and learns of its closing from the closed signal sent on every hide, which
 * clears the pointer and recolours the dot. ProjectSourceTabs owns two private SourceTab buttons,
 * reports only picks of the non-current source and changes its selection only through setCurrent.
 */
#include "app/kit/help_dot.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/kit/appearance.h"
#include "app/kit/badges.h"
#include "app/kit/cards.h"
#include "app/kit/fonts.h"
#include "app/kit/kit_settings.h"
#include "app/kit/localization.h"
#include "app/kit/palette.h"
#include "app/kit/popup_keys.h"
#include "app/kit/shapes.h"
#include "app/kit/text.h"

namespace orvane::kit {

// ---- HelpPopover ----

namespace {
// Transparent space on every side for the shadow's blur; body() subtracts it.
constexpr int shadowRoom = 12;
constexpr double bubbleRadius = 10;
// Half the width of the arrow's base.
constexpr double arrowHalfWidth = 9;
}  // namespace

HelpPopover::HelpPopover(const QString& shownText, QWidget* parent) : HelpPopover(shownText, parent, false) {}

// Only a pop-up gets window flags and keeps its anchor; an embedded sample stays a plain child
// widget.
HelpPopover::HelpPopover(const QString& shownText, QWidget* anchor, bool popup)
    : QWidget(anchor, popup ? Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint : Qt::Widget),
      anchor_(popup ? anchor : nullptr) {
    // Translucent so only the painted shape shows; deleted on close, so holders must keep it
    // through a QPointer, as HelpDot does.
    if (popup) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    const bool dark = Appearance::instance().isDark();
    label_ = new QLabel(shownText);
    label_->setFont(uiFont(TextStyle::callout));
    label_->setWordWrap(true);
    // The fixed width makes long texts grow in height, never in width.
    label_->setFixedWidth(columnWidth);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so markup in a localised text is shown as typed.
    label_->setTextFormat(Qt::PlainText);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, primaryLabelColor.resolve(dark));
    palette.setColor(QPalette::Text, primaryLabelColor.resolve(dark));
    label_->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    // With a 260 column, 14 of margin and 12 of shadow, the widget is 312 wide and the label
    // starts 34 from the top, past the shadow and the 8 of arrow.
    layout->setContentsMargins(shadowRoom + margin, shadowRoom + arrowHeight + margin, shadowRoom + margin, shadowRoom + margin);
    layout->addWidget(label_);
    // The widget takes exactly its layout's size, which popUp's adjustSize and body() rely on.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The default arrow sits in the middle of the body: (260 + 28) / 2 = 144 of a 288 body.
    arrowX_ = (columnWidth + 2 * margin) / 2.0;
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

HelpPopover* HelpPopover::popUp(const QString& shownText, QWidget* anchor) {
    auto* popover = new HelpPopover(shownText, anchor, true);
    // Sized before body() is read, so the body reflects the laid-out text.
    popover->adjustSize();
    const QRectF body = popover->body();
    // The arrow's target: the middle of the anchor's bottom edge, in screen coordinates.
    const QPoint tip = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    double left = tip.x() - body.width() / 2;  // the bubble centred under the dot
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps 4 of space from the screen's sides; the max keeps the upper bound from falling
        // below the lower one when the bubble is wider than the screen. Example: screen 0 to 1919,
        // body 288, tip at 1900: left 1756 is cut to 1627, so the arrow is asked for 273 and
        // setArrowX cuts it to 269.
        left = std::clamp(left, double(area.left() + 4), std::max(double(area.left() + 4), area.right() - 4 - body.width()));
    }
    popover->setArrowX(tip.x() - left);
    // The body's left edge lands on `left`; the widget's top is the anchor's bottom, which puts
    // the arrow's tip 12 below it, past the shadow room.
    popover->move(QPoint(int(std::lround(left - body.left())), tip.y()));
    popover->show();
    return popover;
}

QRectF HelpPopover::body() const {
    return QRectF(shadowRoom, shadowRoom + arrowHeight, width() - 2 * shadowRoom, height() - 2 * shadowRoom - arrowHeight);
}

void HelpPopover::setArrowX(double x) {
    // Keeps the arrow's base off the rounded corners: for a 288 body, between 19 and 269.
    arrowX_ = std::clamp(x, bubbleRadius + arrowHalfWidth, body().width() - bubbleRadius - arrowHalfWidth);
    update();
}

void HelpPopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::instance().isDark();
    const QRectF b = body();
    QPainterPath shape = KitShape::rounded(bubbleRadius).path(b);
    QPainterPath arrow;
    const double tipX = b.left() + arrowX_;
    // The base reaches half a point into the body so the united path joins them without a seam.
    arrow.moveTo(tipX - arrowHalfWidth, b.top() + 0.5);
    arrow.lineTo(tipX, b.top() - arrowHeight);
    arrow.lineTo(tipX + arrowHalfWidth, b.top() + 0.5);
    arrow.closeSubpath();
    shape = shape.united(arrow);
    // The shadow follows the rounded body only, not the arrow.
    paintShadow(p, KitShape::rounded(bubbleRadius), b, withAlpha(Qt::black, dark ? 0.35 : 0.18), 10, QPointF(0, 3));
    p.fillPath(shape, raisedColor.resolve(dark));
    // A faint hairline around the merged body and arrow.
    p.setPen(QPen(withAlpha(primaryLabelColor.resolve(dark), 0.12), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

bool HelpPopover::event(QEvent* event) {
    // A sheet's Return and Escape behind the bubble must not act on keys typed in it.
    if (windowType() == Qt::Popup && keepKeysInPopup(event)) return true;
    return QWidget::event(event);
}

void HelpPopover::mousePressEvent(QMouseEvent* event) {
    // Only a pop-up closes itself; a press outside its rectangle reaches it while it is open.
    if (windowType() == Qt::Popup && !rect().contains(event->position().toPoint())) {
        // A click on the dot that opened it closes it, and must not reach the dot to open it again.
        if (anchor_ && anchor_->rect().contains(anchor_->mapFromGlobal(event->globalPosition().toPoint())))
            setAttribute(Qt::WA_NoMouseReplay);
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Emitted on every hide, close() included, which HelpDot relies on to forget the popover.
void HelpPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit closed();
}

// ---- HelpDot ----

HelpDot::HelpDot(const QString& text, double size, QWidget* parent) : SymbolButton(QStringLiteral("questionmark.circle"), size, parent), text_(text) {
    // The accent under the pointer comes from the button's hover setting.
    setHoverAccent(true);
    refreshInk();
    connect(this, &QAbstractButton::clicked, this, &HelpDot::toggle);
}

void HelpDot::refreshInk() {
    // The accent while the popover is open; else the secondary ink at 80 %, the accent under the pointer.
    setInk(isOpen() ? std::nullopt : std::optional<AdaptiveColor>(mutedColor.opacity(0.8)));
}

// A popover already open is closed; the closed handler then resets the dot.
void HelpDot::toggle() {
    if (popover_) {
        popover_->close();
        return;
    }
    // The text is localised at each opening, so a language change shows at the next one.
    popover_ = HelpPopover::popUp(localized(text_), this);
    // Clears the pointer and restores the muted ink whenever the popover hides.
    connect(popover_, &HelpPopover::closed, this, [this] {
        popover_ = nullptr;
        refreshInk();
    });
    // Recoloured once the popover exists, so isOpen() is true and the accent shows.
    refreshInk();
}

// ---- OptionsFrame ----

OptionsFrame::OptionsFrame(bool framed, QWidget* content, QWidget* parent) : QWidget(parent), framed_(framed), content_(content) {
    // No margins or spacing, so unframed content fills the frame exactly.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Framed content is placed in a Card with no title and no symbol.
    if (framed)
        layout->addWidget(new Card(std::nullopt, std::nullopt, content));
    else
        layout->addWidget(content);
}

// ---- ProjectSourceTabs ----

namespace {
// One capsule-shaped tab: an Lr badge or a folder symbol and a localised label; only the selected
// one paints a background.
class SourceTab : public QAbstractButton {
public:
    SourceTab(bool catalog, const QString& title, QWidget* parent = nullptr) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // No focus, so the tabs take no keyboard focus; selection changes by clicks only.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(7);
        // Stretches on both sides centre the icon and label within the tab.
        row->addStretch(1);
        if (catalog) {
            badge_ = new LrBadge(16);
            row->addWidget(badge_, 0, Qt::AlignVCenter);
        } else {
            symbol_ = new SymbolView(QStringLiteral("folder"), 14);
            row->addWidget(symbol_, 0, Qt::AlignVCenter);
        }
        label_ = new KitLabel(title, uiFont(13, QFont::Medium));
        label_->setLocalized(true);
        label_->setElideMode(Qt::ElideRight);
        row->addWidget(label_, 0, Qt::AlignVCenter);
        row->addStretch(1);
        // paintEvent reads the accent at paint time, so both changes repaint it.
        connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
        connect(&KitSettings::instance(), &KitSettings::changed, this, qOverload<>(&QWidget::update));
    }
    void setSelected(bool selected) {
        selected_ = selected;
        // The label and icon turn to the on-accent colour on the selected tab.
        const AdaptiveColor ink = selected ? onAccentColor : primaryLabelColor;
        label_->setColor(ink);
        if (badge_) badge_->setInk(ink);
        if (symbol_) symbol_->setInk(ink);
        update();
    }
    bool selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        // An unselected tab paints nothing, letting the strip's faint capsule show through.
        if (!selected_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = Appearance::instance().isDark();
        QLinearGradient g(QPointF(0, 0), QPointF(width(), height()));
        g.setColorAt(0, accentColor().resolve(dark));
        g.setColorAt(1, accentShade().resolve(dark));
        p.fillPath(KitShape::capsule().path(QRectF(rect())), g);
    }
    // Clicks count only inside the capsule, not in the rounded-off corners of the rectangle.
    bool hitButton(const QPoint& pos) const override { return KitShape::capsule().path(QRectF(rect())).contains(QPointF(pos)); }

private:
    bool selected_ = false;
    LrBadge* badge_ = nullptr;
    SymbolView* symbol_ = nullptr;
    KitLabel* label_ = nullptr;
};
}  // namespace

ProjectSourceTabs::ProjectSourceTabs(Source current, QWidget* parent) : QWidget(parent), current_(current) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // Index 0 is the catalog and 1 the folder; tab() and setCurrent() rely on this order.
    tabs_[0] = new SourceTab(true, QString::fromUtf8("Din catalog Lightroom"));
    tabs_[1] = new SourceTab(false, QString::fromUtf8("Din folder RAW"));
    for (int i = 0; i < 2; ++i) {
        row->addWidget(tabs_[i], 1);
        const Source source = i == 0 ? Source::catalog : Source::folder;
        // current_ is not changed here, so each click on the other tab emits again until
        // setCurrent is called.
        connect(tabs_[i], &QAbstractButton::clicked, this, [this, source] {
            if (source != current_) emit picked(source);
        });
    }
    setCurrent(current);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void ProjectSourceTabs::setCurrent(Source current) {
    current_ = current;
    // tabs_ holds only the SourceTab objects made in the constructor, so the casts hold.
    static_cast<SourceTab*>(tabs_[0])->setSelected(current == Source::catalog);
    static_cast<SourceTab*>(tabs_[1])->setSelected(current == Source::folder);
}

QAbstractButton* ProjectSourceTabs::tab(Source source) const { return tabs_[source == Source::catalog ? 0 : 1]; }

void ProjectSourceTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The strip's background: a capsule of the primary ink at 7 %.
    p.fillPath(KitShape::capsule().path(QRectF(rect())), primaryLabelColor.opacity(0.07).resolve(Appearance::instance().isDark()));
}

}  // namespace orvane::kit
