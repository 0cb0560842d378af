/*
 * Builds the library screen once in the constructor and then redraws only its changing parts from
 * LibraryModel. Every model change, a change of the catalog-sort setting or of the appearance runs
 * refresh(), which updates the header buttons, switches between the empty card and the filled
 * table, rebuilds the profile bar, rebuilds or restyles the rows, and presents the import sheet
 * when the model asks for it. Clicks go straight to model slots. The only state kept across
 * refreshes is shownRows_, the keys of what the table last drew, and the sheet it presented in a
 * SheetHost, either the one given or one made over this screen.
 */
#include "app/library/library_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/cards.h"
#include "app/kit/catalog_sort.h"
#include "app/kit/fonts.h"
#include "app/kit/glass.h"
#include "app/kit/icons.h"
#include "app/kit/kit_settings.h"
#include "app/kit/localization.h"
#include "app/kit/page_header.h"
#include "app/kit/sheet_host.h"
#include "app/kit/tooltips.h"
#include "app/library/import_catalogs_sheet.h"
#include "app/library/library_widgets.h"
#include "app/model/app_model.h"
#include "app/model/router.h"

namespace orvane::library {

namespace {

// A 1-pixel line at 8% of the primary label colour; the holder carries the left inset so the line
// itself stretches over the rest of the width.
QWidget* divider(int indent) {
    auto* holder = new QWidget;
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(indent, 0, 0, 0);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1;").arg(cssColor(kit::withAlpha(resolved(kit::primaryLabelColor), 0.08))));
    h->addWidget(line);
    return holder;
}

// A positive `width` fixes the column (0 leaves it free, as the stretching Catalog column is);
// text interaction is off so a click reaches the row rather than selecting text.
QLabel* cell(QLabel* label, int width, Qt::Alignment align) {
    if (width > 0) label->setFixedWidth(width);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// A catalog row's fill and symbol colour as selected or not.
QColor rowFill(bool selected) { return selected ? kit::withAlpha(resolved(kit::accentColor()), 0.12) : QColor(Qt::transparent); }
// makeRow and the in-place restyle in refreshTable both take their colours from these two helpers,
// so a new row and a restyled one look the same.
QColor rowSymbolColor(bool selected) { return resolved(selected ? kit::accentColor() : kit::mutedColor); }

}  // namespace

LibraryView::LibraryView(model::AppModel& app, model::Router& router, kit::SheetHost* host,
                         ImportSheetServices services, QWidget* parent)
    : QWidget(parent), app_(app), router_(router), host_(host), services_(std::move(services)) {
    // The model is a child of this view and is made first, because every connection below targets
    // it.
    model_ = new LibraryModel(app, router, this);
    // host_ is a QPointer, so a host destroyed elsewhere reads as null and the sheet code below
    // skips it.
    if (!host_) host_ = new kit::SheetHost(this);
    // A close asked through the host goes to the sheet's own model only when the widget shown is
    // this screen's sheet; anything else the host shows is left alone.
    connect(host_, &kit::SheetHost::closeRequested, this, [this](QWidget* shown) {
        if (sheet_ && shown == sheet_) sheet_->model().dismiss();
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    remove_ = new kit::KitButton(kit::localized("Elimină"), kit::ButtonLook::outline);
    remove_->setObjectName("remove");
    // Neither button's enabled state is set here; refresh() sets both from canRemove() and
    // canBuild().
    connect(remove_, &QAbstractButton::clicked, model_, &LibraryModel::removeSelected);
    build_ = new kit::KitButton(kit::localized("Actualizează profilul"), kit::ButtonLook::outline);
    build_->setObjectName("build");
    connect(build_, &QAbstractButton::clicked, model_, &LibraryModel::build);
    auto* importButton = new kit::KitButton(kit::localized("Importă catalog Lightroom"), kit::ButtonLook::accent);
    importButton->setObjectName("import");
    connect(importButton, &QAbstractButton::clicked, model_, [this] { model_->setShowImport(true); });
    header_ = new kit::PageHeader(kit::localized("Îmbunătățește profilul"), model_->subtitle(), std::nullopt, nullptr,
                                  {remove_, build_, importButton});
    header_->setObjectName("header");
    outer->addWidget(header_);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 0, 24, 24);
    body->setSpacing(12);
    outer->addLayout(body, 1);

    // The empty library: one card that opens the import sheet.
    auto* emptyContent = new FillButton;
    emptyContent->setObjectName("emptyCard");
    emptyContent->setMinimumHeight(200);
    auto* ec = new QVBoxLayout(emptyContent);
    ec->setSpacing(8);
    ec->addStretch(1);
    ec->addWidget(new kit::IconTile(QStringLiteral("square.and.arrow.down"), 48, false), 0, Qt::AlignHCenter);
    // Each tuple holds a text, its point size, its weight and whether it is drawn in the accent
    // colour; only the last line, "Apasă aici", is accented, and it is the one passed false as the
    // label's final flag.
    for (auto [t, points, weight, accent] :
         {std::tuple{QT_TRID_NOOP("Importă un catalog Lightroom ca să poți construi un profil."), 13.0,
                     int(QFont::Normal), false},
          std::tuple{QT_TRID_NOOP("Recomandat: minim 500 de fotografii editate, din cel puțin 3 evenimente diferite."),
                     12.0, int(QFont::Normal), false},
          std::tuple{QT_TRID_NOOP("Apasă aici"), 12.0, int(QFont::DemiBold), true}}) {
        auto* l = kit::selectableLabel(kit::localized(t), points, weight, !accent);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        // The labels let the mouse through, so clicks on their text also land on the card's
        // button.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (accent) l->setStyleSheet(QStringLiteral("color:%1;").arg(cssColor(resolved(kit::accentColor()))));
        ec->addWidget(l, 0, Qt::AlignHCenter);
    }
    ec->addStretch(1);
    connect(emptyContent, &QAbstractButton::clicked, model_, [this] { model_->setShowImport(true); });
    auto* emptyGlass = new kit::GlassFrame(kit::GlassTreatment::clear, kit::KitShape::rounded(20));
    auto* eg = new QVBoxLayout(emptyGlass);
    eg->setContentsMargins(0, 0, 0, 0);
    eg->addWidget(emptyContent);
    emptyCard_ = new kit::HoverLift(emptyGlass);
    body->addWidget(emptyCard_);

    filled_ = new QWidget;
    auto* fl = new QVBoxLayout(filled_);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(12);
    guidance_ = kit::selectableLabel(
        kit::localized("Pentru rezultate bune: minim 500 de fotografii editate, din cel puțin 3 evenimente diferite."),
        12, QFont::Normal, true);
    guidance_->setObjectName("guidance");
    auto* guidanceRow = new QWidget;
    auto* gr = new QHBoxLayout(guidanceRow);
    gr->setContentsMargins(0, 0, 0, 0);
    gr->setSpacing(6);
    gr->addWidget(symbolLabel(QStringLiteral("info.circle"), 12, resolved(kit::mutedColor)));
    gr->addWidget(guidance_, 1);
    // The label keeps its row as a property, so refresh() can hide the icon and text together
    // without another member.
    guidance_->setProperty("row", QVariant::fromValue<QObject*>(guidanceRow));
    fl->addWidget(guidanceRow);

    profileBar_ = kit::GlassFrame::group(20);
    profileBar_->setObjectName("profileBar");
    // The bar's layout starts empty; refreshProfileBar() fills it anew on every refresh.
    new QHBoxLayout(profileBar_);
    fl->addWidget(profileBar_);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(12);
    auto* searchBox = new QWidget;
    searchBox->setObjectName("searchBox");
    searchBox->setMaximumWidth(280);
    auto* sb = new QHBoxLayout(searchBox);
    sb->setContentsMargins(14, 7, 14, 7);
    sb->setSpacing(8);
    sb->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), 13, resolved(kit::mutedColor)));
    search_ = new QLineEdit;
    search_->setObjectName("search");
    search_->setFrame(false);
    search_->setFont(kit::uiFont(13));
    search_->setPlaceholderText(kit::localized("Caută catalog"));
    search_->setStyleSheet(QStringLiteral("background:transparent;"));
    // textEdited, unlike textChanged, fires only for the user's own edits.
    connect(search_, &QLineEdit::textEdited, model_, &LibraryModel::setQuery);
    sb->addWidget(search_, 1);
    searchBox->setStyleSheet(QStringLiteral("#searchBox{background:%1;border-radius:15px;}")
                                 .arg(cssColor(kit::withAlpha(resolved(kit::primaryLabelColor), 0.07))));
    tools->addWidget(searchBox, 1);
    // The picker is not connected here; its choice reaches the screen through the KitSettings
    // change handled below, which redraws the table.
    tools->addWidget(new kit::CatalogSortPicker);
    tools->addStretch(1);
    incomplete_ = new QCheckBox;
    incomplete_->setObjectName("showIncomplete");
    incomplete_->setFont(kit::uiFont(11));
    kit::setMutedText(incomplete_);
    // refresh() calls setChecked with the model's value, and toggled fires only when the state
    // differs, so the model gets back the value it already holds.
    connect(incomplete_, &QCheckBox::toggled, model_, &LibraryModel::setShowIncomplete);
    tools->addWidget(incomplete_);
    fl->addLayout(tools);

