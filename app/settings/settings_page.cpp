/*
 * Builds the settings screen: a page header with a link back to the home route, above a scrolling
 * column of section headings and cards whose controls are all wired to one SettingsModel owned by
 * the page. User edits go straight into model setters, and the displayed values come back through
 * the closures collected in syncs_. Those closures run in sync() whenever the model reports a
 * change or the light/dark appearance flips. Updater state and disk sizes are redrawn by their own
 * functions on their own model signals. Each card and heading is registered by name so that
 * visibleItems(), button() and switchRow() can find widgets later.
 */
#include "app/settings/settings_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/cards.h"
#include "app/kit/fonts.h"
#include "app/kit/localization.h"
#include "app/kit/page_header.h"
#include "app/kit/palette.h"
#include "app/kit/pill_picker.h"
#include "app/kit/slider.h"
#include "app/kit/symbol_button.h"
#include "app/kit/text.h"
#include "app/model/app_model.h"
#include "app/model/app_version.h"
#include "app/model/router.h"
#include "app/projects/priority_toggle.h"
#include "core/store/store.h"

namespace orvane::settings {

namespace {

// Decodes a literal explicitly as UTF-8, because many literals here carry non-ASCII letters or
// symbol names.
QString u8(const char* text) { return QString::fromUtf8(text); }

// Labels are localized by default. Callers pass localized = false for text they fill in at runtime
// from values that are already formatted or localized, such as counts, sizes and paths. Muted
// labels take the shared muted color.
kit::KitLabel* makeLabel(const QString& text, double points, int weight = QFont::Normal, bool muted = false,
                     bool localized = true) {
    auto* l = new kit::KitLabel(text, kit::uiFont(points, weight));
    l->setLocalized(localized);
    if (muted) l->setColor(kit::mutedColor);
    return l;
}

kit::KitLabel* note(const QString& text, double points) {
    auto* l = makeLabel(text, points, QFont::Normal, true);
    l->setMaxLines(0);
    l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return l;
}

// A hairline across the card.
class Divider final : public QWidget {
public:
    // One pixel tall with a fixed vertical policy, so it never grows, while it stretches across
    // the card's width.
    Divider() { setFixedHeight(1); setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool dark = kit::Appearance::instance().isDark();
        // The color is chosen at paint time from the current appearance, so a light/dark switch
        // only needs a repaint: translucent white on dark, translucent black on light.
        p.fillRect(rect(), dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 24));
    }
};

// Lays the widgets out left to right and inserts one stretch before the child at index stretchAt.
// Null children are skipped but still counted. For example, row({a, b, c}, 8, 1) gives a, stretch,
// b, c, with a on the left and b and c pushed right. A stretchAt equal to or past the count adds
// the stretch after the last child: row({reveal}, 8, 1) ends with i == 1, so the button stays
// left-aligned. The default of -1 adds no stretch at all.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 8, int stretchAt = -1) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(spacing);
    int i = 0;
    for (QWidget* child : widgets) {
        // i is compared before it is incremented, so the stretch lands ahead of the child at index
        // stretchAt.
        if (i++ == stretchAt) h->addStretch(1);
        if (child) h->addWidget(child, 0, Qt::AlignVCenter);
    }
    if (stretchAt >= i) h->addStretch(1);
    return w;
}

// A combo box of fixed width with the page's body font. Its item indexes are what the activated
// handlers map back to values.
QComboBox* popup(const QStringList& items, int width) {
    auto* box = new QComboBox;
    box->addItems(items);
    box->setFixedWidth(width);
    box->setFont(kit::uiFont(13));
    return box;
}

}  // namespace

// ---- AccentSwatch ----

AccentSwatch::AccentSwatch(int index, QWidget* parent) : QAbstractButton(parent), index_(index) {
    // The text is the localized palette name at index_. The index is not checked, so it must lie
    // within accentPalette.
    setCursor(Qt::PointingHandCursor);
    setText(kit::localized(kit::accentPalette[std::size_t(index)].name));
    setFont(kit::uiFont(11));
}

void AccentSwatch::setSelected(bool selected) {
    // An unchanged state returns early, so running sync over every swatch repaints only those
    // whose selection actually changed.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize AccentSwatch::sizeHint() const {
    const QFontMetrics fm(font());
    // The width is at least the 42-pixel ring frame, or the label width plus 2 if that is wider.
    // The height is the 42-pixel frame, a 6-pixel gap and one text line. For example, a label 60
    // pixels wide with a 14-pixel line height gives 62 × 62.
    return {std::max(42, fm.horizontalAdvance(text()) + 2), 42 + 6 + fm.height()};
}

void AccentSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = kit::Appearance::instance().isDark();
    // The 42 × 42 ring frame is centered horizontally at the top. The filled circle is inset by 4
    // on every side, leaving a 34-pixel diameter.
    const QRectF ringFrame(width() / 2.0 - 21, 0, 42, 42);
    const QRectF circle = ringFrame.adjusted(4, 4, -4, -4);
    p.setPen(Qt::NoPen);
    // Only the low 32 bits of the palette's accent value are kept and handed to packedColor.
    p.setBrush(kit::packedColor(std::uint32_t(kit::accentPalette[std::size_t(index_)].accent & 0xFFFFFFFFu)));
    p.drawEllipse(circle);
    if (selected_) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kit::primaryLabelColor.resolve(dark), 2.5));
        // Insetting by half the 2.5 pen width keeps the selection ring's stroke inside the
        // 42-pixel frame.
        p.drawEllipse(ringFrame.adjusted(1.25, 1.25, -1.25, -1.25));
    }
    p.setPen(selected_ ? kit::primaryLabelColor.resolve(dark) : kit::mutedColor.resolve(dark));
    p.setFont(font());
    // The text starts at y = 48, which matches the 42 + 6 reserved in sizeHint.
    p.drawText(QRectF(0, 48, width(), height() - 48), Qt::AlignHCenter | Qt::AlignTop, text());
}

// ---- SwitchRow ----

SwitchRow::SwitchRow(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    switch_ = new projects::SmallSwitch;
    label_ = makeLabel(text, 13);
    label_->setMaxLines(0);
    label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    h->addWidget(label_, 1, Qt::AlignVCenter);
    h->addWidget(switch_, 0, Qt::AlignVCenter);
    // Only clicked is forwarded. Qt does not emit clicked for setChecked, so setOn called from a
    // sync closure never echoes a write back into the model.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { emit toggledByUser(on); });
}

void SwitchRow::setOn(bool on) {
    // The switch is touched only when the state differs, so repeated syncs leave it unchanged.
    if (switch_->isChecked() != on) switch_->setChecked(on);
}

bool SwitchRow::isOn() const { return switch_->isChecked(); }

// ---- PercentSliderRow ----

PercentSliderRow::PercentSliderRow(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    // The percent readout is muted, medium weight and unlocalized, because it holds formatted
    // numbers.
    percent_ = makeLabel(QString(), 13, QFont::Medium, true, false);
    // A stretch at index 1 keeps the title on the left and the percentage on the right.
    v->addWidget(row({makeLabel(title, 13), percent_}, 8, 1));
    slider_ = new kit::ModernSlider(0, 0, 1, 0.001, 0);
    slider_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    v->addWidget(slider_);
    // The readout is updated before the edit is forwarded, so it follows the drag even before the
    // model answers.
    connect(slider_, &kit::ModernSlider::valueEdited, this, [this](double value) {
        percent_->setText(kit::percentText(value));
        emit valueEdited(value);
    });
}

// While the user is dragging, the slider's position is not overwritten by the sync round trip,
// which would make the handle jump. The percentage text is still refreshed either way.
void PercentSliderRow::setValue(double value) {
    if (!slider_->isDragging()) slider_->setValue(value);
    percent_->setText(kit::percentText(value));
}

// ---- SettingsPage ----

SettingsPage::SettingsPage(model::AppModel& app, model::Router& router, model::Updater* updater, QWidget* parent)
    : SettingsPage(app, router, updater, SettingsServices::standard(app), parent) {}

// Creates and owns the SettingsModel from the app model, the optional updater and the services.
// The other constructor passes SettingsServices::standard(app).
SettingsPage::SettingsPage(model::AppModel& app, model::Router& router, model::Updater* updater,
                           SettingsServices services, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<SettingsModel>(app, updater, std::move(services))) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The back link captures router by reference, so the router must outlive this header.
    header_ = new kit::PageHeader(
        kit::localized("Setări"), model::appVersionText(),
        kit::BackLink{kit::localized("Acasă"), [&router] { router.setRoute(model::Route::home()); }});
    header_->setContentsMargins(32, 30, 32, 8);
    outer->addWidget(header_);

    auto* content = new QWidget;
    auto* contentRow = new QHBoxLayout(content);
    contentRow->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget;
    // The column is capped at 780 pixels; the spacer added below takes the width beyond that.
    column_->setMaximumWidth(780);
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    items_layout_ = new QVBoxLayout(column_);
    items_layout_->setContentsMargins(24, 24, 24, 24);
    items_layout_->setSpacing(14);
    // The column fills the width up to its maximum and the space beside it is left empty. Not by an
    // alignment: an aligned column is measured for wrapped texts at the whole width, wider than it is,
    // and comes out too short, its rows laid over each other.
    contentRow->addWidget(column_, 1);
    contentRow->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    scroll_ = kit::clearScrollArea(content, true);
    outer->addWidget(scroll_, 1);

    // build() must run before the connections and the first sync(). It creates the widgets and
    // fills syncs_, and every sync function dereferences those widgets.
    build();
    connect(model_.get(), &SettingsModel::changed, this, &SettingsPage::sync);
    connect(model_.get(), &SettingsModel::updaterChanged, this, &SettingsPage::syncUpdater);
    connect(model_.get(), &SettingsModel::sizesChanged, this, &SettingsPage::syncSizes);
    // Appearance changes re-run sync because the backdrop sliders and their note show the pair
    // belonging to the current light or dark scheme.
    connect(&kit::Appearance::instance(), &kit::Appearance::changed, this, &SettingsPage::sync);
    // The permission is read while the page is shown, and again whenever the application comes back.
    poll_ = new QTimer(this);
    // The timer only ticks between a non-spontaneous show and the matching hide; constructing the
    // page does not start it.
    poll_->setInterval(1500);
    connect(poll_, &QTimer::timeout, model_.get(), &SettingsModel::refreshPermission);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // When the application becomes active again while this page is visible, the permission is
        // read at once instead of waiting for the next tick.
        if (state == Qt::ApplicationActive && isVisible()) model_->refreshPermission();
    });
    // The first pass fills every control from the model. Disk sizes stay hidden until
    // computeSizes, started on show, leads to sizesChanged.
    sync();
    syncUpdater();
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restored window. Only showing
    // the page from inside the application refreshes the permission, starts polling and recomputes
    // sizes.
    if (event->spontaneous()) return;
    model_->refreshPermission();
    poll_->start();
    model_->computeSizes();
}

void SettingsPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide, such as minimizing, leaves polling running; only hiding the page from
    // within the application stops the timer.
    if (!event->spontaneous()) poll_->stop();
}

// Registers the card in items_ under its untranslated title and appends the title to order_.
// Titles must therefore be unique: a repeat would replace the earlier entry in items_ while order_
// listed the title twice. syncUpdater looks the banner up by this same literal.
kit::Card* SettingsPage::card(const QString& title, const QString& symbol) {
    auto* c = new kit::Card(title, symbol);
    c->contentLayout()->setContentsMargins(14, 14, 14, 14);
    c->contentLayout()->setSpacing(10);
    c->titleLabel()->setFont(kit::uiFont(14, QFont::DemiBold));
    items_layout_->addWidget(c);
    items_.insert(title, c);
    order_ << title;
    return c;
}

void SettingsPage::heading(const QString& text) {
    auto* l = new kit::KitLabel(text, kit::trackedFont(11, QFont::DemiBold, 0.8));
    l->setLocalized(true);
    l->setUpperCase(true);
    l->setColor(kit::mutedColor);
    l->setContentsMargins(4, 8, 0, 0);
    items_layout_->addWidget(l);
    // The "# " prefix keeps heading keys apart from card titles with the same text. For example,
    // "Editare" is both a heading in build() and the first card in buildEditing().
    items_.insert(u8("# ") + text, l);
    order_ << u8("# ") + text;
}

kit::KitButton* SettingsPage::outlineButton(const QString& text, bool small) {
    auto* b = new kit::KitButton(kit::localized(text), kit::ButtonLook::outline);
    // The size is recorded as a dynamic property rather than a setter. This helper and
    // accentButton differ only in their ButtonLook.
    b->setProperty("controlSize", small ? "small" : "regular");
    return b;
}

kit::KitButton* SettingsPage::accentButton(const QString& text, bool small) {
    auto* b = new kit::KitButton(kit::localized(text), kit::ButtonLook::accent);
    b->setProperty("controlSize", small ? "small" : "regular");
    return b;
}

// The switch's object name is its text, so switchRow(text) can find it. key is captured as a raw
// pointer, so callers pass string literals that live for the whole program. absent is the value
// shown when the model has no stored flag.
SwitchRow* SettingsPage::switchFor(kit::Card* c, const QString& text, const char* key, bool absent) {
    auto* s = new SwitchRow(text);
    s->setObjectName(text);
    c->contentLayout()->addWidget(s);
    SettingsModel* m = model_.get();
    connect(s, &SwitchRow::toggledByUser, m, [m, key](bool on) { m->setFlag(key, on); });
    // The sync closure pushes the model's flag into the switch through setOn, which never emits
    // toggledByUser.
    syncs_.push_back([s, m, key, absent] { s->setOn(m->flag(key, absent)); });
    return s;
}

// The order of the calls below is the order of the cards on the page and in order_, and therefore
// the order visibleItems() reports.
void SettingsPage::build() {
    // 1. The update banner, shown only while a release is announced.
    {
        // This title is the key syncUpdater uses to show or hide the banner card.
        auto* c = card(QT_TRID_NOOP("Actualizare disponibilă"), u8("arrow.down.circle.fill"));
        bannerText_ = makeLabel(QString(), 14, QFont::Medium, false, false);
        bannerText_->setColor(kit::accentColor());
        auto* skip = outlineButton(kit::localized("Omite versiunea"), true);
        bannerDownload_ = accentButton(kit::localized("Actualizează acum"), true);
        c->contentLayout()->addWidget(row({bannerText_, skip, bannerDownload_}, 10, 1));
        bannerStatus_ = note(QString(), 12);
        bannerStatus_->setLocalized(true);
        c->contentLayout()->addWidget(bannerStatus_);
        connect(skip, &QAbstractButton::clicked, model_.get(), &SettingsModel::skipUpdate);
        connect(bannerDownload_, &QAbstractButton::clicked, model_.get(), &SettingsModel::downloadUpdate);
    }
    heading(QT_TRID_NOOP("Aspect și limbă"));
    buildAppearance();
    heading(QT_TRID_NOOP("Editare"));
    buildEditing();
    heading(QT_TRID_NOOP("Lightroom și catalog"));
    buildLightroom();
    heading(QT_TRID_NOOP("Date și spațiu"));
    buildData();
    heading(QT_TRID_NOOP("Aplicație"));
    buildApplication();
    heading(QT_TRID_NOOP("Despre"));
    buildAbout();
    // The trailing stretch keeps the cards packed at the top when the column is shorter than the
    // viewport.
    items_layout_->addStretch(1);
}

