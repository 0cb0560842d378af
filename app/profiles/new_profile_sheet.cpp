/*
 * Builds the widget tree of the new-profile sheet on top of NewProfileModel. The model holds all
 * state and decisions; the widgets render it and forward clicks, edits, drops and keys to it. A
 * stacked layout holds three pages (choice, pro step, instant step), and refresh picks one from
 * the model's mode. Each builder registers small update lambdas, which refresh runs on every
 * changed signal. The pro step's lambdas go into proUpdaters_ and the others into updaters_. The
 * pro step is torn down and rebuilt whenever the model's catalog presence flips or the catalog
 * sort setting changes.
 */
#include "app/profiles/new_profile_sheet.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/cards.h"
#include "app/kit/catalog_sort.h"
#include "app/kit/dialogs.h"
#include "app/kit/fonts.h"
#include "app/kit/form.h"
#include "app/kit/glass.h"
#include "app/kit/help_dot.h"
#include "app/kit/kit_settings.h"
#include "app/kit/localization.h"
#include "app/kit/palette.h"
#include "app/kit/sheet_host.h"
#include "app/kit/symbol_button.h"
#include "app/kit/text.h"
#include "app/model/app_model.h"
#include "core/base/defaults.h"

namespace orvane::profiles {

using Mode = NewProfileModel::Mode;

namespace {

// Plain label factory with a colour and a line limit. Call sites pass 0 for the long descriptive
// texts.
kit::KitLabel* text(const QString& value, const QFont& font, kit::AdaptiveColor color = kit::primaryLabelColor,
                    int maxLines = 1) {
    auto* l = new kit::KitLabel(value, font);
    l->setColor(color);
    l->setMaxLines(maxLines);
    return l;
}

// Used for source strings marked with QT_TRID_NOOP. The label is flagged as localized rather than
// given an already-translated value.
kit::KitLabel* localizedText(const char* value, const QFont& font, kit::AdaptiveColor color = kit::primaryLabelColor,
                             int maxLines = 1) {
    auto* l = text(QString::fromUtf8(value), font, color, maxLines);
    l->setLocalized(true);
    return l;
}

// Callers reach the layout with static_cast<QHBoxLayout*>, which depends on this always installing
// a QHBoxLayout.
QWidget* row(QWidget* parent = nullptr) {
    auto* w = new QWidget(parent);
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    return w;
}

// The title goes through kit::localized. The object name gives each button a fixed name,
// independent of its translated title.
kit::KitButton* button(const char* title, kit::ButtonLook look, const char* objectName) {
    auto* b = new kit::KitButton(kit::localized(title), look);
    b->setObjectName(objectName);
    return b;
}

// A row of the step's buttons at the large control size, pushed to the trailing edge.
QWidget* buttonRow(std::initializer_list<QWidget*> buttons) {
    auto* w = row();
    w->setProperty("controlSize", QStringLiteral("large"));
    auto* r = static_cast<QHBoxLayout*>(w->layout());
    r->setSpacing(10);
    // The stretch comes before the buttons, so they sit at the trailing edge in the order given.
    r->addStretch(1);
    for (QWidget* b : buttons) r->addWidget(b);
    return w;
}

// A mode card: a rounded light glass card that reacts to a click anywhere on it.
class ModeCard final : public QWidget {
public:
    // setMinimumHeight(300) keeps both cards a usable size. Hover is enabled so a hover wrapper
    // can react to it.
    explicit ModeCard(std::function<void()> action) : action_(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(300);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const kit::KitShape shape = kit::KitShape::rounded(20);
        kit::paintGlass(p, this, shape, kit::GlassTreatment::airy);
        const bool dark = kit::Appearance::instance().isDark();
        // Worked alpha: the white wash is 0.07*255 = 17 in dark mode and 0.55*255 = 140 in light
        // mode, painted over the glass.
        p.fillPath(shape.path(QRectF(rect())), QColor(255, 255, 255, int((dark ? 0.07 : 0.55) * 255)));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The action fires only when the left button is released inside the card, so a press
        // dragged off the card does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
    }

private:
    std::function<void()> action_;
};

// A catalog row: light glass with the whole rectangle taking clicks.
class CatalogRow final : public kit::GlassFrame {
public:
    explicit CatalogRow(std::function<void()> action)
        : kit::GlassFrame(kit::GlassTreatment::airy, kit::KitShape::rounded(14)), action_(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Same release rule as ModeCard; the whole row, not just its mark, toggles the catalog.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
    }

private:
    std::function<void()> action_;
};

// The preset drop zone's frame: a faint fill and a dashed border, both in the accent while a drag hovers.
class DropZone final : public QWidget {
public:
    explicit DropZone(NewProfileModel& model) : model_(model) {
        setObjectName("presetDropZone");
        setAcceptDrops(true);
    }

protected:
    // Hover state lives in the model (dropTargeted), not in the widget, so any refresh repaints it
    // correctly.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = kit::Appearance::instance().isDark();
        const bool targeted = model_.dropTargeted();
        const QColor accent = kit::accentColor().resolve(dark);
        const QColor primary = kit::primaryLabelColor.resolve(dark);
        const kit::KitShape shape = kit::KitShape::rounded(14);
        // While a drag is targeted, the fill is the accent at 12% and the border the accent at
        // full strength. Otherwise both use the primary colour, at 4% and 22%.
        p.fillPath(shape.path(QRectF(rect())), kit::withAlpha(targeted ? accent : primary, targeted ? 0.12 : 0.04));
        QPen pen(kit::withAlpha(targeted ? accent : primary, targeted ? 1.0 : 0.22), 1.2);
        // Qt measures dash patterns in pen widths. Dividing by the 1.2 pen width makes the dashes
        // 5 px and the gaps 4 px on screen.
        pen.setDashPattern({5 / 1.2, 4 / 1.2});
        p.setPen(pen);
        // The path is built with 0.6, half the pen width.
        p.drawPath(shape.path(QRectF(rect()), 0.6));
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        // Only drags carrying URLs light the zone up. Anything else is ignored and never targets
        // it.
        if (!event->mimeData()->hasUrls()) return event->ignore();
        event->acceptProposedAction();
        model_.setDropTargeted(true);
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dragLeaveEvent(QDragLeaveEvent*) override { model_.setDropTargeted(false); }
    void dropEvent(QDropEvent* event) override {
        // The highlight is cleared before handling, so it does not linger whether the drop is
        // taken or refused.
        model_.setDropTargeted(false);
        QStringList paths;
        // Non-local URLs are skipped; the model receives file paths only and decides which one, if
        // any, to take.
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) paths << url.toLocalFile();
        if (model_.dropPresetFiles(paths)) {
            event->acceptProposedAction();
        } else {
            // Refused here; the window's own drop rule does not see it either.
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
        }
    }

private:
    NewProfileModel& model_;
};

// A vertical scroll area that lets the sheet's glass show through.
QScrollArea* clearScrollArea(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Horizontal scrolling is always off, so content is laid out to the viewport width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Both the area and its viewport's child are made transparent, so the sheet's glass shows
    // through.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea{background:transparent;} QScrollArea > QWidget > QWidget{background:transparent;}"));
    scroll->setWidget(content);
    return scroll;
}

// Help text for the drop zone's help dot. It is marked for translation here and localized where it
// is used.
const char* const presetHelp = QT_TRID_NOOP(
    "Cum obții presetul în Lightroom Classic:\n"
    "1. Editează o fotografie cum îți place, în modulul Develop.\n"
    "2. În panoul Presets apasă +, apoi Create Preset… și bifează setările dorite.\n"
    "3. Clic dreapta pe preset în panou → Export… și salvează fișierul .xmp.\n"
    "\n"
    "Poți alege și direct un fișier .xmp din folderul de presete.");

}  // namespace

