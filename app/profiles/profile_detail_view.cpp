/*
 * Builds the profile screen: a header with the profile's actions, a scrolling left column (build
 * progress, the name and information card, the catalogs card with the build button) and a
 * fixed-width right column holding the tuning editor. The page owns a ProfileDetailModel and
 * forwards each user action to it. The model's changed signal runs refresh(), which updates the
 * header and buttons and rebuilds the information rows and the catalog list from scratch; old
 * widgets leave through deleteLater. Resizing chooses again between full and compact actions and
 * between side-by-side and stacked information. The router's leave check sends every departure
 * through the model's mayLeave, passing the editor's working tuning.
 */
#include "app/profiles/profile_detail_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QPointer>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/cards.h"
#include "app/kit/catalog_sort.h"
#include "app/kit/fonts.h"
#include "app/kit/help_dot.h"
#include "app/kit/icons.h"
#include "app/kit/kit_settings.h"
#include "app/kit/localization.h"
#include "app/kit/page_header.h"
#include "app/kit/symbol_button.h"
#include "app/kit/text.h"
#include "app/kit/tooltips.h"
#include "app/model/app_model.h"
#include "app/model/router.h"
#include "app/model/worker_policy.h"
#include "app/profiles/profile_detail_parts.h"
#include "app/profiles/profile_evaluation_view.h"
#include "app/profiles/profile_tuning_view.h"

namespace orvane::profiles {

namespace {

// The defaults key the priority toggle stores its state under.
constexpr const char* prioritizeKey = "prioritizeEditing";

// The information block: rows of an icon tile, a title and a value on the translucent card fill.
class InfoBlock final : public QWidget {
public:
    InfoBlock() { setObjectName("infoBlock"); }

protected:
    // Paints only the rounded fill; the rows are child layouts that refreshInfo adds.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kit::softFillColor.resolve(kit::Appearance::instance().isDark()));
        p.drawRoundedRect(QRectF(rect()), 20, 20);
    }
};

// The row's symbol in the accent colour on a 28 × 28 tile of the accent at 12 %.
class InfoTile final : public QWidget {
public:
    explicit InfoTile(const QString& symbol) : symbol_(symbol) { setFixedSize(28, 28); }

protected:
    // The icon sits in a 13 px square centred in the 28 px tile: (28 − 13) / 2 = 7.5 on each side.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = kit::accentColor().resolve(kit::Appearance::instance().isDark());
        p.setPen(Qt::NoPen);
        p.setBrush(kit::withAlpha(accent, 0.12));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        kit::icons::paint(p, symbol_, QRectF(7.5, 7.5, 13, 13), accent);
    }

private:
    QString symbol_;
};

// The name field's style sheet: a pill (19 px radius) filled with the label colour at 6 %, or 10 %
// when focused, with an accent ring at 70 % only while focused. The colours are fixed into the
// sheet, so it must be rebuilt on focus and appearance changes.
QString nameFieldStyle(bool focused) {
    const bool dark = kit::Appearance::instance().isDark();
    QColor fill = kit::primaryLabelColor.resolve(dark);
    fill.setAlphaF(focused ? 0.10f : 0.06f);
    QColor ring = kit::accentColor().resolve(dark);
    ring.setAlphaF(0.7f);
    return QStringLiteral("QLineEdit{background:%1;color:%3;border-radius:19px;padding:9px 14px;border:%2;}")
        .arg(fill.name(QColor::HexArgb),
             focused ? QStringLiteral("1.5px solid %1").arg(ring.name(QColor::HexArgb)) : QStringLiteral("none"),
             kit::primaryLabelColor.resolve(dark).name());
}

}  // namespace

