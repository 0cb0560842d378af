/*
 * Draws the two-tab strip at the top of the profiles hub and swaps the page below it. Each Segment
 * asks the ProfilesHubModel through a callback whether it is current, and paints its icon and
 * title from that answer. Clicking a segment calls select. The model's tabChanged signal then
 * moves the strip's raised pill and makes the view replace its page. The pill slides between the
 * old and new segment rectangles by interpolating with a spring-driven value that runs from 0 to
 * 1.
 */
#include "app/profiles/profiles_hub.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/kit/appearance.h"
#include "app/kit/fonts.h"
#include "app/kit/icons.h"
#include "app/kit/localization.h"
#include "app/kit/palette.h"
#include "app/kit/shapes.h"
#include "app/profiles/profiles_list.h"

namespace orvane::profiles {

namespace {

// Read at paint time, so colours follow the appearance in effect when each frame is drawn.
bool dark() { return kit::Appearance::instance().isDark(); }

constexpr double iconPoints = 13;
constexpr double titlePoints = 13.5;
constexpr double iconGap = 7;

// One segment: the icon and the title, 20 × 9 inside its capsule; its colours follow whether it is current.
class Segment final : public QAbstractButton {
public:
    Segment(const QString& title, QString symbol, std::function<bool()> current, QWidget* parent = nullptr)
        : QAbstractButton(parent), symbol_(std::move(symbol)), current_(std::move(current)) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        // Sized for the semibold title, so the strip does not move when the current tab changes.
        const QFontMetricsF fm(kit::uiFont(titlePoints, QFont::DemiBold));
        // Width is the 13-point icon, plus the 7-point gap, plus the title advance, plus 40 of
        // padding. A title 80 wide gives ceil(140) = 140. Height is the font height plus 18.
        return {int(std::ceil(iconPoints + iconGap + fm.horizontalAdvance(kit::localized(text())) + 40)),
                int(std::ceil(fm.height() + 18))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = current_();
        const QString title = kit::localized(text());
        const QFont font = kit::uiFont(titlePoints, on ? QFont::DemiBold : QFont::Medium);
        const QFontMetricsF fm(font);
        const double labelWidth = iconPoints + iconGap + fm.horizontalAdvance(title);
        // Centres the icon and title together inside the segment.
        double x = (width() - labelWidth) / 2;
        const QColor iconInk = (on ? kit::accentColor() : kit::mutedColor).resolve(dark());
        kit::icons::paint(p, symbol_, QRectF(x, (height() - iconPoints) / 2, iconPoints, iconPoints), iconInk);
        x += iconPoints + iconGap;
        p.setFont(font);
        p.setPen((on ? kit::primaryLabelColor : kit::mutedColor).resolve(dark()));
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    bool hitButton(const QPoint& pos) const override {
        // A click counts only inside the capsule, so the corners outside the rounded ends do not
        // activate the tab.
        return kit::KitShape::capsule().path(QRectF(rect())).contains(QPointF(pos));
    }

private:
    QString symbol_;
    std::function<bool()> current_;
};

}  // namespace

HubTabStrip::HubTabStrip(ProfilesHubModel& hub, QWidget* parent)
    : QWidget(parent), hub_(hub), slide_(kit::Spring{0.25, 0.85}, [this] { update(); }) {
    setObjectName(QStringLiteral("hubTabs"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    const std::array<std::pair<const char*, const char*>, 2> specs{{
        {QT_TRID_NOOP("Profiluri"), "slider.horizontal.3"},
        {QT_TRID_NOOP("Îmbunătățește profilul"), "books.vertical"},
    }};
    for (std::size_t i = 0; i < specs.size(); ++i) {
        // Index i becomes HubTab i, so the order of specs must match the enum order; index 0 is
        // named profilesTab.
        const HubTab tab = HubTab(i);
        auto* s = new Segment(kit::localized(specs[i].first), QString::fromLatin1(specs[i].second),
                              [this, tab] { return hub_.tab() == tab; });
        s->setObjectName(i == 0 ? QStringLiteral("profilesTab") : QStringLiteral("libraryTab"));
        connect(s, &QAbstractButton::clicked, this, [this, tab] { hub_.select(tab); });
        segments_[i] = s;
        row->addWidget(s);
    }
    // The fixed policy keeps the strip at its size hint, and the view's layout centres it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&hub_, &ProfilesHubModel::tabChanged, this, &HubTabStrip::follow);
}

QRectF HubTabStrip::pillRect() const {
    // A linear blend from from_ to to_. With t = 0.5, a left edge moving from x 4 to x 100 sits at
    // 52.
    const double t = slide_.value();
    return QRectF(from_.topLeft() + (to_.topLeft() - from_.topLeft()) * t,
                  from_.size() + (to_.size() - from_.size()) * t);
}

void HubTabStrip::follow(bool animated) {
    // Starts from wherever the pill is now, even mid-slide, so an interrupted slide carries on
    // from its current place.
    from_ = pillRect();
    to_ = QRectF(segment(hub_.tab())->geometry());
    // Jumping to 0 first resets the spring, which would otherwise already rest at 1 and not move.
    // It then animates to 1, or jumps there when animated is false.
    slide_.setTarget(0.0, false);
    slide_.setTarget(1.0, animated);
    for (auto* s : segments_) s->update();
    update();
}

void HubTabStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Segment geometry changes with size, so both ends snap to the current segment without
    // animation.
    from_ = to_ = QRectF(segment(hub_.tab())->geometry());
    slide_.setTarget(1.0, false);
}

void HubTabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitShape capsule = kit::KitShape::capsule();
    p.fillPath(capsule.path(QRectF(rect())), kit::primaryLabelColor.opacity(0.07).resolve(dark()));
    const QRectF pill = pillRect();
    // While the pill rectangle has no size, only the track is drawn.
    if (pill.isEmpty()) return;
    kit::paintShadow(p, capsule, pill, QColor(0, 0, 0, 26), 4, QPointF(0, 1));
    p.fillPath(capsule.path(pill), kit::raisedColor.resolve(dark()));
}

ProfilesHubView::ProfilesHubView(model::AppModel& model, model::Router& router, HubTab initial, PageFactory libraryPage,
                                 QWidget* parent)
    : QWidget(parent), model_(model), router_(router), hub_(router, initial), libraryPage_(std::move(libraryPage)) {
    setObjectName(QStringLiteral("profilesHub"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 16, 0, 0);
    layout_->setSpacing(4);
    strip_ = new HubTabStrip(hub_);
    layout_->addWidget(strip_, 0, Qt::AlignHCenter);
    connect(&hub_, &ProfilesHubModel::tabChanged, this, &ProfilesHubView::showTab);
    showTab();
}

void ProfilesHubView::showTab() {
    // The old page leaves the layout and is hidden now. It is deleted later, so handlers still
    // running on it can finish.
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    // Each visit to a tab starts its page afresh (the list out of selection mode).
    if (hub_.tab() == HubTab::profiles || !libraryPage_) content_ = new ProfilesListView(model_, router_);
    else content_ = libraryPage_();
    layout_->addWidget(content_, 1);
}

}  // namespace orvane::profiles
