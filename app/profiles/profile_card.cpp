/*
 * Builds one row of the profiles list and the panel shown when there are no profiles. ProfileCard
 * gets its state from cardState over the list model's app model and router, and builds every child
 * widget from that state once, in the constructor. Selection mode adds a check mark and drops the
 * train, delete and chevron controls. A left click released inside the card either toggles the
 * profile's selection or opens the profile, and the context menu offers open and rename.
 * ProfilesEmptyState is a single clickable button; its child widgets let mouse events pass through
 * to it.
 */
#include "app/profiles/profile_card.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/cards.h"
#include "app/kit/fonts.h"
#include "app/kit/icons.h"
#include "app/kit/localization.h"
#include "app/kit/symbol_button.h"
#include "app/kit/text.h"
#include "app/kit/tooltips.h"
#include "app/profiles/profiles_list_model.h"

namespace orvane::profiles {

namespace {

// Read on every paint, so painted colours follow the current appearance rather than the one at
// construction.
bool dark() { return kit::Appearance::instance().isDark(); }

// The 40 × 40 tile: the profile's colour when built, else grey at half opacity, with the sliders symbol.
class ColourTile final : public QWidget {
public:
    ColourTile(QColor fill, QWidget* parent = nullptr) : QWidget(parent), fill_(fill) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(path, fill_);
        // The symbol is 16 px wide inside the 40 px tile, so an offset of 12 on each axis centres
        // it: (40 − 16) / 2 = 12.
        kit::icons::paint(p, QStringLiteral("slider.horizontal.3"), QRectF(12, 12, 16, 16), Qt::white);
    }

private:
    QColor fill_;
};

// The default marker: a star and "Implicit" in the accent when the profile is the default, else an
// empty star and "Setează ca implicit" in the muted colour; plain, no frame.
class DefaultButton final : public QAbstractButton {
public:
    DefaultButton(bool isDefault, QWidget* parent = nullptr) : QAbstractButton(parent), isDefault_(isDefault) {
        setText(isDefault ? kit::localized("Implicit") : kit::localized("Setează ca implicit"));
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("defaultButton"));
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(font());
        // The width is the 12 px star, a 5 px gap and the text's advance, plus 2 px slack, rounded
        // up. For example, an 80.3 px text gives ceil(97.3) + 2 = 100.
        return {int(std::ceil(12 + 5 + fm.horizontalAdvance(text()))) + 2, int(std::ceil(fm.height())) + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = (isDefault_ ? kit::accentColor() : kit::mutedColor).resolve(dark());
        p.setFont(kit::uiFont(12, QFont::Medium));
        // Centres the 12 px star vertically. For example, a 20 px tall button gives y = 4.
        const double y = (height() - 12) / 2.0;
        kit::icons::paint(p, isDefault_ ? QStringLiteral("star.fill") : QStringLiteral("star"), QRectF(0, y, 12, 12),
                          ink);
        p.setPen(ink);
        // Text starts at x = 17, which is the star's 12 px plus the 5 px gap counted in sizeHint.
        p.drawText(QRectF(17, 0, width() - 17, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    void changeEvent(QEvent* event) override {
        // sizeHint depends on the font metrics, so a font change must ask the layout to query it
        // again.
        if (event->type() == QEvent::FontChange) updateGeometry();
        QAbstractButton::changeEvent(event);
    }

private:
    bool isDefault_;
};

// Builds one text line of the card. The Ignored horizontal policy keeps long text from widening
// the row; the text is elided instead. The tooltip carries the full text.
kit::KitLabel* line(const QString& text, double points, int weight, bool muted) {
    auto* label = new kit::KitLabel(text, kit::uiFont(points, weight));
    label->setElideMode(Qt::ElideRight);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    if (muted) label->setColor(kit::mutedColor);
    kit::labelTip(label, text, false);
    return label;
}

// Builds a small outline button with a symbol. The delete button passes an empty text, so it shows
// only the symbol.
kit::KitButton* smallOutline(const QString& text, const QString& symbol) {
    auto* b = new kit::KitButton(text, kit::ButtonLook::outline);
    b->setSymbol(symbol);
    b->setProperty("controlSize", QStringLiteral("small"));
    return b;
}

}  // namespace

ProfileCard::ProfileCard(ProfilesListModel& list, Profile profile, int index, QWidget* parent)
    : QWidget(parent), list_(list), profile_(std::move(profile)), index_(index) {
    // The state is computed once here. The tile, pill, default marker and buttons below all take
    // their look and enablement from it.
    state_ = cardState(profile_, list_.appModel(), list_.router());
    const bool selecting = list_.selecting();
    setObjectName(QStringLiteral("profileCard"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(14, 10, 14, 10);
    h->setSpacing(12);
    outer->addWidget(new kit::HoverFill(14, row));

    // In selection mode, a filled or empty circle shows whether the profile is selected.
    if (selecting) {
        const bool on = list_.isSelected(profile_.id);
        auto* mark = new kit::SymbolView(on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 20);
        mark->setInk(on ? kit::accentColor() : kit::mutedColor);
        mark->setObjectName(on ? QStringLiteral("selectedMark") : QStringLiteral("unselectedMark"));
        mark->setFixedSize(20, 20);
        mark_ = mark;
        h->addWidget(mark);
    }

    // A half-transparent grey is used when the state says the tile is not coloured.
    QColor grey(Qt::gray);
    grey.setAlphaF(0.5f);
    h->addWidget(new ColourTile(state_.colouredTile ? profileColor(profile_.id) : grey));

    auto* texts = new QWidget;
    auto* v = new QVBoxLayout(texts);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* name = line(QString::fromStdString(profile_.name), 15, QFont::DemiBold, false);
    name->setObjectName(QStringLiteral("name"));
    auto* preset = line(kit::localizedMessage(QString::fromStdString(profile_.presetName)), 12.5, QFont::Normal, true);
    preset->setObjectName(QStringLiteral("preset"));
    auto* summary = line(profileSubtitle(profile_), 12, QFont::Normal, true);
    summary->setObjectName(QStringLiteral("summary"));
    v->addWidget(name);
    v->addWidget(preset);
    v->addWidget(summary);
    texts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A stretch of 1 lets the text column take whatever width the fixed-size controls leave; its
    // lines elide to fit.
    h->addWidget(texts, 1);

    if (state_.defaultButton) {
        auto* b = new DefaultButton(state_.isDefault);
        // When the profile is already the default, the marker is disabled, so only a non-default
        // profile can be made the default.
        b->setEnabled(!state_.isDefault);
        kit::quickTip(b, state_.isDefault ? kit::localized("Profilul folosit implicit la editare")
                                          : kit::localized("Folosește acest profil implicit la editare"));
        connect(b, &QAbstractButton::clicked, this, [this] { makeDefaultProfile(list_.router(), profile_); });
        default_ = b;
        h->addWidget(b);
    }

    pill_ = new kit::StatusPill(state_.pillText, state_.pillSymbol, state_.pillKind);
    h->addWidget(pill_);

    // These controls exist only outside selection mode, so a tap while selecting can only toggle
    // the selection.
    if (!selecting) {
        if (state_.trainText) {
            train_ = smallOutline(kit::localized(*state_.trainText), QStringLiteral("brain.head.profile"));
            train_->setObjectName(QStringLiteral("trainButton"));
            train_->setEnabled(state_.trainEnabled);
            connect(train_, &QAbstractButton::clicked, this,
                    [this] { trainProfile(list_.appModel(), list_.router(), profile_); });
            h->addWidget(train_);
        }
        delete_ = smallOutline(QString(), QStringLiteral("trash"));
        delete_->setObjectName(QStringLiteral("deleteButton"));
        delete_->setEnabled(state_.deleteEnabled);
        kit::quickTip(delete_, kit::localized("Șterge"));
        connect(delete_, &QAbstractButton::clicked, this, [this] { deleteProfile(list_.appModel(), profile_); });
        h->addWidget(delete_);
        auto* chevron = new kit::SymbolView(QStringLiteral("chevron.right"), 11);
        chevron->setInk(kit::mutedColor.opacity(0.6));
        chevron->setFixedSize(11, 11);
        h->addWidget(chevron);
    }
}

// Called on a left-button release inside the card. What it does depends on the list's selection
// mode at that moment, not at construction.
void ProfileCard::tap() {
    if (list_.selecting()) {
        list_.toggle(profile_.id);
    } else {
        openProfile(list_.router(), profile_);
    }
}

QMenu* ProfileCard::makeContextMenu() {
    // No parent and copies: the card may be gone (the list rebuilt) by the time an entry runs.
    auto* menu = new QMenu;
    ProfilesListModel* list = &list_;
    const Profile profile = profile_;
    // Each action is parented to the menu, so the actions are freed with it. The lambdas capture
    // the list pointer and the profile copy, not the card.
    menu->addAction(kit::localized("Deschide"), menu, [list, profile] { openProfile(list->router(), profile); });
    menu->addAction(kit::localized("Redenumește…"), menu,
                    [list, profile] { renameProfile(list->appModel(), profile); });
    return menu;
}

void ProfileCard::paintEvent(QPaintEvent*) {
    // The first card has no divider above it.
    if (index_ == 0) return;
    // The divider above every card but the first, clear of the tile column.
    QPainter p(this);
    p.setPen(QPen(kit::primaryLabelColor.opacity(0.1).resolve(dark()), 1));
    // Drawing at y = 0.5 puts the 1 px line on a pixel centre, so it stays sharp with a pen width
    // of 1.
    p.drawLine(QPointF(68, 0.5), QPointF(width(), 0.5));
}

void ProfileCard::mousePressEvent(QMouseEvent* event) {
    // Accepting the left press keeps it from reaching the parent, and makes this card receive the
    // matching release.
    if (event->button() == Qt::LeftButton) event->accept();
    else QWidget::mousePressEvent(event);
}

void ProfileCard::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the card's rectangle does not tap, so dragging off the card cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ProfileCard::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu();
    // The menu has no parent, so deleting it on close is what frees it after it is dismissed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Without any catalog, the call to action points to importing a Lightroom catalog first; with one,
// it invites creating the first profile.
ProfilesEmptyState::ProfilesEmptyState(bool anyCatalog, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("emptyState"));
    setCursor(Qt::PointingHandCursor);
    symbol_ = anyCatalog ? QStringLiteral("plus") : QStringLiteral("books.vertical");
    callToAction_ = anyCatalog
                        ? kit::localized("Apasă aici ca să creezi primul profil.")
                        : kit::localized("Apasă aici: întâi imporți un catalog Lightroom, apoi poți crea profilul.");
    setMinimumHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* v = new QVBoxLayout(this);
    v->setSpacing(8);
    v->addStretch(1);
    v->addWidget(new kit::IconTile(symbol_, 48, false), 0, Qt::AlignHCenter);
    auto* title =
        new kit::KitLabel(kit::localized("Niciun profil încă"), kit::uiFont(kit::TextStyle::headline, QFont::DemiBold));
    title->setLocalized(true);
    v->addWidget(title, 0, Qt::AlignHCenter);
    auto* explanation =
        new kit::KitLabel(kit::localized("Un profil = presetul tău Lightroom + modelul antrenat pe cataloagele tale."),
                          kit::uiFont(kit::TextStyle::body));
    explanation->setLocalized(true);
    explanation->setColor(kit::mutedColor);
    v->addWidget(explanation, 0, Qt::AlignHCenter);
    v->addSpacing(2);
    auto* action = new kit::KitLabel(callToAction_, kit::uiFont(kit::TextStyle::callout, QFont::Medium));
    action->setLocalized(true);
    action->setColor(kit::accentColor());
    action->setObjectName(QStringLiteral("callToAction"));
    v->addWidget(action, 0, Qt::AlignHCenter);
    v->addStretch(1);
    // Makes every child, including the tile and labels, ignore the mouse, so a click anywhere on
    // the panel reaches the button and emits clicked.
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The height is at least 200 and grows to the layout's own hint. The width follows the layout when
// it is wider than the button's hint.
QSize ProfilesEmptyState::sizeHint() const { return QSize(QAbstractButton::sizeHint().width(), 200).expandedTo(layout()->sizeHint()); }

}  // namespace orvane::profiles