ProfileDetailPage::ProfileDetailPage(model::AppModel& app, model::Router& router, const Profile& profile,
                                     ProfileDetailServices services, QWidget* parent)
    : QWidget(parent) {
    setObjectName("profilePage");
    setProperty("pageTitle", QString::fromStdString(profile.name));
    // The model is a child of the page, so it lives as long as the page; the connections and
    // lambdas below hold it by pointer.
    model_ = new ProfileDetailModel(app, router, profile, std::move(services), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* actions = new QWidget;
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    // Both action rows are built up front and one is hidden. chooseActionsRow swaps them by width,
    // so refresh() must keep the buttons in both rows in step.
    fullActions_ = actionsRow(false);
    compactActions_ = actionsRow(true);
    actionsLayout->addWidget(fullActions_);
    actionsLayout->addWidget(compactActions_);
    compactActions_->hide();
    header_ = new kit::PageHeader(
        QString::fromStdString(profile.name), kit::localizedMessage(QString::fromStdString(profile.presetName)),
        kit::BackLink{kit::localized("Profiluri AI"), [r = &router] { r->setRoute(model::Route::profiles()); }},
        nullptr, {actions});
    // Both header labels show the profile's own text; the subtitle has already passed through
    // localizedMessage, so neither is translated again.
    header_->titleLabel()->setLocalized(false);
    if (header_->subtitleLabel()) header_->subtitleLabel()->setLocalized(false);
    outer->addWidget(header_);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    outer->addLayout(row, 1);

    left_ = new QScrollArea;
    left_->setObjectName("leftColumn");
    left_->setWidgetResizable(true);
    left_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    left_->setFrameShape(QFrame::NoFrame);
    left_->viewport()->setAutoFillBackground(false);
    auto* leftContent = new QWidget;
    // Named before the style sheet below is set: a name given later does not match its rule.
    leftContent->setObjectName("columnContent");
    leftContent->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(leftContent);
    centring->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget;
    column->setMaximumWidth(760);
    leftColumn_ = new QVBoxLayout(column);
    leftColumn_->setContentsMargins(0, 0, 0, 0);
    leftColumn_->setSpacing(16);
    centring->addWidget(column, 1);
    left_->setWidget(leftContent);
    kit::followContentSize(left_);  // its cards change height as the facts and evaluation stack
    row->addWidget(left_, 1);
    // A click anywhere in the column ends the name's editing.
    left_->viewport()->installEventFilter(this);
    leftContent->installEventFilter(this);

    // The progress card comes first so it sits above the profile card during a build;
    // updateProgress hides it at other times.
    progress_ = new BuildProgressCard(*model_);
    leftColumn_->addWidget(progress_);
    leftColumn_->addWidget(profileCard());

    auto* catalogs = new kit::Card(kit::localized("Cataloage de antrenare"), QStringLiteral("books.vertical"));
    catalogs->setObjectName("catalogsCard");
    catalogsCard_ = catalogs;
    // This first body pair only holds the card's place. The refresh() call at the end of the
    // constructor replaces it, as every refreshCatalogs does.
    catalogsContent_ = new QWidget;
    catalogsBody_ = new QVBoxLayout(catalogsContent_);
    catalogsBody_->setContentsMargins(0, 0, 0, 0);
    catalogsBody_->setSpacing(8);
    catalogs->addContent(catalogsContent_);
    leftColumn_->addWidget(catalogs);
    leftColumn_->addStretch(1);

    // The columns scroll over the window's backdrop.
    const QString clear = QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget#columnContent { background: transparent; }");
    left_->setStyleSheet(clear);
    auto* right = new QScrollArea;
    right->setObjectName("rightColumn");
    // The right column keeps a fixed 380 px, and the left column takes the rest with stretch 1.
    right->setFixedWidth(380);
    right->setWidgetResizable(true);
    right->setFrameShape(QFrame::NoFrame);
    right->viewport()->setAutoFillBackground(false);
    auto* rightContent = new QWidget;
    rightContent->setObjectName("columnContent");
    right->setStyleSheet(clear);
    auto* rightColumn = new QVBoxLayout(rightContent);
    // No left margin here, because the left column's 24 px right margin already separates the two
    // columns.
    rightColumn->setContentsMargins(0, 24, 24, 24);
    rightColumn_ = rightColumn;
    // The bar lies in the column's right margin while it shows, as an overlay bar would: the card keeps
    // its width and never scrolls sideways.
    right->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightBar_ = right->verticalScrollBar();
    // eventFilter narrows the right margin while this bar is shown.
    rightBar_->installEventFilter(this);
    auto* tuningCard = new kit::Card(kit::localized("Ajustare profil"), QStringLiteral("slider.horizontal.3"));
    tuningCard->setObjectName("tuningCard");
    tuningCard->addContent(wrappingLabel(kit::localized("Corecții permanente ale profilului, adăugate automat la toate "
                                                        "proiectele care îl folosesc. Rafinează aici stilul înainte de "
                                                        "editare; poți reveni oricând."),
                                         kit::mutedColor, false));
    // The editor starts from the stored tuning, or the zero one when there is none. Each save it
    // asks for goes through the model, which publishes failures to the application's error.
    editor_ = new ProfileTuningEditor(profile.preset(), profile.tuning.value_or(ProfileTuning()),
                                      [m = model_](const ProfileTuning& t) { m->saveTuning(t); });
    tuningCard->addContent(editor_);
    rightColumn->addWidget(tuningCard);
    rightColumn->addStretch(1);
    right->setWidget(rightContent);
    kit::followContentSize(right);  // a tool group opened in the editor
    row->addWidget(right);

    connect(model_, &ProfileDetailModel::changed, this, &ProfileDetailPage::refresh);
    connect(model_, &ProfileDetailModel::buildProgressed, this, &ProfileDetailPage::updateProgress);
    // The text is set only when it differs, since setText on a line edit moves the cursor and
    // would be needless otherwise.
    connect(model_, &ProfileDetailModel::nameReset, this, [this] {
        const QString shown = QString::fromStdString(model_->profile().name);
        if (name_->text() != shown) name_->setText(shown);
    });
    connect(&kit::KitSettings::instance(), &kit::KitSettings::changed, this, [this](const QString& key) {
        // Only the catalog list depends on the sort, so only it is rebuilt.
        if (key == QLatin1String(DefaultsKeys::catalogSort)) refreshCatalogs();
    });
    connect(&kit::Appearance::instance(), &kit::Appearance::changed, this, [this] {
        // The sheet holds resolved colours, so it is rebuilt with the field's current focus state.
        // The catalog rows' palettes are also fixed colours and are rebuilt too.
        name_->setStyleSheet(nameFieldStyle(name_->hasFocus()));
        refreshCatalogs();
    });
    // Every road away from the screen (the rail, the back link, another profile, a route the window
    // takes) asks first while the tuning is unsaved.
    router.setLeaveCheck(this, [self = QPointer<ProfileDetailPage>(this)](const model::Route&) {
        // The QPointer covers a check that runs after the page is gone. leaving_ lets a later
        // check for the same departure pass without asking again.
        if (!self || self->leaving_) return true;
        const ProfileTuningModel& tuning = self->editor_->model();
        // mayLeave can run a dialog, so self is tested again afterwards in case the page went away
        // meanwhile.
        if (!self->model_->mayLeave(tuning.working(), tuning.isUnsaved())) return false;
        if (self) self->leaving_ = true;  // asked once: the route is about to change
        return true;
    });
    // Fills every dependent part once, with the model's initial state.
    refresh();
}

// Builds one row of the five header actions in a fixed order that refresh and actionButton index
// into: 0 default, 1 rename, 2 export, 3 duplicate, 4 delete. The compact row uses symbol buttons
// throughout. The full row uses labelled outline buttons, except for delete, which has no label
// and is a symbol button in both rows.
QWidget* ProfileDetailPage::actionsRow(bool compact) {
    auto* w = new QWidget;
    w->setObjectName(compact ? "compactActions" : "fullActions");
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto& buttons = compact ? compactButtons_ : fullButtons_;
    struct Spec {
        const char* symbol;
        const char* label;
    };
    // QT_TRID_NOOP only marks the texts for extraction; kit::localized translates them when a
    // button is made.
    const Spec specs[] = {{"star", QT_TRID_NOOP("Setează ca implicit")},
                          {"pencil", QT_TRID_NOOP("Redenumește")},
                          {"square.and.arrow.up", QT_TRID_NOOP("Exportă")},
                          {"plus.square.on.square", QT_TRID_NOOP("Duplică")},
                          {"trash", nullptr}};
    for (const Spec& s : specs) {
        QAbstractButton* b = nullptr;
        if (compact || !s.label) {
            auto* symbol = new kit::SymbolButton(QString::fromUtf8(s.symbol), 15);
            symbol->setInk(kit::primaryLabelColor);
            b = symbol;
        } else {
            b = new kit::KitButton(kit::localized(s.label), kit::ButtonLook::outline);
        }
        row->addWidget(b);
        buttons.push_back(b);
    }
    // Delete's tip is not set here; refresh sets it, with a text that depends on whether training
    // runs.
    kit::quickTip(buttons[0], kit::localized("Folosește acest profil implicit la editare"));
    kit::quickTip(buttons[1], kit::localized("Redenumește"));
    kit::quickTip(buttons[2], kit::localized("Exportă"));
    kit::quickTip(buttons[3], kit::localized("Duplică"));
    connect(buttons[0], &QAbstractButton::clicked, model_, &ProfileDetailModel::makeDefault);
    connect(buttons[1], &QAbstractButton::clicked, model_, &ProfileDetailModel::rename);
    connect(buttons[2], &QAbstractButton::clicked, model_, &ProfileDetailModel::exportPackage);
    connect(buttons[3], &QAbstractButton::clicked, model_, &ProfileDetailModel::duplicate);
    connect(buttons[4], &QAbstractButton::clicked, model_, &ProfileDetailModel::confirmDelete);
    // A fixed policy keeps the row at its size hint's width, the figure chooseActionsRow compares
    // with the page width.
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return w;
}

QAbstractButton* ProfileDetailPage::actionButton(Action action, bool compact) const {
    // at() throws for an index past the five buttons a row holds.
    return (compact ? compactButtons_ : fullButtons_).at(std::size_t(action));
}

// Uses isHidden rather than isVisible, so the answer holds even while the page itself is not on
// screen.
bool ProfileDetailPage::showsCompactActions() const { return !compactActions_->isHidden(); }

QWidget* ProfileDetailPage::profileCard() {
    auto* card = new kit::Card(kit::localized("Profil"), QStringLiteral("slider.horizontal.3"));
    card->setObjectName("profileCard");
    auto* nameRow = new QWidget;
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(8);
    // textEdited fires only for the user's typing, not for setText, so showing a reverted or
    // refreshed name never calls setName. Return and the Save button both commit, and refresh
    // shows the button only while nameChanged holds.
    name_ = new QLineEdit(QString::fromStdString(model_->profile().name));
    name_->setObjectName("nameField");
    name_->setPlaceholderText(kit::localized("Nume"));
    name_->setFont(kit::uiFont(15, QFont::Medium));
    name_->setFrame(false);
    name_->setMinimumWidth(240);
    name_->setMaximumWidth(300);
    name_->setStyleSheet(nameFieldStyle(false));
    // Escape and focus changes on the field are handled in eventFilter.
    name_->installEventFilter(this);
    nameLayout->addWidget(name_, 1);
    saveName_ = new kit::KitButton(kit::localized("Salvează"), kit::ButtonLook::accent);
    saveName_->setObjectName("saveName");
    saveName_->setProperty("controlSize", "small");
    nameLayout->addWidget(saveName_);
    nameLayout->addStretch(1);
    card->addContent(nameRow);
    connect(name_, &QLineEdit::textEdited, model_, &ProfileDetailModel::setName);
    connect(name_, &QLineEdit::returnPressed, model_, &ProfileDetailModel::commitName);
    connect(saveName_, &QAbstractButton::clicked, model_, &ProfileDetailModel::commitName);

    auto* infoHolder = new QWidget;
    // Holds the information block and, when there is one, the evaluation card. refreshInfo fills
    // it and chooseInfoDirection sets its direction.
    infoRow_ = new QHBoxLayout(infoHolder);
    infoRow_->setContentsMargins(0, 0, 0, 0);
    infoRow_->setSpacing(12);
    infoRow_->setAlignment(Qt::AlignTop);
    card->addContent(infoHolder);
    return card;
}

bool ProfileDetailPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rightBar_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // With a bar hint of, for example, 15 px, the margin becomes 24 − 15 = 9. Bar plus margin
        // still span 24 px, so the card keeps its width. A hint wider than 24 gives 0.
        const int margin = event->type() == QEvent::Show ? std::max(0, 24 - rightBar_->sizeHint().width()) : 24;
        rightColumn_->setContentsMargins(0, 24, margin, 24);
        // Returns false so the bar still handles its own show and hide.
        return false;
    }
    if (watched == name_) {
        // Escape puts back the saved name and drops focus. The event is consumed so the line edit
        // does not act on it too.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            model_->revertName();
            name_->clearFocus();
            return true;
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            name_->setStyleSheet(nameFieldStyle(event->type() == QEvent::FocusIn));
            // Leaving the field saves a changed name, just as Return does. After Escape,
            // revertName has already run, so nameChanged is false and nothing is saved.
            if (event->type() == QEvent::FocusOut && model_->nameChanged()) model_->commitName();
        }
    } else if (event->type() == QEvent::MouseButtonPress && name_ && name_->hasFocus()) {
        name_->clearFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void ProfileDetailPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseActionsRow();
    chooseInfoDirection();
}