    auto* table = new kit::GlassFrame(kit::GlassTreatment::clear, kit::KitShape::rounded(20));
    table->setObjectName("table");
    auto* tl = new QVBoxLayout(table);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    auto* head = new QWidget;
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(18, 8, 18, 8);
    hl->setSpacing(12);
    // Header widths match makeRow's cells (use 50, catalog stretching, date 96, RAW 64, usable 84,
    // state 120); a change to one column needs the same change in both places.
    auto headCell = [&](const char* t, int width, Qt::Alignment align, int stretch = 0) {
        hl->addWidget(cell(kit::selectableLabel(kit::localized(t), 11, QFont::Medium, true), width, align), stretch);
    };
    headCell(QT_TRID_NOOP("Folosit"), 50, Qt::AlignHCenter);
    headCell(QT_TRID_NOOP("Catalog"), 0, Qt::AlignLeft, 1);
    headCell(QT_TRID_NOOP("Importat"), 96, Qt::AlignLeft);
    headCell(QT_TRID_NOOP("RAW"), 64, Qt::AlignRight);
    headCell(QT_TRID_NOOP("Utilizabile"), 84, Qt::AlignRight);
    headCell(QT_TRID_NOOP("Stare"), 120, Qt::AlignRight);
    tl->addWidget(head);
    tl->addWidget(divider(0));
    auto* scroll = new QScrollArea;
    scroll->setObjectName("rows");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto* rowsContent = new QWidget;
    rowsContent->setObjectName("rowsContent");
    rowsContent->setStyleSheet(QStringLiteral("#rowsContent{background:transparent;}"));
    // rows_ holds one entry widget per catalog followed by one stretch; refreshTable counts on
    // that (rows + 1 items) before restyling in place.
    rows_ = new QVBoxLayout(rowsContent);
    rows_->setContentsMargins(0, 4, 0, 4);
    rows_->setSpacing(0);
    scroll->setWidget(rowsContent);
    scroll->viewport()->setAutoFillBackground(false);
    tl->addWidget(scroll, 1);
    fl->addWidget(table, 1);

