/*
 * Builds and drives a three-page sheet for starting a quick edit: pick a Lightroom catalog, then
 * pick its folders, name the project and choose the editing settings, and optionally fine-tune
 * extra options. QuickEditModel holds all of the state. Widgets forward user actions to it, and
 * its changed signal triggers refresh, which picks the page and then rebuilds or updates the
 * catalog list, the folder section and the editing controls. The page indices in the stacked
 * widget follow the order of QuickEditModel::Page, and the model must exist before any page is
 * built because every page connects to it. The options binding and the kit settings feed narrower
 * refreshes for the sort order and the editing controls.
 */
#include "app/projects/quick_edit_sheet.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/cards.h"
#include "app/kit/catalog_sort.h"
#include "app/kit/centered_alert.h"
#include "app/kit/dialogs.h"
#include "app/kit/fonts.h"
#include "app/kit/form.h"
#include "app/kit/glass.h"
#include "app/kit/help_dot.h"
#include "app/kit/kit_settings.h"
#include "app/kit/localization.h"
#include "app/kit/page_header.h"
#include "app/kit/palette.h"
#include "app/kit/pill_picker.h"
#include "app/kit/shapes.h"
#include "app/kit/sheet_host.h"
#include "app/kit/symbol_button.h"
#include "app/kit/text.h"
#include "app/kit/tooltips.h"
#include "app/model/app_model.h"
#include "app/options/extra_options_panel.h"
#include "app/profiles/profile_detail_parts.h"
#include "app/projects/priority_toggle.h"

namespace orvane::projects {

namespace fs = std::filesystem;

namespace {

using profiles::textLabel;

// Builds a one-line label that elides instead of growing. The minimum width of 40 lets the layout
// shrink it enough for elision to take effect.
kit::KitLabel* line(const QString& text, double points, int weight, kit::AdaptiveColor color,
                    Qt::TextElideMode elide = Qt::ElideRight) {
    auto* l = textLabel(text, points, weight, color, false);
    l->setElideMode(elide);
    l->setMinimumWidth(40);
    return l;
}

// A range of 0 to 0 puts QProgressBar into its busy, indeterminate mode, so this is a small
// animated bar with no value or text.
QWidget* spinner() {
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(36, 6);
    return bar;
}

// A symbol before a wrapping text, both in one colour.
QWidget* note(const QString& symbol, const QString& text, kit::AdaptiveColor color, kit::KitLabel** label = nullptr) {
    // When label is given, it receives the wrapping text label, so callers such as the
    // edited-photos note can rewrite the text later without rebuilding the row.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(6);
    auto* icon = new kit::SymbolView(symbol, 13, 16);
    icon->setInk(color);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* words = profiles::wrappingLabel(text, color, false, 12);
    row->addWidget(words, 1);
    if (label) *label = words;
    return box;
}

// A button whose whole face is its layout's content, drawn over an optional glass card.
class ContentButton : public QAbstractButton {
public:
    // The expanding, fixed size policy makes rows fill the list's width while keeping the height
    // their layout asks for.
    explicit ContentButton(bool glass, QWidget* parent = nullptr) : QAbstractButton(parent), glass_(glass) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The height comes entirely from the child layout that callers attach. Without a layout the
    // hint is an invalid size.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // Only the glass background is painted here. The child widgets of the layout draw the rest,
    // and a non-glass button paints nothing of its own.
    void paintEvent(QPaintEvent*) override {
        if (!glass_) return;
        QPainter p(this);
        kit::paintGlass(p, this, kit::KitShape::rounded(16), kit::GlassTreatment::airy);
    }

private:
    bool glass_;
};

}  // namespace

// Everything in the sheet is wired to model_, so model_ is created before the pages are built.
// levelsModel_ is constructed from binding_, so binding_ must be declared before it for the member
// initialisers to run in that order.
QuickEditSheet::QuickEditSheet(model::AppModel& app, model::Router& router, QuickEditServices services,
                               std::unique_ptr<platform::VolumeWatcher> volumes, QWidget* parent)
    : kit::GlassSheet(false, parent),
      app_(app),
      binding_(app.sharedDefaults()),
      levelsModel_(binding_, false),
      volumes_(std::move(volumes)) {
    setProperty("sheetTitle", kit::localized("Editare rapidă"));
    setPreferredSize({sheetWidth, sheetHeight});  // lower in a lower window: its content scrolls
    model_ = new QuickEditModel(app, router, std::move(services), this);
    // When the caller supplies no volume watcher, a mount-table watcher is used, so volumes_ is
    // never null when its mounted signal is connected.
    if (!volumes_) volumes_ = std::make_unique<platform::MountTableWatcher>();
    connect(volumes_.get(), &platform::VolumeWatcher::mounted, model_, &QuickEditModel::volumeMounted);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->setContentsMargins(0, 0, 36, 0);
    back_ = new kit::GlassCircleButton(QStringLiteral("chevron.left"), 32, 13);
    back_->setObjectName("back");
    header->addWidget(back_, 0, Qt::AlignVCenter);
    header->addWidget(new kit::IconTile(QStringLiteral("bolt.fill"), 44, true), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* title = new kit::KitLabel(kit::localized("Proiect nou"), kit::trackedFont(22, QFont::Bold, -0.4));
    title->setLocalized(true);
    titles->addWidget(title);
    subtitle_ = textLabel(QString(), 13, QFont::Normal, kit::mutedColor);
    subtitle_->setObjectName("subtitle");
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    outer->addLayout(header);

    auto* tabs = new kit::ProjectSourceTabs(kit::ProjectSourceTabs::Source::catalog);
    tabs->setObjectName("sourceTabs");
    // Only the folder tab reacts, by switching the model to a new project. Picking the catalog tab
    // again is ignored because this sheet already shows catalogs.
    connect(tabs, &kit::ProjectSourceTabs::picked, model_, [this](kit::ProjectSourceTabs::Source source) {
        if (source == kit::ProjectSourceTabs::Source::folder) model_->switchToNewProject();
    });
    tabs_ = tabs;
    outer->addWidget(tabs_);

    pages_ = new QStackedWidget;
    // The insertion order gives catalogs index 0, folders 1 and options 2. refresh passes
    // int(page) straight to setCurrentIndex, so this order must match QuickEditModel::Page.
    pages_->addWidget(buildCatalogPage());
    pages_->addWidget(buildFoldersPage());
    pages_->addWidget(buildOptionsPage());
    outer->addWidget(pages_, 1);

    // The close button is an overlay on the sheet itself, not part of the header layout.
    close_ = kit::SheetCloseButton::overlay(this);
    connect(close_, &kit::SheetCloseButton::clicked, model_, &QuickEditModel::dismiss);
    connect(back_, &QAbstractButton::clicked, model_, &QuickEditModel::goBack);
    connect(model_, &QuickEditModel::changed, this, &QuickEditSheet::refresh);
    // Model refusals are shown as a modal alert with a single OK choice. Nothing is returned to
    // the model.
    connect(model_, &QuickEditModel::refused, this, [this](const QString& title, const QString& message) {
        kit::CenteredAlert alert(title, message, this);
        alert.addChoice(kit::localized("OK"));
        kit::dialogs().run(alert);
    });
    connect(&binding_, &options::OptionsBinding::changed, this, &QuickEditSheet::refreshEditing);
    // Setting changes are filtered by key: a new catalog sort order rebuilds only the catalog
    // list, and the prioritise key updates only the editing controls.
    connect(&kit::KitSettings::instance(), &kit::KitSettings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(DefaultsKeys::catalogSort)) refreshCatalogList();
        if (key == QLatin1String(prioritizeEditingKey)) refreshEditing();
    });