void ProfileDetailPage::chooseInfoDirection() {
    // Returns while the layout or column it measures does not exist yet.
    if (!left_ || !infoRow_) return;
    // The facts and the evaluation side by side while the left column has room for both (its scroll bar
    // counted in, so the choice does not swing as the bar comes and goes), one above the other otherwise.
    constexpr int evaluationMinWidth = 220;
    // For example, a 600 px left column with a 15 px bar leaves 600 − 15 − 48 − 32 = 505 px. That
    // room is compared with the block's minimum width plus spacing plus max(220, the evaluation's
    // minimum width).
    constexpr int columnMargins = 2 * 24, cardPadding = 2 * 16;
    int needed = 0;
    if (info_) needed += info_->minimumSizeHint().width();
    if (evaluation_) needed += infoRow_->spacing() + std::max(evaluationMinWidth, evaluation_->minimumSizeHint().width());
    const int room = left_->width() - left_->verticalScrollBar()->sizeHint().width() - columnMargins - cardPadding;
    const auto direction = room >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is set only on change, so a resize that keeps the choice does not lay the row
    // out again.
    if (direction != infoRow_->direction()) infoRow_->setDirection(direction);
}

void ProfileDetailPage::chooseActionsRow() {
    // Room for the back button, a title of a useful width and the margins besides the full row.
    constexpr int titleRoom = 360;
    // For example, a full row 500 px wide needs a page of at least 860 px; a narrower page shows
    // the symbol-only row.
    const bool fits = width() >= fullActions_->sizeHint().width() + titleRoom;
    fullActions_->setVisible(fits);
    compactActions_->setVisible(!fits);
}