void SettingsPage::buildAppearance() {
    SettingsModel* m = model_.get();
    {
        auto* c = card(QT_TRID_NOOP("Aspect"), u8("circle.lefthalf.filled"));
        // The picker values "auto", "light" and "dark" are what gets stored through
        // setText("appearance").
        appearance_ =
            new kit::PillPicker({{QStringLiteral("auto"), kit::localized("Automat"), u8("circle.lefthalf.filled")},
                                 {QStringLiteral("light"), kit::localized("Zi"), u8("sun.max")},
                                 {QStringLiteral("dark"), kit::localized("Noapte"), u8("moon")}},
                                m->appearance());
        c->contentLayout()->addWidget(appearance_);
        connect(appearance_, &kit::PillPicker::selectionWritten, m,
                [m](const QVariant& v) { m->setText("appearance", v.toString()); });
        // Each picker writes only on selectionWritten, and its sync closure writes the model's
        // value back, so a value changed elsewhere, such as by an import or a reset, is shown here
        // too.
        syncs_.push_back([this, m] { appearance_->setSelection(m->appearance(), true); });
    }
    {
        auto* c = card(QT_TRID_NOOP("Stil vizual"), u8("square.on.square"));
        style_ = new kit::PillPicker({{QStringLiteral("glass"), kit::localized("Liquid Glass"), std::nullopt},
                                      {QStringLiteral("flat"), kit::localized("Flat"), std::nullopt}},
                                     m->style());
        c->contentLayout()->addWidget(style_);
        connect(style_, &kit::PillPicker::selectionWritten, m, [m](const QVariant& v) { m->setText("style", v.toString()); });
        syncs_.push_back([this, m] { style_->setSelection(m->style(), true); });
    }
    {
        auto* c = card(QT_TRID_NOOP("Fundal și transparență"), u8("circle.hexagongrid"));
        backdrop_ = new PercentSliderRow(kit::localized("Intensitatea gradientului din fundal"));
        transparency_ = new PercentSliderRow(kit::localized("Transparența cardurilor"));
        backdropNote_ = note(QString(), 11.5);
        backdropNote_->setLocalized(false);
        c->contentLayout()->addWidget(backdrop_);
        c->contentLayout()->addWidget(new Divider);
        c->contentLayout()->addWidget(transparency_);
        c->contentLayout()->addWidget(backdropNote_);
        // The sliders edit the pair of the scheme shown now.
        connect(backdrop_, &PercentSliderRow::valueEdited, m,
                [m](double v) { m->setBackdropIntensity(kit::Appearance::instance().isDark(), v); });
        connect(transparency_, &PercentSliderRow::valueEdited, m,
                [m](double v) { m->setCardTransparency(kit::Appearance::instance().isDark(), v); });
        // The whole card is hidden in flat style. The sliders and note are re-read for the scheme
        // shown at this moment.
        syncs_.push_back([this, m, c] {
            const bool dark = kit::Appearance::instance().isDark();
            c->setVisible(!m->isFlat());
            backdrop_->setValue(m->backdropIntensity(dark));
            transparency_->setValue(m->cardTransparency(dark));
            backdropNote_->setText(SettingsModel::backdropNote(dark));
        });
    }
    {
        auto* c = card(QT_TRID_NOOP("Culoare de accent"), u8("paintpalette"));
        auto* swatchRow = new QWidget;
        auto* h = new QHBoxLayout(swatchRow);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(12);
        // One swatch per palette entry. i is captured by value, so each swatch sets its own index.
        for (int i = 0; i < int(kit::accentPalette.size()); ++i) {
            auto* s = new AccentSwatch(i);
            swatches_.push_back(s);
            h->addWidget(s, 0, Qt::AlignVCenter);
            connect(s, &QAbstractButton::clicked, m, [m, i] { m->setAccentIndex(i); });
        }
        h->addStretch(1);
        c->contentLayout()->addWidget(swatchRow);
        syncs_.push_back([this, m] {
            // Exactly one swatch is marked: the one whose index equals the model's accent index.
            for (auto* s : swatches_) s->setSelected(m->accentIndex() == s->index());
        });
    }
    {
        auto* c = card(QT_TRID_NOOP("Limbă"), u8("globe"));
        language_ = new kit::PillPicker(
            {{QStringLiteral("ro"), u8("Română"), std::nullopt}, {QStringLiteral("en"), u8("English"), std::nullopt}},
            m->language());
        c->contentLayout()->addWidget(language_);
        auto* restart = accentButton(kit::localized("Repornește acum"), true);
        restart_ = restart;
        restartRow_ = row(
            {makeLabel(kit::localized("Repornește aplicația ca să aplici limba."), 12, QFont::Normal, true), restart},
            8, 1);
        c->contentLayout()->addWidget(restartRow_);
        // A language choice goes through chooseLanguage rather than setText. The restart row is
        // then shown or hidden by the sync closure according to offersRestart().
        connect(language_, &kit::PillPicker::selectionWritten, m, [m](const QVariant& v) { m->chooseLanguage(v.toString()); });
        connect(restart, &QAbstractButton::clicked, m, &SettingsModel::restartNow);
        syncs_.push_back([this, m] {
            language_->setSelection(m->language(), true);
            restartRow_->setVisible(m->offersRestart());
        });
    }
}