    // The model is opened before the first refresh, so the initial build already reflects its
    // starting page and state.
    model_->open();
    refresh();
}

// Cuts every connection from the model to this sheet before the base destructors delete the child
// model. A signal emitted during teardown therefore cannot reach refresh or the alert lambda on a
// partly destroyed sheet.
QuickEditSheet::~QuickEditSheet() { model_->disconnect(this); }

QAbstractButton* QuickEditSheet::startButton() const { return start_; }
QAbstractButton* QuickEditSheet::otherCatalogButton() const { return otherCatalog_; }
QString QuickEditSheet::subtitleText() const { return subtitle_->text(); }

// ---- the catalog step ----

QWidget* QuickEditSheet::buildCatalogPage() {
    // Lays out the catalog step: a search capsule beside a sort picker, a scrolling list of
    // catalog rows, and a button for picking a catalog file by hand.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    auto* capsule = new QWidget;
    capsule->setObjectName("searchCapsule");
    capsule->setAttribute(Qt::WA_StyledBackground);
    auto* capsuleRow = new QHBoxLayout(capsule);
    capsuleRow->setContentsMargins(12, 8, 12, 8);
    capsuleRow->setSpacing(6);
    auto* glass = new kit::SymbolView(QStringLiteral("magnifyingglass"), 13, 16);
    glass->setInk(kit::mutedColor);
    capsuleRow->addWidget(glass);
    search_ = new QLineEdit;
    search_->setObjectName("search");
    search_->setFrame(false);
    search_->setFont(kit::uiFont(13));
    search_->setPlaceholderText(kit::localized("Caută catalog"));
    search_->setStyleSheet(QStringLiteral("background:transparent;"));
    capsuleRow->addWidget(search_, 1);
    // The capsule fill depends on light or dark appearance, so the style is applied now and again
    // on each appearance change. Using capsule as the connection context drops the connection when
    // the capsule is destroyed.
    auto styleCapsule = [capsule] {
        const QColor fill = kit::softFillColor.resolve(kit::Appearance::instance().isDark());
        capsule->setStyleSheet(
            QStringLiteral("#searchCapsule{background:%1;border-radius:16px;}").arg(fill.name(QColor::HexArgb)));
    };
    styleCapsule();
    connect(&kit::Appearance::instance(), &kit::Appearance::changed, capsule, styleCapsule);
    searchRow->addWidget(capsule, 1);
    auto* sort = new kit::CatalogSortPicker;
    sort->setObjectName("catalogSort");
    searchRow->addWidget(sort);
    column->addLayout(searchRow);
    // Only user edits (textEdited) reach the model, so setting the text from code would not send
    // the query back.
    connect(search_, &QLineEdit::textEdited, model_, &QuickEditModel::setQuery);

    catalogList_ = new QWidget;
    catalogRows_ = new QVBoxLayout(catalogList_);
    catalogRows_->setContentsMargins(0, 0, 4, 0);
    catalogRows_->setSpacing(8);
    // The trailing stretch stays as the last item for the life of the list. refreshCatalogList
    // inserts rows before it and counts it as the one item that is never removed.
    catalogRows_->addStretch(1);
    column->addWidget(kit::clearScrollArea(catalogList_, true), 1);

    auto* bottom = new QHBoxLayout;
    otherCatalog_ = new kit::KitButton(kit::localized("Alege alt catalog…"), kit::ButtonLook::outline);
    otherCatalog_->setObjectName("otherCatalog");
    otherCatalog_->setProperty("controlSize", "small");
    connect(otherCatalog_, &QAbstractButton::clicked, this, &QuickEditSheet::pickCatalogFile);
    bottom->addWidget(otherCatalog_);
    bottom->addStretch(1);
    column->addLayout(bottom);
    return page;
}