void ProfileDetailPage::refresh() {
    const Profile& p = model_->profile();
    header_->setTitle(QString::fromStdString(p.name));
    header_->setSubtitle(kit::localizedMessage(QString::fromStdString(p.presetName)));
    setProperty("pageTitle", QString::fromStdString(p.name));

    const bool training = model_->isTraining();
    const bool isDefault = model_->isDefault();
    // Both rows are updated the same way, so switching between them never shows a stale state.
    for (bool compact : {false, true}) {
        auto& b = compact ? compactButtons_ : fullButtons_;
        // Setting as default needs a built profile that is not already the default.
        b[0]->setEnabled(model_->isBuilt() && !isDefault);
        // Only the full row's labelled button is a KitButton; the compact row's symbol button
        // shows the state through its symbol property alone.
        if (auto* kb = qobject_cast<kit::KitButton*>(b[0]))
            kb->setText(isDefault ? kit::localized("Implicit") : kit::localized("Setează ca implicit"));
        b[0]->setProperty("symbol", isDefault ? "star.fill" : "star");
        // Export needs a built profile and no training in progress; delete only needs no training
        // in progress.
        b[2]->setEnabled(!training && model_->isBuilt());
        b[4]->setEnabled(!training);
        kit::quickTip(b[4], training ? kit::localized("Se poate șterge după ce se termină antrenarea.")
                                     : kit::localized("Șterge"));
    }
    // Runs again because the default button's text, and so the full row's width, may have just
    // changed.
    chooseActionsRow();

    // While the field has focus it keeps what the user is typing; otherwise it shows the copy's
    // name.
    if (!name_->hasFocus() && name_->text() != QString::fromStdString(p.name))
        name_->setText(QString::fromStdString(p.name));
    saveName_->setVisible(model_->nameChanged());

    refreshInfo();
    refreshCatalogs();
    updateProgress();
}