void SettingsPage::buildEditing() {
    auto* editing = card(QT_TRID_NOOP("Editare"), u8("wand.and.stars"));
    // With no stored value this switch shows as on, because absent is true. The remember-options
    // and beta switches below default to off.
    switchFor(editing, kit::localized("Arată opțiunile înainte de a porni editarea"), "openOptionsOnStart", true);

    auto* defaults = card(QT_TRID_NOOP("Valori implicite la editare"), u8("slider.horizontal.3"));
    switchFor(defaults, kit::localized("Ține minte opțiunile alese la „Pornește editarea”"), "rememberOptions", false);
    defaults->contentLayout()->addWidget(
        note(kit::localized(
                 "Când e oprit, fiecare editare nouă începe cu opțiunile oprite. Când e pornit, rămân ultimele alese, "
                 "inclusiv intensitățile pentru piele și dinți."),
             11.5));

    buildPerformance(card(QT_TRID_NOOP("Performanță"), u8("speedometer")));

    auto* beta = card(QT_TRID_NOOP("Funcții în testare"), u8("flask"));
    switchFor(beta,
              kit::localized("Arată funcțiile marcate Beta (Egalizează fețele, Albire dinți, Reîncadrare inteligentă)"),
              "showBeta", false);
}

void SettingsPage::buildPerformance(kit::Card* c) {
    SettingsModel* m = model_.get();
    QStringList items;
    // Item i is the text of choice i, so a combo index maps directly onto workerChoices().
    for (std::size_t i = 0; i < SettingsModel::workerChoices().size(); ++i) items << m->workerItemText(int(i));
    workers_ = popup(items, 150);
    c->contentLayout()->addWidget(
        row({makeLabel(kit::localized("Fotografii procesate în paralel"), 13), workers_}, 8, 1));
    auto* explanation = note(QString(), 11.5);
    explanation->setLocalized(false);
    c->contentLayout()->addWidget(explanation);
    c->contentLayout()->addWidget(new Divider);
    switchFor(c, kit::localized("Nu lăsa calculatorul să adoarmă cât editează"), "keepAwake", true);
    // activated fires only for user choices, not for setCurrentIndex in the sync closure, so
    // syncing does not write back.
    connect(workers_, qOverload<int>(&QComboBox::activated), m,
            [m](int index) { m->setWorkers(SettingsModel::workerChoices().at(std::size_t(index))); });
    syncs_.push_back([this, m, explanation] {
        // The automatic count follows the machine's state each time the card is drawn.
        workers_->setItemText(0, m->workerItemText(0));
        workers_->setCurrentIndex(m->workersIndex());
        explanation->setText(m->performanceExplanation());
    });
}