    auto* legend = new QHBoxLayout;
    legend->addWidget(kit::selectableLabel(
        kit::localized("Utilizabil = RAW pe disc, cu Exposure și Temperature în catalog."), 11, QFont::Normal, true));
    legend->addStretch(1);
    legend->addWidget(
        kit::selectableLabel(kit::localized("Un catalog = un eveniment la evaluare"), 11, QFont::Normal, true));
    fl->addLayout(legend);
    body->addWidget(filled_, 1);
    body->addStretch(0);

    connect(model_, &LibraryModel::changed, this, &LibraryView::refresh);
    // A router request is taken at once only while the screen is visible; otherwise showEvent
    // takes it when the screen appears.
    connect(&router_, &model::Router::importRequestedChanged, this, [this] {
        if (isVisible()) model_->takeImportRequest();
    });
    connect(&kit::KitSettings::instance(), &kit::KitSettings::changed, this, [this](const QString& key) {
        // Only the catalog-sort key redraws; any other setting is ignored.
        if (key == QLatin1String(DefaultsKeys::catalogSort)) refresh();
    });
    connect(&kit::Appearance::instance(), &kit::Appearance::changed, this, [this] { refresh(); });
    // The first refresh sets every visible state, since the widgets above are built with defaults
    // only.
    refresh();
}

LibraryView::~LibraryView() {
    // The sheet lives in the host, which may outlive this screen; an import run closes it itself.
    if (sheet_ && host_) host_->dismiss(sheet_);
}

void LibraryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A pending router request to import is taken each time the screen appears; with it set, the
    // model's change reaches refresh() and syncImportSheet presents the sheet.
    model_->takeImportRequest();
}

// Redraws from the model alone and can run any number of times: header and visibility first, then
// the profile bar and the table, and last the sheet, which opens only when showImport() is set.
void LibraryView::refresh() {
    header_->setSubtitle(model_->subtitle());
    remove_->setEnabled(model_->canRemove());
    build_->setEnabled(model_->canBuild());
    const bool empty = model_->isEmpty();
    emptyCard_->setVisible(empty);
    filled_->setVisible(!empty);
    // The guidance row is reached through the "row" property set in the constructor.
    qobject_cast<QWidget*>(guidance_->property("row").value<QObject*>())->setVisible(model_->showsGuidance());
    // The checkbox is hidden without incomplete catalogs, but its count text is updated either
    // way.
    incomplete_->setVisible(model_->incompleteCount() > 0);
    incomplete_->setText(
        withNumbers(QT_TRID_NOOP("Arată și cataloagele cu fișiere lipsă (%1)"), {model_->incompleteCount()}));
    incomplete_->setChecked(model_->showIncomplete());
    refreshProfileBar();
    refreshTable();
    syncImportSheet();
}

// Rebuilds the profile bar from nothing each time: the icon, the chosen profile's name, a menu to
// switch when there are two or more profiles, and on the right either the build's bar and text or
// the count of used photos with its catalogs text.
void LibraryView::refreshProfileBar() {
    const auto profile = model_->chosenProfile();
    profileBar_->setVisible(profile.has_value());
    auto* layout = static_cast<QHBoxLayout*>(profileBar_->layout());
    // Old widgets are hidden at once and deleted later, so one still inside a signal handler, such
    // as the menu label, can return first.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The menu is a child of the old menu label, now on its way out, so the pointer is cleared
    // before the early return for no profile.
    profileMenu_ = nullptr;
    // Without a chosen profile the bar stays hidden and empty.
    if (!profile) return;
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(new kit::IconTile(QStringLiteral("slider.horizontal.3"), 40, true));
    auto* names = new QWidget;
    auto* nl = new QVBoxLayout(names);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setSpacing(2);
    nl->addWidget(kit::selectableLabel(kit::localized("Profilul pe care îl îmbunătățești"), 11, QFont::Normal, true));
    auto* name = kit::selectableLabel(QString::fromStdString(profile->name), 17, QFont::Bold);
    name->setObjectName("profileName");
    nl->addWidget(name);
    layout->addWidget(names);
    if (app_.profiles().size() >= 2) {
        auto* menuLabel = new kit::DropdownLabel(kit::localized("Schimbă profilul"), 180);
        menuLabel->setObjectName("changeProfile");
        profileMenu_ = new QMenu(menuLabel);
        const QIcon check(kit::icons::pixmap(QStringLiteral("checkmark"), QSize(14, 14), resolved(kit::mutedColor), 2.0));
        for (const Profile& p : app_.profiles()) {
            QAction* item = profileMenu_->addAction(QString::fromStdString(p.name));
            // The checkmark marks the profile currently chosen; picking any entry, that one
            // included, calls pickProfile.
            if (p.id == profile->id) item->setIcon(check);
            connect(item, &QAction::triggered, model_, [this, id = p.id] { model_->pickProfile(id); });
        }
        // The popup lambda captures the menu and label rather than `this`, and uses the label as
        // context, so it goes with the label when the bar is rebuilt.
        QMenu* menu = profileMenu_;
        connect(menuLabel, &QAbstractButton::clicked, menuLabel,
                [menu, menuLabel] { menu->popup(menuLabel->mapToGlobal(QPoint(0, menuLabel->height()))); });
        layout->addWidget(menuLabel);
    }
    layout->addStretch(1);
    auto* trailing = new QWidget;
    auto* tl = new QVBoxLayout(trailing);
    tl->setContentsMargins(0, 0, 0, 0);
    // While a build runs the right side shows its fraction and text; otherwise the number of
    // photos the profile trains on.
    if (const auto progress = model_->progress()) {
        tl->setSpacing(4);
        auto* bar = new kit::PillBar(progress->fraction, kit::StatusKind::accent);
        bar->setObjectName("buildBar");
        bar->setFixedWidth(200);
        tl->addWidget(bar, 0, Qt::AlignRight);
        auto* t = kit::selectableLabel(progress->text, 11, QFont::Normal, true);
        t->setObjectName("buildText");
        tl->addWidget(t, 0, Qt::AlignRight);
    } else {
        tl->setSpacing(2);
        auto* count = kit::selectableLabel(QString::number(model_->usedPhotoCount()), 20, QFont::Bold);
        count->setObjectName("usedPhotos");
        tl->addWidget(count, 0, Qt::AlignRight);
        tl->addWidget(kit::selectableLabel(model_->usedCatalogsText(), 11, QFont::Normal, true), 0, Qt::AlignRight);
    }
    layout->addWidget(trailing);
    // Each new direct child is shown explicitly, so the rebuilt bar is visible as soon as refresh
    // returns.
    for (QWidget* w : profileBar_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->show();
}

// Chooses between restyling and rebuilding by comparing text keys: the first holds what every row
// draws alike (whether use can be toggled, the use tooltip, dark or light, the accent colour),
// then one per catalog with its id, name, date, counts and used state. Selection is left out, so a
// change of the selection alone keeps the row widgets and restyles them, letting their fill move
// and the row under the pointer stay the same widget.
void LibraryView::refreshTable() {
    const std::vector<TrainingCatalog> rows = model_->rows();
    // What the whole table draws alike, then each row.
    QStringList keys{QStringLiteral("%1|%2|%3|%4")
                         .arg(model_->canToggleUse())
                         .arg(model_->useTip(), kit::Appearance::instance().isDark() ? "dark" : "light",
                              resolved(kit::accentColor()).name())};
    for (const TrainingCatalog& c : rows)
        keys << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                    .arg(QString::fromStdString(c.id.text()), QString::fromStdString(c.name), catalogDateText(c.imported))
                    .arg(c.photos)
                    .arg(c.usable)
                    .arg(c.rawMissing)
                    .arg(model_->isUsed(c.id));
    // With 2 catalogs the layout must hold 3 items, two entries and the stretch; any other count
    // rebuilds.
    if (keys == shownRows_ && rows_->count() == int(rows.size()) + 1) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QWidget* entry = rows_->itemAt(int(i))->widget();
            auto* row = entry ? entry->findChild<FillButton*>("catalogRow") : nullptr;
            const bool selected = model_->selection().count(rows[i].id) > 0;
            // Rows already drawn with the right selection are left untouched, so only the changed
            // ones start moving.
            if (!row || row->property("selected").toBool() == selected) continue;
            row->setProperty("selected", selected);
            // The same look makeRow gives, so a restyled row matches a new one.
            row->setLook(rowFill(selected), Qt::transparent, 0, 8);
            if (auto* symbol = row->findChild<QLabel*>("rowSymbol")) tintSymbol(symbol, rowSymbolColor(selected), true);
        }
        return;
    }
    shownRows_ = keys;
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Only the first entry goes without a divider above it.
    bool first = true;
    for (const TrainingCatalog& c : rows) {
        QWidget* row = makeRow(c, first);
        rows_->addWidget(row);
        row->show();
        first = false;
    }
    // The trailing stretch keeps short lists at the top of the scroll area.
    rows_->addStretch(1);
}