// Rebuilds the information block from infoRows(). A divider starting 52 px in separates the rows.
// The first row is treated as the preset's: its value is in semibold and it gets a Change button.
// Other rows are semibold only when they are warnings.
void ProfileDetailPage::refreshInfo() {
    while (QLayoutItem* item = infoRow_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden now so it leaves the screen at once, and deleted later because the click that
            // led here (such as Change) may still be in progress.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const Profile& p = model_->profile();
    auto* block = new InfoBlock;
    info_ = block;
    auto* rows = new QVBoxLayout(block);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    const auto infoRows = model_->infoRows();
    for (std::size_t i = 0; i < infoRows.size(); ++i) {
        const auto& r = infoRows[i];
        if (i > 0) {
            auto* line = new QHBoxLayout;
            line->setContentsMargins(52, 0, 0, 0);
            line->addWidget(divider());
            rows->addLayout(line);
        }
        auto* row = new QHBoxLayout;
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        row->addWidget(new InfoTile(r.symbol));
        row->addWidget(textLabel(r.title, 14, QFont::Normal, kit::mutedColor, false));
        row->addStretch(1);
        row->addSpacing(8);
        const bool preset = i == 0;
        auto* value = textLabel(r.value, 14, preset || r.warning ? QFont::DemiBold : QFont::Normal,
                                r.warning ? kit::warnColor : kit::primaryLabelColor, false);
        value->setObjectName(preset ? "presetName" : "infoValue");
        row->addWidget(value);
        if (preset) {
            auto* change = new QPushButton(kit::localized("Schimbă"));
            change->setObjectName("changePreset");
            change->setFlat(true);
            change->setFont(kit::uiFont(13));
            change->setCursor(Qt::PointingHandCursor);
            const QColor accent = kit::accentColor().resolve(kit::Appearance::instance().isDark());
            change->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;padding:0 2px;}"
                                                 "QPushButton:disabled{color:%2;}")
                                      .arg(accent.name(), kit::withAlpha(accent, 0.4).name(QColor::HexArgb)));
            // The preset cannot be changed while training runs.
            change->setEnabled(!model_->isTraining());
            connect(change, &QAbstractButton::clicked, model_, &ProfileDetailModel::choosePreset);
            changePreset_ = change;
            row->addWidget(change);
        }
        rows->addLayout(row);
    }
    infoRow_->addWidget(block, 3);
    // Cleared before the check, so chooseInfoDirection never measures a card already queued for
    // deletion.
    evaluation_ = nullptr;
    if (showsEvaluation(p)) {
        evaluation_ = new EvaluationCard(*p.evaluation, p.predictedExtras.value_or(std::vector<std::string>{}));
        infoRow_->addWidget(evaluation_, 2);
    }
    chooseInfoDirection();
}