void SettingsPage::buildLightroom() {
    SettingsModel* m = model_.get();
    {
        auto* c = card(QT_TRID_NOOP("Scriere în catalog"), u8("books.vertical"));
        switchFor(c, kit::localized("Redeschide Lightroom după scrierea în catalog"), "reopenLightroom", true);
        c->contentLayout()->addWidget(new Divider);
        keepLabel_ = makeLabel(QString(), 13, QFont::Normal, false, false);
        auto* down = outlineButton(u8("−"), true);
        auto* up = outlineButton(u8("+"), true);
        keepDown_ = down;
        keepUp_ = up;
        c->contentLayout()->addWidget(row({keepLabel_, down, up}, 6, 1));
        // The buttons step the kept-backup count by one each way.
        connect(down, &QAbstractButton::clicked, m, [m] { m->setBackupKeep(m->backupKeep() - 1); });
        connect(up, &QAbstractButton::clicked, m, [m] { m->setBackupKeep(m->backupKeep() + 1); });
        syncs_.push_back([this, m] {
            keepLabel_->setText(kit::localized("Copii de siguranță păstrate per catalog: %1").arg(m->backupKeep()));
            // The buttons stop the count at 1 and 10. For example, with a count of 1 the minus
            // button is disabled and only plus can be pressed.
            keepDown_->setEnabled(m->backupKeep() > 1);
            keepUp_->setEnabled(m->backupKeep() < 10);
        });
    }
    {
        auto* c = card(QT_TRID_NOOP("Import și export"), u8("square.and.arrow.down.on.square"));
        // Index 0 means the flag is on. The sync closure reads the flag with a default of true, so
        // an unset flag shows index 0.
        auto* subfolders = popup({kit::localized("Da"), kit::localized("Nu")}, 110);
        subfolders->setObjectName("includeSubfolders");
        c->contentLayout()->addWidget(
            row({makeLabel(kit::localized("Include subfolderele la import"), 13), subfolders}, 8, 1));
        c->contentLayout()->addWidget(new Divider);
        auto* pathColumn = new QWidget;
        auto* v = new QVBoxLayout(pathColumn);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(3);
        v->addWidget(makeLabel(kit::localized("Calea către Lightroom Classic"), 13));
        lightroomPath_ = makeLabel(QString(), 12, QFont::Normal, true, false);
        lightroomPath_->setElideMode(Qt::ElideMiddle);
        // An Ignored horizontal policy lets the elided path shrink with the card instead of
        // widening the row. The tooltip carries the full stored path.
        lightroomPath_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        v->addWidget(lightroomPath_);
        pathColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* automatic = outlineButton(kit::localized("Automat"), true);
        auto* change = outlineButton(kit::localized("Schimbă"), true);
        lightroomAuto_ = automatic;
        lightroomChange_ = change;
        auto* r = new QWidget;
        auto* h = new QHBoxLayout(r);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(pathColumn, 1);
        h->addWidget(automatic, 0, Qt::AlignVCenter);
        h->addWidget(change, 0, Qt::AlignVCenter);
        c->contentLayout()->addWidget(r);
        connect(subfolders, qOverload<int>(&QComboBox::activated), m,
                [m](int index) { m->setFlag("includeSubfolders", index == 0); });
        connect(automatic, &QAbstractButton::clicked, m, &SettingsModel::clearLightroomPath);
        connect(change, &QAbstractButton::clicked, m, &SettingsModel::chooseLightroom);
        syncs_.push_back([this, m, subfolders] {
            subfolders->setCurrentIndex(m->flag("includeSubfolders", true) ? 0 : 1);
            lightroomPath_->setText(m->lightroomPathText());
            lightroomPath_->setToolTip(m->text("lightroomPath", ""));
            // The automatic button appears only while a custom path is stored; an empty stored
            // path means the path is found automatically.
            lightroomAuto_->setVisible(!m->text("lightroomPath", "").isEmpty());
        });
    }
    {
        auto* c = card(QT_TRID_NOOP("Copii de siguranță ale catalogului"), u8("externaldrive.badge.timemachine"));
        backupNote_ = note(QString(), 12);
        backupNote_->setLocalized(false);
        c->contentLayout()->addWidget(backupNote_);
        // The limit is submitted only on Return. The field is then rewritten with the model's own
        // text for the value it accepted.
        limit_ = new QLineEdit;
        limit_->setFixedWidth(96);
        limit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        limit_->setPlaceholderText(kit::localized("fără limită"));
        limit_->setFont(kit::uiFont(13));
        c->contentLayout()->addWidget(row({makeLabel(kit::localized("Limită de spațiu (GB)"), 13), limit_,
                                           makeLabel(kit::localized("0 = fără limită"), 11.5, QFont::Normal, true)},
                                          8, 3));
        backupSize_ = makeLabel(QString(), 13, QFont::Medium, false, false);
        auto* reveal = outlineButton(kit::localized("Arată în managerul de fișiere"), true);
        reveal->setObjectName("revealBackups");
        auto* remove = outlineButton(kit::localized("Șterge copiile"), true);
        deleteBackups_ = remove;
        c->contentLayout()->addWidget(row({backupSize_, reveal, remove}, 8, 1));
        connect(limit_, &QLineEdit::returnPressed, m, [this, m] {
            m->submitBackupLimit(limit_->text());
            limit_->setText(m->backupLimitText());
        });
        connect(reveal, &QAbstractButton::clicked, m, &SettingsModel::revealBackups);
        connect(remove, &QAbstractButton::clicked, m, &SettingsModel::deleteBackups);
        syncs_.push_back([this, m] {
            backupNote_->setText(m->backupNote());
            // What the user is typing stays until Return.
            if (!limit_->hasFocus()) limit_->setText(m->backupLimitText());
            backupSize_->setText(kit::localized("Dimensiune: %1").arg(byteCountText(m->backupBytes())));
            // Deleting is disabled while the backups take zero bytes.
            deleteBackups_->setEnabled(m->backupBytes() > 0);
        });
    }
}

void SettingsPage::buildData() {
    SettingsModel* m = model_.get();
    {
        auto* c = card(QT_TRID_NOOP("Spațiu pe disc"), u8("internaldrive"));
        diskRows_ = new QWidget;
        auto* v = new QVBoxLayout(diskRows_);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(10);
        // The rows start hidden; syncSizes fills them and shows them once the model reports sizes.
        diskRows_->hide();
        c->contentLayout()->addWidget(diskRows_);
        c->contentLayout()->addWidget(note(
            kit::localized("Cataloagele importate și proiectele se șterg din secțiunile lor (Îmbunătățește profilul, "
                           "Proiecte). Copiile de siguranță le ștergi mai sus."),
            11.5));
    }
    {
        auto* c = card(QT_TRID_NOOP("Date"), u8("externaldrive"));
        // The data folder path is read from Store::root() once, when the card is built, and no
        // sync closure refreshes it.
        auto* path = kit::selectableLabel(QString::fromStdString(Store::root().string()), 12, QFont::Normal, true);
        path->setObjectName("dataFolder");
        c->contentLayout()->addWidget(path);
        auto* reveal = outlineButton(kit::localized("Arată în managerul de fișiere"), false);
        reveal->setObjectName("revealData");
        c->contentLayout()->addWidget(row({reveal}, 8, 1));
        connect(reveal, &QAbstractButton::clicked, m, &SettingsModel::revealDataFolder);
    }
    {
        auto* c = card(QT_TRID_NOOP("Setările mele"), u8("arrow.up.arrow.down.circle"));
        c->contentLayout()->addWidget(
            note(kit::localized("Salvează setările într-un fișier și folosește-le pe alt calculator."), 12));
        auto* exportButton = outlineButton(kit::localized("Exportă setările"), false);
        auto* importButton = outlineButton(kit::localized("Importă setările"), false);
        c->contentLayout()->addWidget(row({exportButton, importButton}, 8, 2));
        connect(exportButton, &QAbstractButton::clicked, m, &SettingsModel::exportSettings);
        connect(importButton, &QAbstractButton::clicked, m, &SettingsModel::importSettings);
    }
    {
        auto* c = card(QT_TRID_NOOP("Resetare"), u8("arrow.counterclockwise"));
        c->contentLayout()->addWidget(
            note(kit::localized("Setările aplicației revin la valorile implicite. Proiectele, profilurile "
                                "și cataloagele importate nu se șterg."),
                 12));
        auto* reset = outlineButton(kit::localized("Resetează setările"), false);
        c->contentLayout()->addWidget(row({reset}, 8, 1));
        connect(reset, &QAbstractButton::clicked, m, &SettingsModel::resetSettings);
    }
}