// Builds one catalog's entry: a divider unless first, the use button outside the row, and a
// FillButton with the symbol, elided name, date, photo count, usable count and state. The entry
// carries the catalog id as a property, and the row and symbol carry object names that
// refreshTable looks up when restyling.
QWidget* LibraryView::makeRow(const TrainingCatalog& catalog, bool first) {
    auto* entry = new QWidget;
    entry->setObjectName("entry");
    entry->setProperty("catalogID", QString::fromStdString(catalog.id.text()));
    auto* v = new QVBoxLayout(entry);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    if (!first) v->addWidget(divider(18));
    auto* line = new QHBoxLayout;
    line->setContentsMargins(18, 0, 18, 0);
    line->setSpacing(12);
    const bool used = model_->isUsed(catalog.id);
    auto* use = new QPushButton;
    use->setObjectName("useButton");
    use->setFlat(true);
    use->setFixedWidth(50);
    use->setProperty("used", used);
    const QColor tone = used ? resolved(kit::accentColor()) : kit::withAlpha(resolved(kit::primaryLabelColor), 0.28);
    use->setIcon(QIcon(kit::icons::pixmap(used ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                          QSize(20, 20), tone, 2.0)));
    use->setIconSize(QSize(20, 20));
    use->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    use->setEnabled(model_->canToggleUse());
    use->setToolTip(model_->useTip());
    // The lambda passes the used state as drawn. Since that state is part of the row keys, a
    // change to it redraws the table with a new button.
    connect(use, &QPushButton::clicked, model_, [this, id = catalog.id, used] { model_->toggleUsed(id, used); });
    line->addWidget(use);

    const bool selected = model_->selection().count(catalog.id) > 0;
    auto* row = new FillButton;
    row->setObjectName("catalogRow");
    row->setProperty("selected", selected);
    row->setLook(rowFill(selected), Qt::transparent, 0, 8);
    row->setHoverFill(kit::withAlpha(resolved(kit::primaryLabelColor), 0.05));
    // A selection change alone comes back through refresh() as an in-place restyle, not a rebuild.
    connect(row, &QAbstractButton::clicked, model_, [this, id = catalog.id] { model_->toggleSelection(id); });
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(18, 8, 18, 8);
    cells->setSpacing(12);
    auto* symbol = symbolLabel(QStringLiteral("camera.aperture"), 13, rowSymbolColor(selected));
    symbol->setObjectName("rowSymbol");
    symbol->setFixedWidth(18);
    cells->addWidget(symbol);
    // The name is elided on the right, so a long catalog name cannot push the fixed columns aside.
    auto* name = elidedLabel(QString::fromStdString(catalog.name), 13.5, QFont::Medium, false, Qt::ElideRight, 300);
    name->setTextInteractionFlags(Qt::NoTextInteraction);
    cells->addWidget(name, 1);
    cells->addWidget(cell(kit::selectableLabel(catalogDateText(catalog.imported), 12, QFont::Normal, true), 96, Qt::AlignLeft));
    cells->addWidget(cell(kit::selectableLabel(QString::number(catalog.photos), 13, QFont::Normal, true), 64, Qt::AlignRight));
    cells->addWidget(cell(kit::selectableLabel(QString::number(catalog.usable), 13, QFont::DemiBold), 84, Qt::AlignRight));
    auto* state = new QWidget;
    state->setFixedWidth(120);
    auto* sl = new QHBoxLayout(state);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(4);
    sl->addStretch(1);
    // Complete means no RAW file is missing: rawMissing 0 shows a checkmark and "complete" in the
    // ok colour, rawMissing 3 shows "3 lipsă" in the warning colour without a checkmark.
    const bool complete = catalog.rawMissing < 1;
    const QColor stateColor = resolved(complete ? kit::okColor : kit::warnColor);
    if (complete) sl->addWidget(symbolLabel(QStringLiteral("checkmark"), 11, stateColor));
    auto* stateText = kit::selectableLabel(
        complete ? kit::localized("complet") : withNumbers(QT_TRID_NOOP("%1 lipsă"), {catalog.rawMissing}), 12,
        QFont::Medium);
    stateText->setObjectName("state");
    stateText->setTextInteractionFlags(Qt::NoTextInteraction);
    stateText->setStyleSheet(QStringLiteral("color:%1;").arg(cssColor(stateColor)));
    sl->addWidget(stateText);
    cells->addWidget(state);
    line->addWidget(row, 1);
    v->addLayout(line);
    return entry;
}

// Only opens, never closes: a sheet is made when the model asks for one, none is shown and a host
// exists. sheet_ is a QPointer, so once the host deletes a dismissed sheet it reads null and the
// next request makes a new one.
void LibraryView::syncImportSheet() {
    if (model_->showImport() && !sheet_ && host_) {
        auto* sheet = new ImportCatalogsSheet(app_, router_, services_);
        sheet_ = sheet;
        // The sheet is captured by value, so the dismissal reaches that widget even if sheet_ has
        // changed; the model is told afterwards so that showImport() turns false.
        connect(sheet, &ImportCatalogsSheet::dismissRequested, this, [this, sheet] {
            if (host_) host_->dismiss(sheet);
            model_->importSheetClosed();
        });
        host_->present(sheet);
    }
}

}  // namespace orvane::library