// Rebuilds the catalogs card whole from the model: an import prompt when the library is empty, a
// sort picker from two catalogs up, one checkbox row per visible catalog, an import button, the
// priority toggle and the build button with its caption.
void ProfileDetailPage::refreshCatalogs() {
    if (catalogsContent_) {
        // Rebuilt whole: the old rows go once the event that changed them is over.
        auto* old = catalogsContent_;
        old->hide();
        old->deleteLater();
    }
    catalogsContent_ = new QWidget;
    catalogsBody_ = new QVBoxLayout(catalogsContent_);
    // Room under the last wrapped caption, whose height follows the card's width.
    catalogsBody_->setContentsMargins(0, 0, 0, 8);
    catalogsBody_->setSpacing(4);
    static_cast<kit::Card*>(catalogsCard_)->addContent(catalogsContent_);

    auto& app = model_->app();
    const bool training = model_->isTraining();
    const bool runs = model_->buildRuns();
    // The columns' style sheet stops the palette here: the text takes the appearance's label colour.
    const QColor labelColour = kit::primaryLabelColor.resolve(kit::Appearance::instance().isDark());
    auto paintLabel = [&labelColour](QWidget* w) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::WindowText, labelColour);
        palette.setColor(QPalette::ButtonText, labelColour);
        w->setPalette(palette);
    };
    // An empty library gets a large import button and a caption in place of rows.
    if (app.catalogs().empty()) {
        auto* import = new kit::KitButton(kit::localized("Importă cataloage"), kit::ButtonLook::accent);
        import->setObjectName("importCatalogs");
        import->setSymbol(QStringLiteral("square.and.arrow.down"));
        import->setProperty("controlSize", "large");
        connect(import, &QAbstractButton::clicked, model_, &ProfileDetailModel::openCatalogImport);
        catalogsBody_->addWidget(import, 0, Qt::AlignLeft);
        catalogsBody_->addWidget(
            wrappingLabel(kit::localized("Cataloagele Lightroom din care învață aplicația."), kit::mutedColor, false));
    }
    if (app.catalogs().size() >= 2) {
        auto* sortRow = new QHBoxLayout;
        sortRow->addStretch(1);
        auto* picker = new kit::CatalogSortPicker;
        picker->setObjectName("catalogSort");
        picker->setMinimumHeight(picker->label()->sizeHint().height() + 4);
        sortRow->addWidget(picker);
        catalogsBody_->addLayout(sortRow);
    }
    // Each row's checkbox is checked from the model's selection. Its toggled connection is made
    // after setChecked, so only the user's clicks reach setCatalogSelected.
    for (const TrainingCatalog& c : model_->visibleCatalogs()) {
        auto* rowWidget = new QWidget;
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 2, 0, 2);
        auto* box = new QCheckBox(QString::fromStdString(c.name));
        box->setObjectName("catalogRow");
        box->setProperty("catalogID", QString::fromStdString(c.id.text()));
        box->setFont(kit::uiFont(13));
        paintLabel(box);
        box->setChecked(model_->selected().count(c.id) > 0);
        box->setEnabled(!training);
        row->addWidget(box);
        row->addStretch(1);
        // The count is what the catalog can train this particular profile with.
        auto* count = textLabel(kit::localizedCount("%lld fotografii", (long long)c.trainable(&model_->profile())), 12,
                                QFont::Normal, kit::mutedColor, false);
        row->addWidget(count);
        const Uuid id = c.id;
        // The id is captured by value because c belongs to the temporary list returned by
        // visibleCatalogs.
        connect(box, &QCheckBox::toggled, model_, [this, id](bool on) { model_->setCatalogSelected(id, on); });
        catalogsBody_->addWidget(new kit::HoverFill(8, rowWidget));
    }
    if (!app.catalogs().empty()) {
        auto* more = new kit::KitButton(kit::localized("Importă alt catalog"), kit::ButtonLook::outline);
        more->setObjectName("importMore");
        more->setSymbol(QStringLiteral("square.and.arrow.down"));
        more->setProperty("controlSize", "small");
        more->setEnabled(!training);
        connect(more, &QAbstractButton::clicked, model_, &ProfileDetailModel::openCatalogImport);
        catalogsBody_->addWidget(more, 0, Qt::AlignLeft);
    }
    catalogsBody_->addWidget(divider());

    auto* priority = new QHBoxLayout;
    priority->setSpacing(6);
    auto* bolt = new kit::SymbolView(QStringLiteral("bolt.horizontal.fill"), 12, 14);
    bolt->setInk(kit::accentColor());
    priority->addWidget(bolt);
    auto* toggle = new QCheckBox(kit::localized("Prioritizează antrenarea"));
    toggle->setObjectName("prioritize");
    toggle->setFont(kit::uiFont(13));
    paintLabel(toggle);
    toggle->setChecked(model::prioritizeEditing(app.defaults()));
    // The priority cannot be changed while a build runs; the toggle writes straight to the
    // defaults.
    toggle->setEnabled(!runs);
    connect(toggle, &QCheckBox::toggled, this, [&app](bool on) { app.defaults().set(prioritizeKey, Json(on)); });
    priority->addWidget(toggle);
    priority->addWidget(
        new kit::HelpDot(kit::localized("Folosește toate nucleele și aproape toată memoria calculatorului, cu "
                                        "prioritate mare: antrenarea se termină mai repede (mai ales prima dată, pe "
                                        "cataloage noi), dar celelalte programe pot merge mai greu cât durează."),
                         14));
    priority->addStretch(1);
    catalogsBody_->addLayout(priority);

    build_ = new kit::KitButton(model_->buildButtonText(), kit::ButtonLook::accent);
    build_->setObjectName("build");
    build_->setProperty("controlSize", "large");
    // Disabled while a build runs or when the selection is empty, as canBuild says.
    build_->setEnabled(model_->canBuild());
    connect(build_, &QAbstractButton::clicked, model_, &ProfileDetailModel::startBuild);
    catalogsBody_->addWidget(build_, 0, Qt::AlignLeft);
    catalogsBody_->addWidget(
        wrappingLabel(kit::localized("Build calculează trăsăturile (o singură dată per fotografie), "
                                     "validează modelul pe evenimente și îl antrenează pe toate "
                                     "datele."),
                      kit::mutedColor, false));
}

void ProfileDetailPage::updateProgress() {
    const bool training = model_->isTraining();
    // Hiding the card that holds the focus would hand it on to the next field: the page takes it.
    if (!training && progress_->isVisible()) {
        const QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == progress_ || progress_->isAncestorOf(focused))) setFocus(Qt::OtherFocusReason);
    }
    progress_->setVisible(training);
    // The card is refreshed only while it is shown; a hidden card keeps its last contents until
    // training shows it again.
    if (training) progress_->refresh();
}

}  // namespace orvane::profiles