void SettingsPage::buildApplication() {
    SettingsModel* m = model_.get();
    {
        auto* c = card(QT_TRID_NOOP("Notificări"), u8("bell.badge"));
        // This switch is built by hand rather than through switchFor, because toggles go to
        // setNotifyDone instead of setFlag. Its sync closure still reads the "notifyDone" flag
        // with a default of true. Its object name is also set from its label text so switchRow()
        // finds it.
        auto* s = new SwitchRow(kit::localized("Notificare când se termină editarea unui proiect"));
        s->setObjectName(s->label()->text());
        c->contentLayout()->addWidget(s);
        connect(s, &SwitchRow::toggledByUser, m, &SettingsModel::setNotifyDone);
        auto* symbol = new kit::SymbolView(u8("exclamationmark.triangle.fill"), 13, 16);
        symbol->setInk(kit::warnColor);
        notifText_ = makeLabel(QString(), 12, QFont::Normal, true);
        notifText_->setMaxLines(0);
        notifText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        notifButton_ = outlineButton(QString(), true);
        notifWarning_ = row({symbol, notifText_, notifButton_}, 8);
        c->contentLayout()->addWidget(notifWarning_);
        connect(notifButton_, &QAbstractButton::clicked, m, [m] {
            // notificationsAllowed() can be false, true or neither. An explicit false opens the
            // system settings; an undecided state asks for permission instead.
            if (m->notificationsAllowed() == false) m->openNotificationSettings();
            else m->allowNotifications();
        });
        syncs_.push_back([this, m, s] {
            const bool on = m->flag("notifyDone", true);
            s->setOn(on);
            const auto allowed = m->notificationsAllowed();
            // The warning row shows only while notifications are wanted and permission is not
            // confirmed. For example, with the switch on and permission undecided, the row offers
            // to allow notifications.
            notifWarning_->setVisible(on && allowed != true);
            const bool denied = allowed == false;
            notifText_->setText(
                denied ? kit::localized("Notificările sunt oprite pentru aplicație în Setările sistemului.")
                       : kit::localized("Notificările nu au fost încă permise."));
            notifButton_->setText(denied ? kit::localized("Deschide Setările sistemului")
                                         : kit::localized("Permite notificările"));
            // The button's text changes width between the two states, so the row is asked to lay
            // out again.
            notifButton_->updateGeometry();
        });
    }
    {
        // Apart from its switch, this card's controls are updated by syncUpdater, not by the sync
        // closures.
        auto* c = card(QT_TRID_NOOP("Actualizări"), u8("arrow.down.circle"));
        switchFor(c, kit::localized("Verifică automat actualizările la pornire"), "autoUpdateCheck", true);
        auto* check = accentButton(kit::localized("Caută actualizări"), false);
        auto* choose = outlineButton(kit::localized("Alege fișier…"), false);
        checkNow_ = check;
        chooseFile_ = choose;
        auto* busy = new kit::SymbolView(u8("hourglass"), 13, 16);
        busy->setInk(kit::mutedColor);
        updateBusy_ = busy;
        c->contentLayout()->addWidget(row({check, choose, busy}, 8, 3));
        updateStatus_ = note(QString(), 12);
        updateStatus_->setLocalized(true);
        c->contentLayout()->addWidget(updateStatus_);
        auto* install = accentButton(kit::localized("Instalează și repornește"), false);
        install_ = install;
        installRow_ = row({install}, 8, 1);
        c->contentLayout()->addWidget(installRow_);
        connect(check, &QAbstractButton::clicked, m, &SettingsModel::checkForUpdates);
        connect(choose, &QAbstractButton::clicked, m, &SettingsModel::chooseUpdateFile);
        connect(install, &QAbstractButton::clicked, m, &SettingsModel::installReadyUpdate);
    }
    {
        auto* c = card(QT_TRID_NOOP("Diagnostic"), u8("stethoscope"));
        c->contentLayout()->addWidget(
            note(kit::localized("Salvează un raport tehnic scurt (versiune, calculator, număr de proiecte). "
                                "Nu conține fotografii, nume de proiecte, căi sau chei."),
                 12));
        auto* save = outlineButton(kit::localized("Salvează raportul de diagnostic"), false);
        c->contentLayout()->addWidget(row({save}, 8, 1));
        connect(save, &QAbstractButton::clicked, m, &SettingsModel::saveDiagnosticReport);
    }
}