NewProfileSheet::NewProfileSheet(model::AppModel& app, model::Router& router, NewProfileServices services,
                                 QWidget* parent)
    : kit::GlassSheet(false, parent) {
    setProperty("sheetTitle", kit::localized("Profil nou"));
    // The model is created with the sheet as its Qt parent, so it lives exactly as long as the
    // sheet.
    model_ = new NewProfileModel(app, router, std::move(services), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    back_ = new kit::GlassCircleButton(QStringLiteral("chevron.left"), 32, 13);
    back_->setObjectName("back");
    back_->setToolTip(kit::localized("Înapoi"));
    // The back button is hidden on the choice page by refresh, so goBack is only reachable from a
    // step.
    connect(back_, &QAbstractButton::clicked, model_, &NewProfileModel::goBack);
    header->addWidget(back_);
    header->addWidget(new kit::IconTile(QStringLiteral("slider.horizontal.3"), 44, true));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = localizedText(QT_TRID_NOOP("Profil nou"), kit::trackedFont(22, QFont::Bold, -0.4));
    title->setObjectName("sheetTitle");
    titles->addWidget(title);
    subtitle_ = text(QString(), kit::uiFont(13), kit::mutedColor);
    subtitle_->setObjectName("subtitle");
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    header->addSpacing(36);
    outer->addLayout(header);

    // Page order matters: refresh maps choose, pro and instant to indexes 0, 1 and 2.
    auto* pagesHolder = new QWidget;
    pages_ = new QStackedLayout(pagesHolder);
    pages_->setContentsMargins(0, 0, 0, 0);
    choose_ = choosePage();
    pages_->addWidget(choose_);
    // The pro page starts as an empty holder; rebuildPro fills proHolder_ and replaces its content
    // later.
    auto* proPage = new QWidget;
    proHolder_ = new QVBoxLayout(proPage);
    proHolder_->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(proPage);
    instant_ = instantPage();
    pages_->addWidget(instant_);
    outer->addWidget(pagesHolder, 1);

    close_ = kit::SheetCloseButton::overlay(this);
    // The overlay close button and the Later buttons all go through dismiss, so every close path
    // gives a taken hand-over back the same way.
    connect(close_, &kit::SheetCloseButton::clicked, model_, &NewProfileModel::dismiss);

    connect(model_, &NewProfileModel::changed, this, &NewProfileSheet::refresh);
    // A mode change also changes the sheet size, so applySize runs here as well as the ordinary
    // refresh.
    connect(model_, &NewProfileModel::modeChanged, this, [this] {
        refresh();
        applySize();
        // The step's name field has the keyboard focus as soon as it shows.
        if (QWidget* page = pages_->currentWidget())
            if (auto* field = page->findChild<QLineEdit*>(QStringLiteral("name"))) field->setFocus();
    });
    connect(&kit::KitSettings::instance(), &kit::KitSettings::changed, this, [this](const QString& key) {
        // Changing the catalog sort rebuilds the pro step, so its rows follow the new order.
        if (key == QLatin1String(DefaultsKeys::catalogSort)) rebuildPro();
    });
    // Appearance changes only need a repaint, because colours are resolved while painting.
    connect(&kit::Appearance::instance(), &kit::Appearance::changed, this, [this] { update(); });

    // Called before rebuildPro, so the first pro step is built from the model as prepared,
    // including any router hand-over.
    model_->prepareOnAppear();
    rebuildPro();
    refresh();
    applySize();
}

NewProfileSheet::~NewProfileSheet() {
    // Results still on their way find the model closed; no redraw reaches a half-destroyed sheet.
    model_->disconnect(this);
}

void NewProfileSheet::applySize() {
    // Each step's size; its host centres the sheet again, lower when the window is.
    setPreferredSize(model_->sheetSize());
}

void NewProfileSheet::refresh() {
    if (model_->closed()) return;
    // The mode is mapped to the stacked index: choose→0, pro→1, otherwise 2, matching the order
    // pages_ was filled in.
    const int page = model_->mode() == Mode::choose ? 0 : model_->mode() == Mode::pro ? 1 : 2;
    if (pages_->currentIndex() != page) pages_->setCurrentIndex(page);
    back_->setVisible(model_->mode() != Mode::choose);
    subtitle_->setText(model_->subtitle());
    // When catalogs appear or disappear, the pro step switches between its import hint and its
    // catalog list. It is rebuilt, and the size is reapplied because the pro size depends on
    // catalogs.
    if (model_->hasCatalogs() != proHasCatalogs_) {
        rebuildPro();
        applySize();
    }
    // The general updaters run before the pro ones. Both lists are rebuilt only by their builders.
    for (const auto& update : updaters_) update();
    for (const auto& update : proUpdaters_) update();
}

QScrollArea* NewProfileSheet::scrolling(QWidget* content) {
    auto* scroll = clearScrollArea(content);
    // This relies on content already having a layout. The 2 px side margins give glass edges room
    // inside the viewport.
    content->layout()->setContentsMargins(2, 0, 2, 0);
    return scroll;
}

// ---- the choice ----

QWidget* NewProfileSheet::choosePage() {
    // The two cards sit side by side; AlignTop keeps their heights independent.
    auto* page = row();
    page->setObjectName("choosePage");
    auto* cards = static_cast<QHBoxLayout*>(page->layout());
    cards->setSpacing(16);
    cards->setAlignment(Qt::AlignTop);
    struct CardText {
        const char* name;
        const char* symbol;
        bool badge;
        const char* title;
        const char* description;
        // A pointer to the model method each card calls, so both cards share one builder loop.
        void (NewProfileModel::*action)();
    };
    const CardText texts[] = {
        {"proCard", "books.vertical", true, QT_TRID_NOOP("Profil profesional"),
         QT_TRID_NOOP("Aplicația învață din fotografiile tale editate (cataloage Lightroom) și imită stilul tău. Cu "
                      "cât ai mai multe, cu atât e mai precis; recomandat: minim 500, din cel puțin 3 evenimente."),
         &NewProfileModel::choosePro},
        {"instantCard", "bolt.fill", false, QT_TRID_NOOP("Profil instant"),
         QT_TRID_NOOP("Alegi un preset Lightroom și ești gata în câteva secunde, fără cataloage. Mai puțin "
                      "personalizat decât cel profesional."),
         &NewProfileModel::chooseInstant},
    };
    for (const CardText& t : texts) {
        // One lambda serves both the card click and its Create button; it calls the member pointer
        // on model_.
        auto action = [this, a = t.action] { (model_->*a)(); };
        auto* card = new ModeCard(action);
        card->setObjectName(t.name);
        auto* col = new QVBoxLayout(card);
        col->setContentsMargins(16, 16, 16, 16);
        col->setSpacing(12);
        auto* top = new QHBoxLayout;
        top->addWidget(new kit::IconTile(QString::fromLatin1(t.symbol), 40, false));
        top->addStretch(1);
        if (t.badge) {
            // Only the card with badge set gets the recommended pill, aligned to the top of the
            // row.
            auto* badge = new kit::StatusPill(kit::localized("Recomandat"), std::nullopt, kit::StatusKind::ok);
            badge->setObjectName("recommended");
            top->addWidget(badge, 0, Qt::AlignTop);
        }
        col->addLayout(top);
        col->addWidget(localizedText(t.title, kit::trackedFont(18, QFont::Bold, -0.3)));
        col->addWidget(localizedText(t.description, kit::uiFont(13), kit::mutedColor, 0));
        col->addStretch(1);
        auto* create = new kit::KitButton(kit::localized("Creează"), kit::ButtonLook::accent);
        create->setObjectName("create");
        create->setProperty("controlSize", QStringLiteral("large"));
        create->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(create, &QAbstractButton::clicked, this, action);
        col->addWidget(create);
        // The card is wrapped in HoverLift; the stretch factor of 1 shares the width between the
        // cards.
        cards->addWidget(new kit::HoverLift(card), 1, Qt::AlignTop);
    }
    return page;
}

// ---- the parts both steps show ----

QWidget* NewProfileSheet::nameField() {
    auto* block = new QWidget;
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(
        localizedText(QT_TRID_NOOP("Nume"), kit::uiFont(kit::TextStyle::caption, QFont::DemiBold), kit::mutedColor));
    // Editing forwards each keystroke to the model. Trimming and validation happen there.
    auto* field = new QLineEdit;
    field->setObjectName("name");
    field->setFont(kit::uiFont(15));
    field->setMinimumHeight(34);
    field->setPlaceholderText(kit::localized("ex. Stilul meu"));
    // textEdited is emitted only for user edits, not for setText, so the update below does not
    // echo the model's value back into setName.
    connect(field, &QLineEdit::textEdited, model_, &NewProfileModel::setName);
    col->addWidget(field);
    auto update = [this, field] {
        // Text is only set when it differs, so typing does not reset the cursor on every refresh.
        if (field->text() != model_->name()) field->setText(model_->name());
    };
    (pro_ ? proUpdaters_ : updaters_).push_back(update);
    update();
    return block;
}

QWidget* NewProfileSheet::styleSection() {
    auto* section = new QWidget;
    auto* col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    auto* card = new kit::GlassFrame(kit::GlassTreatment::airy, kit::KitShape::rounded(14));
    card->setObjectName("styleCard");
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(12, 12, 12, 12);
    cardRow->setSpacing(12);
    auto* tileHolder = new QVBoxLayout;
    tileHolder->setContentsMargins(0, 0, 0, 0);
    cardRow->addLayout(tileHolder);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(localizedText(QT_TRID_NOOP("Stilul de bază"), kit::uiFont(14, QFont::DemiBold)));
    auto* caption = text(QString(), kit::uiFont(kit::TextStyle::caption), kit::mutedColor, 0);
    caption->setObjectName("styleCaption");
    texts->addWidget(caption);
    cardRow->addLayout(texts, 1);
    col->addWidget(card);

    auto* advanced = new kit::ToolGroup(kit::localized("Avansat"), QStringLiteral("gearshape"), false);
    advanced->setObjectName("advanced");
    auto* advancedBody = new QWidget;
    auto* advancedCol = new QVBoxLayout(advancedBody);
    advancedCol->setContentsMargins(0, 8, 0, 0);
    advancedCol->setSpacing(8);
    advancedCol->addWidget(presetDropZone());
    auto* back = new QPushButton(kit::localized("Revino la stilul automat"));
    back->setObjectName("returnToAutomatic");
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setFont(kit::uiFont(kit::TextStyle::caption, QFont::Medium));
    connect(back, &QPushButton::clicked, model_, &NewProfileModel::returnToAutomatic);
    advancedCol->addWidget(back, 0, Qt::AlignLeft);
    advanced->addTool(advancedBody);
    col->addWidget(advanced);

    // The tile is held through a shared QPointer, so the lambda sees it as null once the widget is
    // gone and builds a new one.
    auto tile = std::make_shared<QPointer<kit::IconTile>>();
    auto update = [this, tileHolder, tile, caption, back] {
        const QString symbol = model_->styleSymbol();
        // IconTile's symbol is fixed when it is made, so a new symbol means replacing the tile
        // rather than updating it.
        if (!*tile || (*tile)->symbol() != symbol) {
            // On the first call the pointer is null, and deleting null does nothing.
            delete tile->data();
            *tile = new kit::IconTile(symbol, 36, false);
            (*tile)->setObjectName("styleTile");
            tileHolder->addWidget(*tile, 0, Qt::AlignTop);
        }
        caption->setText(model_->styleCaption());
        // The way back to the automatic style is only offered while a custom preset is loaded.
        back->setVisible(model_->customPreset());
        const bool dark = kit::Appearance::instance().isDark();
        // The accent colour is resolved again on every refresh, so the link follows light and dark
        // appearance.
        back->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;padding:0;color:%1;}")
                                .arg(kit::accentColor().resolve(dark).name()));
    };
    (pro_ ? proUpdaters_ : updaters_).push_back(update);
    update();
    return section;
}