// Rebuilds the catalog rows only when the visible catalog IDs or the scanning flag have changed
// since the last build. Each rebuild removes every item except the final stretch, inserts one row
// per catalog in order, then adds a scanning or "nothing found" tail.
void QuickEditSheet::refreshCatalogList() {
    const std::vector<FoundCatalog> visible = model_->visibleCatalogs();
    std::vector<std::string> ids;
    for (const auto& c : visible) ids.push_back(c.id());
    // The count check forces the first build: at first the layout holds only the stretch (count
    // 1). Every later build leaves a count above 1, because scanning or an empty list always adds
    // a tail.
    if (ids == shownCatalogIDs_ && shownScanning_ == model_->scanning() && catalogRows_->count() > 1) return;
    shownCatalogIDs_ = ids;
    shownScanning_ = model_->scanning();
    // Items are taken from index 0 until only the stretch is left. For example, three catalog rows
    // plus a scanning tail plus the stretch give a count of 5, and this loop removes 4 of them.
    while (catalogRows_->count() > 1) {
        QLayoutItem* item = catalogRows_->takeAt(0);
        if (QWidget* w = item->widget()) {
            // Hiding first stops the old row from painting during the window before deleteLater
            // actually destroys it.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    int at = 0;
    for (const FoundCatalog& c : visible) {
        auto* row = new ContentButton(true);
        row->setObjectName("catalogRow");
        // The catalog path is stored as a property so a row can be identified by its file, not by
        // its position.
        row->setProperty("path", QString::fromStdString(c.url.string()));
        auto* r = new QHBoxLayout(row);
        r->setContentsMargins(12, 10, 12, 10);
        r->setSpacing(12);
        r->addWidget(new kit::IconTile(QStringLiteral("books.vertical"), 38, false));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(line(QString::fromStdString(c.name()), 14.5, QFont::DemiBold, kit::primaryLabelColor));
        texts->addWidget(line(QString::fromStdString(c.folder()), 12, QFont::Normal, kit::mutedColor, Qt::ElideMiddle));
        r->addLayout(texts, 1);
        r->addSpacing(8);
        auto* date = new kit::StatusPill(model_->dateTag(c.modified), std::nullopt, kit::StatusKind::neutral);
        date->setObjectName("dateTag");
        r->addWidget(date, 0, Qt::AlignVCenter);
        auto* chevron = new kit::SymbolView(QStringLiteral("chevron.right"), 11, 14);
        chevron->setInk(kit::mutedColor.opacity(0.6));
        r->addWidget(chevron, 0, Qt::AlignVCenter);
        // The catalog is copied because c refers to an element of the local vector, which is gone
        // once this function returns but the click lambda lives on.
        const FoundCatalog chosen = c;
        connect(row, &QAbstractButton::clicked, model_, [this, chosen] { model_->choose(chosen); });
        catalogRows_->insertWidget(at++, row);
        row->show();  // a child added to a shown list stays hidden otherwise
    }
    QWidget* tail = nullptr;
    // While scanning, a spinner row follows the catalogs found so far. Only when scanning has
    // finished with no results is the help text shown instead.
    if (model_->scanning()) {
        tail = new QWidget;
        tail->setObjectName("scanning");
        auto* row = new QHBoxLayout(tail);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(8);
        row->addWidget(spinner(), 0, Qt::AlignVCenter);
        row->addWidget(textLabel(kit::localized("Caut cataloagele Lightroom…"), 12, QFont::Normal, kit::mutedColor), 1);
    } else if (visible.empty()) {
        tail = profiles::wrappingLabel(kit::localized("Nu am găsit cataloage Lightroom. Deschide Lightroom o dată sau "
                                                      "folosește „Proiect nou” cu un folder de RAW-uri."),
                                       kit::mutedColor, true, 12);
        tail->setObjectName("noCatalogs");
        tail->setContentsMargins(12, 12, 12, 12);
    }
    if (tail) {
        // at now equals the number of catalog rows, so the tail goes after the last row and before
        // the stretch.
        catalogRows_->insertWidget(at, tail);
        tail->show();
    }
}

// A cancelled dialog returns an empty list and nothing happens. Otherwise only the first chosen
// file is passed on, since multiple selection is turned off.
void QuickEditSheet::pickCatalogFile() {
    const QStringList chosen = kit::dialogs().chooseFiles(kit::localized("Alege catalogul Lightroom (.lrcat)"),
                                                          {QStringLiteral("lrcat")}, false);
    if (!chosen.isEmpty()) model_->chooseFile(chosen.first().toStdString());
}

// ---- the folders page ----

QWidget* QuickEditSheet::buildFoldersPage() {
    // Lays out the folders step: a name section, a photos section whose body refreshFolders
    // rebuilds, the editing settings, two info notes, and a bottom bar with the photo count and
    // the start button.
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 2, 6, 2);
    column->setSpacing(24);

    // Name.
    auto* nameRow = new QWidget;
    auto* nr = new QHBoxLayout(nameRow);
    nr->setContentsMargins(16, 14, 16, 14);
    nr->setSpacing(12);
    auto* pencil = new kit::SymbolView(QStringLiteral("pencil"), 15, 18);
    pencil->setInk(kit::accentColor());
    nr->addWidget(pencil);
    name_ = new QLineEdit;
    name_->setObjectName("projectName");
    name_->setFrame(false);
    name_->setFont(kit::uiFont(18, QFont::Medium));
    name_->setStyleSheet(QStringLiteral("background:transparent;"));
    nr->addWidget(name_, 1);
    auto* clear = new kit::SymbolButton(QStringLiteral("xmark.circle.fill"), 14);
    clear->setObjectName("clearName");
    clear->setInk(kit::mutedColor);
    kit::quickTip(clear, kit::localized("Revino la numele propus"));
    clearName_ = clear;
    nr->addWidget(clear);
    auto* nameSection = new kit::FormSection(kit::localized("Nume proiect"));
    nameSection->addRow(nameRow);
    nameSection_ = nameSection;
    column->addWidget(nameSection_);
    // Typing sends the name to the model. refreshFolders writes the model's value back only when
    // it differs, so typing is not disturbed.
    connect(name_, &QLineEdit::textEdited, model_, &QuickEditModel::setProjectName);
    name_->installEventFilter(this);  // Return ends the name's editing, nothing more
    // Clearing sends an empty name. While the name is empty, the placeholder shows the model's
    // proposed name.
    connect(clear, &QAbstractButton::clicked, model_, [this] { model_->setProjectName(QString()); });

    // Photos.
    auto* selectAll = new QPushButton;
    selectAll->setObjectName("selectAll");
    selectAll->setFlat(true);
    selectAll->setCursor(Qt::PointingHandCursor);
    selectAll->setFont(kit::uiFont(13, QFont::Medium));
    selectAll_ = selectAll;
    connect(selectAll, &QAbstractButton::clicked, model_, &QuickEditModel::toggleAllFolders);
    auto* photos = new kit::FormSection(QString(), selectAll);
    photosTitle_ = photos->titleLabel();
    // refreshFolders sets this title on each pass from an already localized format plus the
    // catalog's name, so the label must not localize it a second time.
    photosTitle_->setLocalized(false);
    auto* body = new QWidget;
    photosBody_ = new QVBoxLayout(body);
    photosBody_->setContentsMargins(0, 0, 0, 0);
    photosBody_->setSpacing(0);
    photos->addRow(body);
    // The pill titles are empty here and cannot be changed later. refreshFolders replaces this
    // picker with one carrying counted titles as soon as the counts differ from these empty
    // strings, which happens on its first pass.
    unedited_ = new kit::PillPicker({{QVariant(false), QString(), std::nullopt}, {QVariant(true), QString(), std::nullopt}},
                                    QVariant(true));
    unedited_->setObjectName("onlyUnedited");
    unedited_->setFixedWidth(300);
    connect(unedited_, &kit::PillPicker::selectionWritten, model_,
            [this](const QVariant& v) { model_->setOnlyUnedited(v.toBool()); });
    auto* editsRow = new kit::FormRow(kit::localized("Editez"), std::nullopt, std::nullopt, false, unedited_);
    editsRow->setObjectName("editsRow");
    photos->addRow(editsRow);
    column->addWidget(photos);

    // Editing.
    auto* editing = new kit::FormSection(kit::localized("Editare"));
    profileMenu_ = new kit::DropdownLabel(QString(), 220);
    profileMenu_->setObjectName("profileMenu");
    connect(profileMenu_, &QAbstractButton::clicked, this, &QuickEditSheet::openProfileMenu);
    editing->addRow(new kit::FormRow(kit::localized("Profil"), std::nullopt, std::nullopt, true, profileMenu_));
    auto* levelBox = new QWidget;
    levelHolder_ = new QVBoxLayout(levelBox);
    levelHolder_->setContentsMargins(0, 0, 0, 0);
    levelRow_ = new kit::FormRow(kit::localized("Nivel de automatizare"), QString(), std::nullopt, true, levelBox);
    editing->addRow(levelRow_);
    auto* choose = new QPushButton(kit::localized("Alege") + QStringLiteral("  ›"));
    choose->setObjectName("chooseFunctions");
    choose->setFlat(true);
    choose->setCursor(Qt::PointingHandCursor);
    choose->setFont(kit::uiFont(14, QFont::Medium));
    // Turning customize on moves the model to the options page. The Done button there turns it off
    // again.
    connect(choose, &QAbstractButton::clicked, model_, [this] { model_->setCustomize(true); });
    editing->addRow(new kit::FormRow(kit::localized("Funcții suplimentare"),
                                     kit::localized("Îndreptare, decupare, piele…"), std::nullopt, true, choose));
    boost_ = new SmallSwitch;
    boost_->setObjectName("boost");
    // clicked fires only on user interaction, not on setChecked, so refreshEditing can sync the
    // switch from the defaults without writing the value back.
    connect(boost_, &QAbstractButton::clicked, this,
            [this](bool on) { app_.defaults().set(prioritizeEditingKey, Json(on)); });
    editing->addRow(new kit::FormRow(
        kit::localized("Prioritizează editarea"), std::nullopt,
        kit::localized(
            "Folosește toate nucleele și aproape toată memoria calculatorului, cu prioritate mare: editarea se "
            "termină mai repede, dar celelalte programe pot merge mai greu cât durează."),
        false, boost_));
    editingSection_ = editing;
    column->addWidget(editing);

    // The text of this note is filled in later by refreshFolders with the count of already-edited
    // photos, using the label pointer returned through editedNoteText_.
    editedNote_ = note(QStringLiteral("info.circle"), QString(), kit::mutedColor, &editedNoteText_);
    editedNote_->setObjectName("editedNote");
    column->addWidget(editedNote_);
    previewNote_ =
        note(QStringLiteral("info.circle"),
             kit::localized("RAW-urile nu sunt pe disc: se editează din Smart Preview-uri, cu modelul potrivit "
                            "pentru ele. Pentru cel mai bun rezultat, conectează discul cu RAW-urile."),
             kit::mutedColor);
    previewNote_->setObjectName("previewNote");
    column->addWidget(previewNote_);
    column->addStretch(1);

    auto* scroll = kit::clearScrollArea(content, false);
    // The filter on the viewport lets eventFilter drop focus from the name field when the user
    // clicks empty space in the scrolling content.
    scroll->viewport()->installEventFilter(this);  // a click anywhere ends the name's editing
    outer->addWidget(scroll, 1);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    count_ = textLabel(QString(), 12, QFont::Normal, kit::mutedColor, false);
    count_->setObjectName("photoCount");
    bar->addWidget(count_, 0, Qt::AlignVCenter);
    bar->addSpacing(12);
    start_ = new kit::KitButton(kit::localized("Pornește editarea"), kit::ButtonLook::accent);
    start_->setObjectName("start");
    start_->setProperty("controlSize", "large");
    connect(start_, &QAbstractButton::clicked, this, &QuickEditSheet::start);
    bar->addWidget(start_);
    outer->addLayout(bar);
    return page;
}

// Brings the folders page in line with the model. The name, title and select-all controls are
// updated in place. The photos body is discarded and rebuilt for the current folder state. The
// unedited picker is swapped out only when its counted titles change. The notes, photo count and
// start button follow the picked folders.
void QuickEditSheet::refreshFolders() {
    const QuickEditModel& m = *model_;
    const auto state = m.folderState();
    const bool loaded = state == QuickEditModel::FolderState::loaded;
    const auto shown = m.shownFolders();
    nameSection_->setVisible(loaded);
    editingSection_->setVisible(loaded);
    // Writing only on a difference matters because QLineEdit::setText resets the cursor and undo
    // history. An unconditional write on every refresh would disturb the user while typing.
    if (name_->text() != m.projectName()) name_->setText(m.projectName());
    name_->setPlaceholderText(m.proposedProjectName());
    clearName_->setVisible(!m.projectName().isEmpty());
    photosTitle_->setText(
        kit::localized("Fotografii · %1").arg(m.catalog() ? QString::fromStdString(m.catalog()->name()) : QString()));
    // Select-all is offered only once the folders are loaded and at least two folders are shown.
    // Its label flips between select and deselect according to the model.
    selectAll_->setVisible(loaded && shown.size() >= 2);
    selectAll_->setText(m.allShownPicked() ? kit::localized("Deselectează tot") : kit::localized("Selectează tot"));

    // The previous body is hidden at once and deleted later, and a fresh body widget is built for
    // the current state.
    if (photosContent_) {
        photosContent_->hide();
        photosContent_->deleteLater();
    }
    photosContent_ = new QWidget;
    photosContent_->setObjectName("folderContent");
    auto* col = new QVBoxLayout(photosContent_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto padded = [](QWidget* w) {
        w->setContentsMargins(16, 16, 16, 16);
        return w;
    };
    // Each folder state produces exactly one body: a spinner while loading, a warning when the
    // catalog can't be read, a plain line for an empty catalog, or the folder list once loaded.
    switch (state) {
        case QuickEditModel::FolderState::loading: {
            auto* row = new QWidget;
            row->setObjectName("loadingFolders");
            auto* r = new QHBoxLayout(row);
            r->setContentsMargins(16, 16, 16, 16);
            r->setSpacing(8);
            r->addWidget(spinner(), 0, Qt::AlignVCenter);
            r->addWidget(textLabel(kit::localized("Citesc folderele…"), 13, QFont::Normal, kit::mutedColor), 1);
            col->addWidget(row);
            break;
        }
        case QuickEditModel::FolderState::unreadable: {
            auto* w =
                padded(note(QStringLiteral("exclamationmark.triangle.fill"),
                            kit::localized("Catalogul nu a putut fi citit. Închide Lightroom sau alege alt catalog."),
                            kit::warnColor));
            w->setObjectName("unreadable");
            col->addWidget(w);
            break;
        }
        case QuickEditModel::FolderState::empty: {
            auto* w = padded(
                textLabel(kit::localized("Catalogul nu conține fotografii."), 12, QFont::Normal, kit::mutedColor));
            w->setObjectName("emptyCatalog");
            col->addWidget(w);
            break;
        }
        case QuickEditModel::FolderState::loaded: {
            // When no folder is shown, a warning about the disk is placed above the list. The list
            // is still built from all the catalog's folders, with each unavailable row disabled.
            if (shown.empty()) {
                auto* w = padded(note(QStringLiteral("externaldrive.badge.exclamationmark"),
                                      kit::localized("Fotografiile nu sunt pe disc. Conectează discul extern cu "
                                                     "RAW-urile și alege din nou catalogul."),
                                      kit::warnColor));
                w->setObjectName("noneOnDisk");
                col->addWidget(w);
                col->addWidget(profiles::divider());
            }
            auto* list = new QWidget;
            auto* rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            for (const auto& folder : *m.folders()) {
                // A folder is ticked when its path is in the model's picked set, so the mark and
                // its colour come from that set rather than from any state stored on the row.
                const bool ticked = m.picked().count(folder.path) > 0;
                auto* row = new ContentButton(false);
                row->setObjectName("folderRow");
                row->setProperty("path", QString::fromStdString(folder.path));
                // Folders with no photos on disk are disabled and, below, dimmed to 55% opacity.
                // They stay listed but cannot be toggled.
                row->setEnabled(folder.onDisk >= 1);
                auto* r = new QHBoxLayout(row);
                r->setContentsMargins(16, 12, 16, 12);
                r->setSpacing(12);
                auto* mark = new kit::SymbolView(ticked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 20, 22);
                mark->setInk(ticked ? kit::accentColor() : kit::mutedColor);
                r->addWidget(mark, 0, Qt::AlignVCenter);
                auto* texts = new QVBoxLayout;
                texts->setSpacing(2);
                texts->addWidget(line(QString::fromStdString(folder.name()), 14, QFont::DemiBold, kit::primaryLabelColor));
                texts->addWidget(line(QString::fromStdString(folder.path), 11.5, QFont::Normal, kit::mutedColor, Qt::ElideMiddle));
                r->addLayout(texts, 1);
                auto* counts = new QVBoxLayout;
                counts->setSpacing(2);
                auto* n = textLabel(kit::localizedCount("%lld fotografii", (long long)folder.onDisk), 13,
                                    QFont::DemiBold, kit::primaryLabelColor, false);
                n->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                counts->addWidget(n);
                // The model turns the on-disk and RAW-on-disk counts into a symbol, a title and a
                // warn flag. The warn flag alone switches both the icon and the text to the
                // warning colour.
                const auto availability = QuickEditModel::folderAvailability(folder.onDisk, folder.rawOnDisk);
                const kit::AdaptiveColor ink = availability.warn ? kit::warnColor : kit::mutedColor;
                auto* avail = new QHBoxLayout;
                avail->setSpacing(4);
                avail->addStretch(1);
                auto* icon = new kit::SymbolView(availability.symbol, 11, 13);
                icon->setInk(ink);
                avail->addWidget(icon);
                auto* availText = textLabel(availability.title, 11, QFont::Normal, ink);
                availText->setObjectName("availability");
                avail->addWidget(availText);
                counts->addLayout(avail);
                r->addLayout(counts);
                if (folder.onDisk < 1) {
                    auto* dim = new QGraphicsOpacityEffect(row);
                    dim->setOpacity(0.55);
                    row->setGraphicsEffect(dim);
                }
                // The path is copied out of the folder record, so the click lambda does not depend
                // on the model's folder list staying alive.
                const std::string path = folder.path;
                connect(row, &QAbstractButton::clicked, model_, [this, path] { model_->toggleFolder(path); });
                rows->addWidget(row);
                auto* rule = profiles::divider();
                rule->setContentsMargins(16, 0, 0, 0);
                auto* ruleBox = new QWidget;
                auto* rb = new QHBoxLayout(ruleBox);
                rb->setContentsMargins(16, 0, 0, 0);
                rb->addWidget(rule);
                rows->addWidget(ruleBox);
            }
            // The list scrolls inside the section once it is taller than 150 points.
            auto* scroll = kit::clearScrollArea(list, false);
            scroll->setObjectName("folderList");
            // The height is the list's natural height capped at 150. For example, five rows with a
            // natural height of 300 give a 150-point area that scrolls, while one short row keeps
            // its own height.
            scroll->setFixedHeight(std::min(150, list->sizeHint().height()));
            col->addWidget(scroll);
            break;
        }
    }
    photosBody_->addWidget(photosContent_);
    photosContent_->show();
    // The unedited choice only makes sense once folders are loaded, so the picker's parent widget
    // is hidden in the other states.
    unedited_->parentWidget()->setVisible(loaded);

    // "Editez": the pills carry the counts of the ticked folders.
    auto items = unedited_->items();
    const QString all = kit::localized("Toate · %1").arg(m.pickedOnDiskCount());
    const QString only = kit::localized("Doar fără editări · %1").arg(m.pickedUneditedCount());
    // The picker is rebuilt only when a title differs, because its titles are fixed when it is
    // constructed. When they already match, only the selection is pushed from the model.
    if (items[0].title != all || items[1].title != only) {
        auto* fresh = new kit::PillPicker({{QVariant(false), all, std::nullopt}, {QVariant(true), only, std::nullopt}},
                                          QVariant(m.onlyUnedited()));
        fresh->setObjectName("onlyUnedited");
        fresh->setFixedWidth(300);
        connect(fresh, &kit::PillPicker::selectionWritten, model_,
                [this](const QVariant& v) { model_->setOnlyUnedited(v.toBool()); });
        // The new picker takes the old one's place inside the same parent layout and gets the same
        // object name, width and model connection, so nothing else has to be rewired.
        unedited_->parentWidget()->layout()->replaceWidget(unedited_, fresh);
        unedited_->hide();
        unedited_->deleteLater();
        unedited_ = fresh;
        fresh->show();
    } else {
        unedited_->setSelection(QVariant(m.onlyUnedited()), true);
    }

    const std::int64_t onDisk = m.pickedOnDiskCount(), uneditedCount = m.pickedUneditedCount();
    // The note is shown only when the folders are loaded, at least one picked photo is on disk,
    // not only unedited photos are selected, and some photos are already edited. For example, 120
    // on disk and 80 unedited make the note report 40.
    editedNote_->setVisible(loaded && onDisk >= 1 && !m.onlyUnedited() && onDisk - uneditedCount >= 1);
    editedNoteText_->setText(QString::number(onDisk - uneditedCount) +
                             kit::localized(" fotografii au deja ajustări în Lightroom; editarea le înlocuiește."));
    previewNote_->setVisible(loaded && m.usesSmartPreviews());
    count_->setText(kit::localizedCount("%lld fotografii", (long long)m.selectedPhotoCount()));
    // The start button follows the model's canStart. keyPressEvent checks the same condition
    // before starting from the keyboard.
    start_->setEnabled(m.canStart());
}

// Updates the editing controls from the chosen profile, the level model and the stored defaults.
// The level picker is rebuilt only when the number of pills changes, and otherwise just
// reselected.
void QuickEditSheet::refreshEditing() {
    // Returns until buildFoldersPage has created the level holder, since the picker has nowhere to
    // go before then.
    if (!levelHolder_) return;
    const auto chosen = model_->chosenProfile();
    profileMenu_->setText(chosen ? QString::fromStdString(chosen->name) : kit::localized("Alege profilul"));
    std::vector<kit::PillItem> items;
    for (const auto& pill : levelsModel_.pills()) items.push_back({int(pill.level), pill.title, std::nullopt});
    const int current = int(levelsModel_.level());
    // A change in the number of pills needs a new picker, because items are fixed when it is
    // constructed. Four pills get a 380-point width and any other count gets 300.
    if (!levels_ || levels_->items().size() != items.size()) {
        if (levels_) {
            levels_->hide();
            levels_->deleteLater();
        }
        levels_ = new kit::PillPicker(items, current);
        levels_->setObjectName("levels");
        levels_->setFixedWidth(items.size() == 4 ? 380 : 300);
        connect(levels_, &kit::PillPicker::selectionWritten, this,
                [this](const QVariant& value) { levelsModel_.setLevel(options::Level(value.toInt())); });
        levelHolder_->addWidget(levels_, 0, Qt::AlignRight);
        levels_->show();
    } else {
        levels_->setSelection(current, true);
    }
    // The detail text under the level row, when the row has one, shows the options summary built
    // from the current defaults.
    if (levelRow_->detail())
        levelRow_->detail()->setText(QString::fromStdString(options::optionsSummary(app_.defaults())));
    // The accent colour is resolved for the current appearance and applied to both text-link
    // buttons. The choose button is found by its object name because no member keeps it.
    const QString accent = kit::accentColor().resolve(kit::Appearance::instance().isDark()).name();
    for (auto* link : {selectAll_, findChild<QAbstractButton*>("chooseFunctions")})
        if (link) link->setStyleSheet(QStringLiteral("color:%1;border:none;text-align:right;").arg(accent));
    // A missing prioritize value counts as off, and the switch is written only when it disagrees
    // with the stored value.
    const bool boost = app_.defaults().boolValue(prioritizeEditingKey).value_or(false);
    if (boost_->isChecked() != boost) boost_->setChecked(boost);
}

// Builds a checkable menu of the built profiles with the current one ticked, and shows it right
// under the dropdown. exec blocks until the menu closes, so the menu on the stack outlives its
// actions' use.
void QuickEditSheet::openProfileMenu() {
    QMenu menu(this);
    for (const Profile& p : model_->builtProfiles()) {
        QAction* action = menu.addAction(QString::fromStdString(p.name));
        action->setCheckable(true);
        action->setChecked(model_->profileID() == p.id);
        // The ID is copied so the action's lambda does not refer to the loop's profile after the
        // loop moves on.
        const Uuid id = p.id;
        connect(action, &QAction::triggered, model_, [this, id] { model_->setProfileID(id); });
    }
    menu.exec(profileMenu_->mapToGlobal(QPoint(0, profileMenu_->height())));
}

void QuickEditSheet::start() {
    // The guarded pointer lets the callback detect that the sheet was destroyed before the model
    // asked it. In that case it returns false without showing any dialog.
    QPointer<QuickEditSheet> self(this);
    model_->start([self] {
        if (!self) return false;
        kit::CenteredAlert alert(
            kit::localized("RAW-urile nu sunt pe disc"),
            kit::localized("Editarea din Smart Preview-uri e mai puțin precisă (culoare, retușuri). "
                           "Pentru cea mai bună editare, conectează discul cu RAW-urile și pornește "
                           "din nou."),
            self);
        alert.addChoice(kit::localized("Conectez discul"));
        alert.addChoice(kit::localized("Continuă oricum"));
        // The answer is whether the dialog reports firstButton + 1. Which of the two choices that
        // matches depends on the order of the addChoice calls above.
        return kit::dialogs().run(alert) == kit::CenteredAlert::firstButton + 1;
    });
}

// ---- the options page ----

QWidget* QuickEditSheet::buildOptionsPage() {
    // The options page wraps an extra-options panel bound to the same binding as the level model,
    // so changes here reach refreshEditing through the binding's changed signal.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    panel_ = new options::ExtraOptionsPanel(binding_, false, false, false);
    panel_->setContentsMargins(0, 2, 0, 2);
    column->addWidget(kit::clearScrollArea(panel_, true), 1);
    column->addWidget(profiles::divider());
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    done_ = new kit::KitButton(kit::localized("Gata"), kit::ButtonLook::accent);
    done_->setObjectName("done");
    done_->setProperty("controlSize", "large");
    // Done turns customize off. keyPressEvent does the same on Return while the options page is
    // shown.
    connect(done_, &QAbstractButton::clicked, model_, [this] { model_->setCustomize(false); });
    bar->addWidget(done_);
    column->addLayout(bar);
    return page;
}

// ---- the sheet ----

void QuickEditSheet::refresh() {
    // Runs on each model change. The back button and the source tabs swap visibility by page, the
    // stacked page is chosen from the model's page value, and then all three sections refresh
    // whichever page is current.
    const auto page = model_->page();
    subtitle_->setText(model_->subtitle());
    back_->setVisible(page != QuickEditModel::Page::catalogs);
    tabs_->setVisible(page == QuickEditModel::Page::catalogs);
    pages_->setCurrentIndex(int(page));
    refreshCatalogList();
    refreshFolders();
    refreshEditing();
}

void QuickEditSheet::keyPressEvent(QKeyEvent* event) {
    // Escape dismisses the sheet through the model, the same way the close button does.
    if (event->key() == Qt::Key_Escape) {
        model_->dismiss();
        return;
    }
    // Return and Enter are always consumed. On the options page they end customizing, on the
    // folders page they start only when the model allows it, and on the catalog page they do
    // nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (model_->page() == QuickEditModel::Page::options) {
            model_->setCustomize(false);
        } else if (model_->page() == QuickEditModel::Page::folders && model_->canStart()) {
            start();
        }
        return;
    }
    // Every other key goes to the base sheet.
    kit::GlassSheet::keyPressEvent(event);
}

bool QuickEditSheet::eventFilter(QObject* watched, QEvent* event) {
    // Return in the name field only drops focus and is swallowed, so it cannot reach keyPressEvent
    // and start the edit. Other keys go on to the field.
    if (watched == name_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            name_->clearFocus();
            return true;
        }
        return false;
    }
    // Any mouse press in a watched object, here the scrolling viewport, ends the name's editing
    // while the field has focus. The event still continues to the base filter.
    if (event->type() == QEvent::MouseButtonPress && name_ && name_->hasFocus()) name_->clearFocus();
    return kit::GlassSheet::eventFilter(watched, event);
}

}  // namespace orvane::projects