void SettingsPage::buildAbout() {
    auto* c = card(QT_TRID_NOOP("Despre"), u8("info.circle"));
    // name is an untranslated literal and is localized by makeLabel. The value is a selectable
    // label so it can be copied.
    const auto aboutRow = [c](const char* name, const QString& value) {
        auto* v = kit::selectableLabel(value, 13, QFont::Medium);
        c->contentLayout()->addWidget(row({makeLabel(u8(name), 13, QFont::Normal, true), v}, 8, 1));
    };
    aboutRow(QT_TRID_NOOP("Versiune"), model::currentShortVersion() + u8(" (") + model::currentBuildNumber() + u8(")"));
    aboutRow(QT_TRID_NOOP("Dezvoltator"), kit::localized("Echipa Vendrel"));
    aboutRow(QT_TRID_NOOP("Contact"), u8("contact@vendrel.ro"));
    c->contentLayout()->addWidget(
        note(kit::localized("Vendrel folosește LibRaw conform termenilor licenței CDDL 1.0; drepturile "
                            "asupra LibRaw aparțin LibRaw LLC."),
             11.5));
    // The label is rich text with one link that opens in the system browser rather than inside the
    // application.
    auto* link = new QLabel(u8("<a href=\"https://www.libraw.org/\">%1</a>").arg(kit::localized("Licența LibRaw (CDDL 1.0)")));
    link->setFont(kit::uiFont(12));
    link->setOpenExternalLinks(true);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    c->contentLayout()->addWidget(link);
}

void SettingsPage::sync() {
    // The closures run in the order build() added them, and they update every card even if only
    // one setting changed.
    for (const auto& f : syncs_) f();
}

void SettingsPage::syncUpdater() {
    model::Updater* u = model_->updater();
    // The lookup relies on the banner's key matching the literal passed to card() in build().
    QWidget* banner = items_.value(u8("Actualizare disponibilă"));
    // With no updater the banner stays hidden, the status is empty, the busy marker and install
    // row are hidden, and both the check and choose buttons are disabled.
    const bool announced = u && u->available();
    banner->setVisible(announced);
    if (announced) {
        bannerText_->setText(kit::localized("Versiunea %1 este disponibilă").arg(QString::fromStdString(u->available()->version)));
        // While a download is busy, the banner button shows progress text and cannot be pressed
        // again.
        bannerDownload_->setText(u->busy() ? kit::localized("Se descarcă…") : kit::localized("Actualizează acum"));
        bannerDownload_->setEnabled(!u->busy());
        bannerDownload_->updateGeometry();
    }
    const QString status = u ? kit::localizedMessage(u->status()) : QString();
    bannerStatus_->setText(status);
    // The same status text goes to two places: under the banner only while a release is announced,
    // and under the updates card whenever it is not empty.
    bannerStatus_->setVisible(announced && !status.isEmpty());
    updateStatus_->setText(status);
    updateStatus_->setVisible(!status.isEmpty());
    updateBusy_->setVisible(u && u->busy());
    installRow_->setVisible(u && u->readyToInstall());
    checkNow_->setEnabled(u != nullptr);
    chooseFile_->setEnabled(u != nullptr);
}

void SettingsPage::syncSizes() {
    // The panel is rebuilt from scratch on each report. takeAt(0) empties the layout; widgets are
    // released with deleteLater and each layout item is deleted.
    auto* v = static_cast<QVBoxLayout*>(diskRows_->layout());
    while (QLayoutItem* it = v->takeAt(0)) {
        if (it->widget()) it->widget()->deleteLater();
        delete it;
    }
    // Sizes are summed in a 64-bit integer. For example, entries of 1.5 GB and 500 MB give two
    // rows, a divider and a total row of 2 GB.
    std::int64_t total = 0;
    for (const DiskSize& s : model_->sizes()) {
        auto* bytes = makeLabel(byteCountText(s.bytes), 13, QFont::Medium, false, false);
        v->addWidget(row({makeLabel(s.label, 13), bytes}, 8, 1));
        total += s.bytes;
    }
    if (!model_->sizes().empty()) {
        v->addWidget(new Divider);
        v->addWidget(row({makeLabel(kit::localized("Total"), 13, QFont::DemiBold),
                          makeLabel(byteCountText(total), 13, QFont::DemiBold, false, false)},
                         8, 1));
    }
    // An empty list leaves the panel empty and hidden.
    diskRows_->setVisible(!model_->sizes().empty());
}

QStringList SettingsPage::visibleItems() const {
    QStringList shown;
    // Names come out in build order, and a name is skipped if its widget has been hidden. Examples
    // are the banner while no release is announced and the backdrop card in flat style.
    for (const QString& name : order_)
        if (!items_.value(name)->isHidden()) shown << name;
    return shown;
}

// A visible match wins over a hidden one, because the same text can sit on more than one button,
// such as the two reveal buttons. A hidden match is returned only when no visible one exists, and
// null when there is no match.
QAbstractButton* SettingsPage::button(const QString& text) const {
    for (auto* b : column_->findChildren<QAbstractButton*>())
        if (b->text() == text && !b->isHidden()) return b;
    for (auto* b : column_->findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// The lookup is by object name, which the switch rows set to their label text.
SwitchRow* SettingsPage::switchRow(const QString& text) const { return column_->findChild<SwitchRow*>(text); }

}  // namespace orvane::settings