QWidget* NewProfileSheet::presetDropZone() {
    // The zone shares the model's drop state, so dropped files and chosen files reach the same
    // model calls.
    auto* zone = new DropZone(*model_);
    auto* r = new QHBoxLayout(zone);
    r->setContentsMargins(12, 12, 12, 12);
    r->setSpacing(12);
    r->addWidget(new kit::HelpDot(kit::localized(presetHelp), 24), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = text(QString(), kit::uiFont(14, QFont::DemiBold));
    title->setObjectName("dropTitle");
    title->setElideMode(Qt::ElideRight);
    auto* subtitle = text(QString(), kit::uiFont(kit::TextStyle::caption), kit::mutedColor);
    subtitle->setObjectName("dropSubtitle");
    texts->addWidget(title);
    texts->addWidget(subtitle);
    r->addLayout(texts, 1);
    r->addSpacing(8);
    auto* choose = button(QT_TRID_NOOP("Alege fișier…"), kit::ButtonLook::outline, "choosePreset");
    choose->setProperty("controlSize", QStringLiteral("small"));
    connect(choose, &QAbstractButton::clicked, this, &NewProfileSheet::choosePresetFile);
    r->addWidget(choose, 0, Qt::AlignVCenter);
    auto update = [this, zone, title, subtitle] {
        const bool custom = model_->customPreset();
        // Without a custom preset, the zone invites a drop. Once one is loaded, it shows the
        // preset's title and explains that a new drop replaces it.
        title->setText(custom ? model_->presetTitle() : kit::localized("Trage aici fișierul .xmp"));
        subtitle->setText(custom ? kit::localized("Preset încărcat. Trage altul ca să-l înlocuiești.")
                                 : kit::localized("sau alege-l din calculator"));
        // Repaints the dashed frame so it follows the model's dropTargeted state.
        zone->update();
    };
    (pro_ ? proUpdaters_ : updaters_).push_back(update);
    update();
    return zone;
}

void NewProfileSheet::choosePresetFile() {
    const QStringList chosen =
        kit::dialogs().chooseFiles(kit::localized("Alege presetul Lightroom (.xmp)"), {QStringLiteral("xmp")}, false);
    if (!chosen.isEmpty()) model_->loadPresetFile(chosen.first().toStdString());
}

// ---- the instant step ----

QWidget* NewProfileSheet::instantPage() {
    auto* page = new QWidget;
    page->setObjectName("instantPage");
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->setSpacing(16);
    inner->addWidget(nameField());
    inner->addWidget(styleSection());
    inner->addWidget(
        localizedText(QT_TRID_NOOP("Gata în câteva secunde, fără cataloage. Mai târziu poți construi un profil "
                                   "profesional, personalizat după stilul tău."),
                      kit::uiFont(kit::TextStyle::callout), kit::mutedColor, 0));
    inner->addStretch(1);
    col->addWidget(scrolling(content), 1);
    auto* later = button(QT_TRID_NOOP("Mai târziu"), kit::ButtonLook::outline, "later");
    auto* create = button(QT_TRID_NOOP("Creează profilul"), kit::ButtonLook::accent, "createInstant");
    connect(later, &QAbstractButton::clicked, model_, &NewProfileModel::dismiss);
    connect(create, &QAbstractButton::clicked, model_, &NewProfileModel::createInstantProfile);
    col->addWidget(buttonRow({later, create}));
    // Registered directly in updaters_; the instant page is built in the constructor, before any
    // pro step exists.
    updaters_.push_back([this, create] { create->setEnabled(model_->canCreateInstant()); });
    return page;
}

// ---- the professional step ----

void NewProfileSheet::rebuildPro() {
    // The old lambdas capture widgets that are about to be deleted, so they are cleared before
    // anything else.
    proUpdaters_.clear();
    if (pro_) {
        proHolder_->removeWidget(pro_);
        pro_->hide();
        // The old step is hidden and scheduled for deletion rather than deleted now, because the
        // rebuild can be triggered from a signal handler.
        pro_->deleteLater();
    }
    proHasCatalogs_ = model_->hasCatalogs();
    auto* content = new QWidget;
    pro_ = content;  // the shared parts below report to the pro step's updaters
    content->setObjectName(proHasCatalogs_ ? "catalogStep" : "importHint");
    auto* col = new QVBoxLayout(content);
    col->setSpacing(8);
    col->addWidget(styleSection());
    col->addWidget(nameField());
    auto* later = button(QT_TRID_NOOP("Mai târziu"), kit::ButtonLook::outline, "later");
    connect(later, &QAbstractButton::clicked, model_, &NewProfileModel::dismiss);
    QWidget* buttons = nullptr;
    // Without catalogs, the step only names the profile and continues to the import. Continue is
    // enabled by canContinue.
    if (!proHasCatalogs_) {
        col->addWidget(localizedText(QT_TRID_NOOP("Urmează: alegi cataloagele Lightroom din care învață aplicația."),
                                     kit::uiFont(kit::TextStyle::callout), kit::mutedColor, 0));
        auto* next = button(QT_TRID_NOOP("Continuă"), kit::ButtonLook::accent, "continue");
        connect(next, &QAbstractButton::clicked, model_, &NewProfileModel::continueToLibrary);
        buttons = buttonRow({later, next});
        proUpdaters_.push_back([this, next] { next->setEnabled(model_->canContinue()); });
    } else {
        col->addWidget(catalogList());
        // The previews checkbox exists only when some catalog lacks raws, so the choice never
        // shows where it cannot matter.
        if (model_->anyCatalogMissingRaws()) {
            auto* box = new QWidget;
            auto* r = new QHBoxLayout(box);
            r->setContentsMargins(0, 4, 0, 0);
            r->setSpacing(10);
            auto* previews = new QCheckBox;
            previews->setObjectName("fromPreviews");
            r->addWidget(previews, 0, Qt::AlignTop);
            auto* labels = new QVBoxLayout;
            labels->setSpacing(2);
            labels->addWidget(
                localizedText(QT_TRID_NOOP("Folosește Smart Preview-urile"), kit::uiFont(13, QFont::Medium)));
            labels->addWidget(
                localizedText(QT_TRID_NOOP("Pentru cataloage ale căror RAW-uri nu mai există. Poți combina: "
                                           "fotografiile cu Smart Preview folosesc preview-ul, iar cele fără el, "
                                           "RAW-ul."),
                              kit::uiFont(kit::TextStyle::caption), kit::mutedColor, 0));
            r->addLayout(labels, 1);
            connect(previews, &QCheckBox::toggled, model_, &NewProfileModel::setFromPreviews);
            proUpdaters_.push_back([this, previews] {
                // The box is only set when it disagrees. When setChecked does fire toggled, it
                // carries the value the model already holds.
                if (previews->isChecked() != model_->fromPreviews()) previews->setChecked(model_->fromPreviews());
            });
            col->addWidget(box);
        }
        auto* count = text(QString(), kit::uiFont(kit::TextStyle::callout), kit::mutedColor, 0);
        count->setObjectName("countLine");
        col->addWidget(count);
        auto* busy = localizedText(QT_TRID_NOOP("Un profil se antrenează acum. Încearcă după ce se termină."),
                                   kit::uiFont(kit::TextStyle::callout), kit::warnColor, 0);
        busy->setObjectName("trainingBusy");
        col->addWidget(busy);
        auto* create = button(QT_TRID_NOOP("Creează și antrenează"), kit::ButtonLook::accent, "createPro");
        connect(create, &QAbstractButton::clicked, model_, &NewProfileModel::createProfile);
        buttons = buttonRow({later, create});
        proUpdaters_.push_back([this, count, busy, create] {
            // The number is joined with countLineText, which begins with a space; the warning
            // colour follows countLineWarns.
            count->setText(QString::number(model_->chosenPhotoCount()) + model_->countLineText());
            count->setColor(model_->countLineWarns() ? kit::warnColor : kit::mutedColor);
            // The busy notice shows while another training runs. canCreatePro then keeps the
            // create button disabled.
            busy->setVisible(model_->otherTrainingRuns());
            create->setEnabled(model_->canCreatePro());
        });
    }
    col->addStretch(1);
    // The step's fields scroll when the window is too low for them; its buttons stay below, in sight.
    auto* step = new QWidget;
    auto* stepLayout = new QVBoxLayout(step);
    stepLayout->setContentsMargins(0, 0, 0, 0);
    stepLayout->setSpacing(8);
    auto* scroll = scrolling(content);
    scroll->setObjectName("proScroll");
    stepLayout->addWidget(scroll, 1);
    stepLayout->addWidget(buttons);
    proHolder_->addWidget(step);
    // pro_ now names the outer step, so the next rebuild removes the scroll area and the buttons
    // together.
    pro_ = step;
    // The fresh lambdas run once at once, so the new widgets show the current state before the
    // next changed signal.
    for (const auto& update : proUpdaters_) update();
}

QWidget* NewProfileSheet::catalogList() {
    auto* block = new QWidget;
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->addWidget(localizedText(QT_TRID_NOOP("Cataloage folosite la antrenare"),
                                     kit::uiFont(kit::TextStyle::caption, QFont::DemiBold), kit::mutedColor));
    heading->addStretch(1);
    // The sort picker is only offered when there are at least two catalogs to order.
    if (model_->showsSortPicker()) {
        auto* sort = new kit::CatalogSortPicker;
        sort->setObjectName("catalogSort");
        heading->addWidget(sort);
    }
    col->addLayout(heading);

    auto* rows = new QWidget;
    rows->setObjectName("catalogRows");
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    // Rows follow the model's listed order, which the sort setting controls; changing that setting
    // rebuilds this list.
    for (const TrainingCatalog& catalog : model_->listedCatalogs()) {
        const Uuid id = catalog.id;
        auto* r = new CatalogRow([this, id] { model_->toggleCatalog(id); });
        r->setObjectName("catalogRow");
        r->setProperty("catalogID", QString::fromStdString(id.text()));
        r->setFixedHeight(44);
        auto* line = new QHBoxLayout(r);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(12);
        // This first circle mark is replaced by the update lambda when the catalog's chosen state
        // needs a different symbol.
        auto* mark = new kit::SymbolView(QStringLiteral("circle"), 19);
        line->addWidget(mark);
        auto* name = text(QString::fromStdString(catalog.name), kit::uiFont(14, QFont::Medium));
        name->setElideMode(Qt::ElideRight);
        line->addWidget(name, 1);
        auto* count = text(QString(), kit::uiFont(12), kit::mutedColor);
        count->setObjectName("rowCount");
        line->addWidget(count);
        auto* fade = new QGraphicsOpacityEffect(r);
        r->setGraphicsEffect(fade);
        // The mark is redrawn with the choice; the symbol itself changes by a new view.
        auto markHolder = std::make_shared<QPointer<kit::SymbolView>>(mark);
        proUpdaters_.push_back([this, catalog, line, markHolder, count, fade, r] {
            const bool chosen = model_->chosen().count(catalog.id) > 0;
            const QString symbol = chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
            // The mark's symbol is kept in a "symbol" property to compare against. The first
            // placeholder has none, so it is always replaced on the first run.
            if (!*markHolder || (*markHolder)->property("symbol").toString() != symbol) {
                delete markHolder->data();
                auto* view = new kit::SymbolView(symbol, 19);
                view->setProperty("symbol", symbol);
                view->setInk(chosen ? kit::accentColor() : kit::mutedColor);
                // The new mark goes in at index 0, the slot the old one left, keeping it before
                // the name.
                line->insertWidget(0, view);
                *markHolder = view;
            }
            const std::int64_t n = model_->trainableCount(catalog);
            count->setText(kit::localizedCount("%lld fotografii", (long long)n));
            // Catalogs with nothing to train are faded to 45% opacity but stay clickable, so they
            // can still be unticked.
            fade->setOpacity(n < 1 ? 0.45 : 1.0);
            r->setProperty("chosen", chosen);
        });
        list->addWidget(r);
    }
    list->addStretch(1);
    auto* scroll = clearScrollArea(rows);
    scroll->setObjectName("catalogList");
    // Fixed height from the model: 56 for one row, plus 52 per extra row, capped at 320.
    scroll->setFixedHeight(model_->catalogListHeight());
    col->addWidget(scroll);
    return block;
}

void NewProfileSheet::keyPressEvent(QKeyEvent* event) {
    // Escape closes through dismiss, the same path as the close button.
    if (event->key() == Qt::Key_Escape) {
        model_->dismiss();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The step's default action; a disabled button takes no shortcut either.
        if (model_->mode() == Mode::instant && model_->canCreateInstant()) model_->createInstantProfile();
        // The pro step without catalogs continues to the import; with catalogs (next line) it
        // creates. The two are exclusive.
        if (model_->mode() == Mode::pro && !model_->hasCatalogs() && model_->canContinue()) model_->continueToLibrary();
        if (model_->mode() == Mode::pro && model_->hasCatalogs() && model_->canCreatePro()) model_->createProfile();
        return;
    }
    // All other keys go to GlassSheet's own handling.
    kit::GlassSheet::keyPressEvent(event);
}

}  // namespace orvane::profiles
