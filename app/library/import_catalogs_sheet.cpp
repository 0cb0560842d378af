/*
 * A sheet for importing catalogs. The constructor builds a fixed-width glass sheet with a header,
 * a profile row, a search row, a scrolling list, a switch, a footer and a caption, and connects
 * each control to an ImportSheetModel that the sheet owns. User actions only go to the model. The
 * model's changed signal, a change of the catalogSort setting and any appearance change all run
 * refresh, which reads every label, enabled state and the progress back from the model and then
 * rebuilds the list rows through refreshList and makeRow. The model's dismissRequested is passed
 * on as the sheet's own signal.
 */
#include "app/library/import_catalogs_sheet.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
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
#include "app/library/library_texts.h"
#include "app/library/library_widgets.h"
#include "app/model/app_model.h"

namespace orvane::library {

namespace {

// Maps a row's mark tone to a colour; faint is the muted colour at half alpha, and a tone outside
// the four listed gives a default QColor.
QColor markColor(FoundRow::MarkTone tone) {
    switch (tone) {
        case FoundRow::MarkTone::muted: return resolved(kit::mutedColor);
        case FoundRow::MarkTone::faint: return kit::withAlpha(resolved(kit::mutedColor), 0.5);
        case FoundRow::MarkTone::accent: return resolved(kit::accentColor());
        case FoundRow::MarkTone::success: return resolved(kit::okColor);
    }
    return {};
}

// Maps a row's mark to the icon name drawn for it, or an empty string for a mark not listed.
QString markSymbol(FoundRow::Mark mark) {
    switch (mark) {
        case FoundRow::Mark::circle: return QStringLiteral("circle");
        case FoundRow::Mark::minusCircle: return QStringLiteral("minus.circle");
        case FoundRow::Mark::checkmark: return QStringLiteral("checkmark.circle.fill");
    }
    return {};
}

// White whose alpha is read from the appearance when called: int(0.09 * 255) = 22 in dark and
// int(0.62 * 255) = 158 otherwise.
QColor softFill() {
    const bool dark = kit::Appearance::instance().isDark();
    return QColor(255, 255, 255, int((dark ? 0.09 : 0.62) * 255));
}

}  // namespace

ImportCatalogsSheet::ImportCatalogsSheet(model::AppModel& app, model::Router& router, ImportSheetServices services,
                                         QWidget* parent)
    : kit::GlassSheet(true, parent) {
    setProperty("sheetTitle", kit::localized("Importă cataloage"));
    setFixedWidth(sheetWidth);
    // The model is a child of the sheet and is made before any connection below refers to it.
    model_ = new ImportSheetModel(app, router, std::move(services), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(16);

    // 1. Header.
    const SheetHeading heading =
        sheetHeading(QStringLiteral("square.and.arrow.down"), kit::localized("Importă cataloage"), "status");
    auto* header = heading.row;
    status_ = heading.subtitle;
    header->addStretch(1);
    spinner_ = busyIndicator();
    header->addWidget(spinner_);
    // A change of the sort this picker sets reaches the sheet through the settings signal
    // connected below.
    header->addWidget(new kit::CatalogSortPicker);
    header->addSpacing(36);
    outer->addLayout(header);

    // 2. Profile row.
    auto* profileRow = kit::GlassFrame::group(14);
    auto* pr = new QHBoxLayout(profileRow);
    pr->setContentsMargins(12, 10, 12, 10);
    pr->setSpacing(12);
    pr->addWidget(new kit::IconTile(QStringLiteral("slider.horizontal.3"), 36, true));
    auto* prText = new QVBoxLayout;
    prText->setSpacing(1);
    prText->addWidget(
        kit::selectableLabel(kit::localized("Cu cataloagele importate antrenezi profilul"), 13.5, QFont::DemiBold));
    prText->addWidget(kit::selectableLabel(kit::localized("Alege profilul din meniu"), 11, QFont::Normal, true));
    pr->addLayout(prText);
    pr->addStretch(1);
    profileLabel_ = new kit::DropdownLabel(QString(), 230);
    profileLabel_->setObjectName("profileMenu");
    profileMenu_ = new QMenu(profileLabel_);
    // The menu is rebuilt on every click, so it lists the model's profiles and check marks as they
    // are now, and it opens just below the label.
    connect(profileLabel_, &QAbstractButton::clicked, this, [this] {
        fillProfileMenu();
        profileMenu_->popup(profileLabel_->mapToGlobal(QPoint(0, profileLabel_->height())));
    });
    pr->addWidget(profileLabel_);
    outer->addWidget(profileRow);

    // 3. Search row.
    auto* searchRow = new QWidget;
    searchRow->setObjectName("searchRow");
    auto* sr = new QHBoxLayout(searchRow);
    sr->setContentsMargins(12, 9, 12, 9);
    sr->setSpacing(8);
    sr->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), 13, resolved(kit::mutedColor)));
    search_ = new QLineEdit;
    search_->setObjectName("search");
    search_->setFrame(false);
    search_->setFont(kit::uiFont(13));
    search_->setPlaceholderText(kit::localized("Caută după nume sau folder"));
    search_->setStyleSheet(QStringLiteral("background:transparent;"));
    // textEdited fires only on user edits, not on text set from code, so the query is sent to the
    // model only when the user types.
    connect(search_, &QLineEdit::textEdited, model_, &ImportSheetModel::setQuery);
    sr->addWidget(search_, 1);
    selectAll_ = new QPushButton;
    selectAll_->setObjectName("selectAll");
    selectAll_->setFlat(true);
    selectAll_->setCursor(Qt::PointingHandCursor);
    selectAll_->setFont(kit::uiFont(13, QFont::Medium));
    connect(selectAll_, &QPushButton::clicked, model_, &ImportSheetModel::toggleSelectAll);
    sr->addWidget(selectAll_);
    // The soft fill is written into the style sheet once, here, with the appearance in effect at
    // construction.
    searchRow->setStyleSheet(QStringLiteral("#searchRow{background:%1;border-radius:8px;}").arg(cssColor(softFill())));
    outer->addWidget(searchRow);

    // 4. List.
    listContent_ = new QWidget;
    listContent_->setObjectName("listContent");
    listContent_->setAttribute(Qt::WA_TranslucentBackground);
    listContent_->setStyleSheet(QStringLiteral("#listContent{background:transparent;}"));
    list_ = new QVBoxLayout(listContent_);
    // The 4 on the right keeps the rows off the scroll bar.
    list_->setContentsMargins(0, 0, 4, 0);
    list_->setSpacing(8);
    // Its set height, or less in a low window: the list is the part of the sheet that gives way.
    auto* scroll = new kit::SheetScrollArea(listContent_);
    scroll->setObjectName("list");
    // The same value is passed as both ends of the range.
    scroll->setHeightRange(listHeight, listHeight);
    // The list keeps the sheet at its width: the column's fixed size follows its widest part, and the
    // rows give way (their folders cut shorter) rather than widen the sheet or lose their dates.
    scroll->setFixedWidth(sheetWidth - 2 * 24);
    // Keeping the scroll bar always on reserves its width, so the rows keep one width whether or
    // not the list overflows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll, 1);

    // 5. Switch row.
    invalidSwitch_ = new QCheckBox;
    invalidSwitch_->setObjectName("showInvalid");
    invalidSwitch_->setFont(kit::uiFont(12));
    kit::setMutedText(invalidSwitch_);
    // refresh sets the checked state back from the model, and toggled fires only when that state
    // actually changes, so it does not echo an unchanged value.
    connect(invalidSwitch_, &QCheckBox::toggled, model_, &ImportSheetModel::setShowInvalid);
    outer->addWidget(invalidSwitch_);

    // 6. Footer.
    auto* footer = new QWidget;
    // The kit buttons in the footer read this property from their surroundings, which sets their
    // size.
    footer->setProperty("controlSize", "large");
    auto* fr = new QHBoxLayout(footer);
    fr->setContentsMargins(0, 0, 0, 0);
    fr->setSpacing(10);
    choose_ = new kit::KitButton(kit::localized("Alege manual…"), kit::ButtonLook::outline);
    choose_->setObjectName("chooseManually");
    connect(choose_, &QAbstractButton::clicked, model_, &ImportSheetModel::chooseCatalogFiles);
    fr->addWidget(choose_);
    fr->addStretch(1);
    progressBar_ = new QProgressBar;
    progressBar_->setObjectName("progress");
    progressBar_->setFixedWidth(140);
    progressBar_->setTextVisible(false);
    // The bar carries no text; the done and total counts go to the label beside it.
    progressBar_->setFixedHeight(6);
    fr->addWidget(progressBar_);
    progressText_ = kit::selectableLabel(QString(), 12, QFont::Normal, true);
    progressText_->setObjectName("progressText");
    fr->addWidget(progressText_);
    cancel_ = new kit::KitButton(kit::localized("Anulează"), kit::ButtonLook::outline);
    cancel_->setObjectName("cancel");
    connect(cancel_, &QAbstractButton::clicked, model_, &ImportSheetModel::dismiss);
    fr->addWidget(cancel_);
    import_ = new kit::KitButton(kit::localized("Importă"), kit::ButtonLook::accent);
    import_->setObjectName("import");
    connect(import_, &QAbstractButton::clicked, model_, &ImportSheetModel::importSelected);
    fr->addWidget(import_);
    outer->addWidget(footer);

    // 7. Caption.
    auto* caption = kit::selectableLabel(
        kit::localized("Cataloagele se copiază în aplicație (verificat SHA-256); originalele nu se "
                       "modifică. Lightroom trebuie să fie închis."),
        11, QFont::Normal, true);
    caption->setWordWrap(true);
    outer->addWidget(caption);

    // The close button floats over the sheet rather than sitting in a layout, and its click asks
    // the model to dismiss.
    close_ = kit::SheetCloseButton::overlay(this);
    connect(close_, &kit::SheetCloseButton::clicked, model_, &ImportSheetModel::dismiss);

    connect(model_, &ImportSheetModel::changed, this, &ImportCatalogsSheet::refresh);
    connect(model_, &ImportSheetModel::dismissRequested, this, &ImportCatalogsSheet::dismissRequested);
    connect(&kit::KitSettings::instance(), &kit::KitSettings::changed, this, [this](const QString& key) {
        // Only the catalog sort key rebuilds the sheet; other settings are ignored here.
        if (key == QLatin1String(DefaultsKeys::catalogSort)) refresh();
    });
    connect(&kit::Appearance::instance(), &kit::Appearance::changed, this, [this] { refresh(); });
    // The first refresh runs before the model starts, so every label and row has its state before
    // any work begins.
    refresh();
    model_->start();
}

void ImportCatalogsSheet::fillProfileMenu() {
    // clear deletes the menu's earlier actions and their connections with them, so a choice is
    // never connected twice.
    profileMenu_->clear();
    const auto picked = model_->pickedProfile();
    const QIcon check(kit::icons::pixmap(QStringLiteral("checkmark"), QSize(14, 14), resolved(kit::mutedColor), 2.0));
    // Every profile in the model's order, then the choice of none.
    for (const Profile& p : model_->profiles()) {
        QAction* item = profileMenu_->addAction(QString::fromStdString(p.name));
        // Only the profile whose id matches the picked one gets the check mark; with nothing
        // picked, none of them does.
        if (picked && picked->id == p.id) item->setIcon(check);
        // The id is captured by value, so each action picks the profile it was built for.
        connect(item, &QAction::triggered, model_, [this, id = p.id] { model_->pickProfile(id); });
    }
    profileMenu_->addSeparator();
    // The choice of no profile comes last, after a separator, and is checked when the model has no
    // profile.
    QAction* none = profileMenu_->addAction(kit::localized("Doar importă, fără profil"));
    if (model_->noProfile()) none->setIcon(check);
    connect(none, &QAction::triggered, model_, &ImportSheetModel::pickNoProfile);
}

void ImportCatalogsSheet::refresh() {
    // An import is taken to be under way exactly while the model reports progress.
    const bool importing = model_->progress().has_value();
    status_->setText(model_->statusLine());
    spinner_->setVisible(model_->showsSpinner());
    profileLabel_->setText(model_->profileMenuTitle());
    selectAll_->setText(model_->selectAllTitle());
    selectAll_->setEnabled(model_->canSelectAll());
    // The style is rebuilt on each refresh so the accent follows the appearance; disabled, the
    // text uses the accent at 0.4 alpha.
    selectAll_->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;background:transparent;}"
                                             "QPushButton:disabled{color:%2;}")
                                  .arg(cssColor(resolved(kit::accentColor())),
                                       cssColor(kit::withAlpha(resolved(kit::accentColor()), 0.4))));
    invalidSwitch_->setVisible(model_->showsInvalidSwitch());
    invalidSwitch_->setText(model_->invalidSwitchTitle());
    invalidSwitch_->setChecked(model_->showInvalid());
    // Choosing files, cancelling and the close button's look all follow canClose.
    choose_->setEnabled(model_->canClose());
    cancel_->setEnabled(model_->canClose());
    close_->setDisabledLook(!model_->canClose());
    import_->setText(model_->importTitle());
    import_->setEnabled(model_->canImport());
    progressBar_->setVisible(importing);
    progressText_->setVisible(importing);
    if (const auto p = model_->progress()) {
        // The pair is read as done and total; the top of the range is at least 1 and the value is
        // clamped to it, so (3, 0) gives a range 0 to 1 with value 1.
        progressBar_->setRange(0, std::max(p->second, 1));
        progressBar_->setValue(std::min(p->first, std::max(p->second, 1)));
        progressText_->setText(withNumbers(QT_TRID_NOOP("%1 din %2"), {p->first, p->second}));
    }
    // The import title can change length, so the layout is told to ask for the button's size hint
    // again.
    import_->updateGeometry();
    refreshList();
}

void ImportCatalogsSheet::refreshList() {
    // A scroll area puts its widget inside its viewport, so the area is the content's grandparent;
    // if the cast fails, the position is not kept.
    auto* scroll = qobject_cast<QScrollArea*>(listContent_->parentWidget()->parentWidget());
    // The scroll position is saved before the rebuild and put back after it, so the list does not
    // jump to the top.
    const int at = scroll ? scroll->verticalScrollBar()->value() : 0;
    // Every item is taken out, including the stretch added on the last pass, which has no widget
    // and is only deleted.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // The row whose click led here may still be inside its clicked signal, so it is hidden
            // now and deleted only on a later turn of the event loop.
            w->deleteLater();
        }
        delete item;
    }
    // Shown at once, not on the next turn of the loop, so the list never shows a gap.
    for (const FoundCatalog& c : model_->filteredFoundCatalogs()) {
        // One row per catalog in the model's filtered order.
        QWidget* row = makeRow(c);
        list_->addWidget(row);
        row->show();
    }
    const QString empty = model_->emptyText();
    // The centred empty text, at least 120 high, is added only when the model gives some.
    if (!empty.isEmpty()) {
        auto* e = kit::selectableLabel(empty, 13, QFont::Normal, true);
        e->setObjectName("emptyText");
        e->setAlignment(Qt::AlignCenter);
        e->setMinimumHeight(120);
        list_->addWidget(e);
        e->show();
    }
    // The stretch goes last, so the rows pack at the top of the list.
    list_->addStretch(1);
    // QScrollBar clamps the value to its range, so a shorter list cannot take a position past its
    // end.
    if (scroll) scroll->verticalScrollBar()->setValue(at);
}

QWidget* ImportCatalogsSheet::makeRow(const FoundCatalog& catalog) {
    // The model decides the row's state, marks, pill and opacity; this method only lays them out.
    const FoundRow r = model_->row(catalog);
    auto* row = new FillButton;
    row->setObjectName("catalogRow");
    // As wide as the list, never wider: a button's own policy would hold it at its full hint.
    row->setSizePolicy(QSizePolicy::Preferred, row->sizePolicy().verticalPolicy());
    // The row's data is also kept as dynamic properties, readable from the widget by name.
    row->setProperty("path", QString::fromStdString(catalog.id()));
    row->setProperty("state", int(r.state));
    row->setProperty("pill", r.pill);
    row->setProperty("detail", r.detail);
    row->setProperty("sameName", r.sameName);
    row->setProperty("mark", markSymbol(r.mark));
    const QColor accent = resolved(kit::accentColor());
    // A selected row gets the accent at 0.16 alpha as its fill and the accent as its border; any
    // other row gets the soft fill and a transparent border.
    row->setLook(r.selected ? kit::withAlpha(accent, 0.16) : softFill(), r.selected ? accent : QColor(Qt::transparent),
                 1.5, 8);
    // Only the cursor follows selectable: the click is connected in either case and goes to the
    // model with the catalog's path.
    row->setCursor(r.selectable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const std::string path = catalog.id();
    // The path is copied into the lambda, so it stays valid after the catalog reference has gone.
    connect(row, &QAbstractButton::clicked, model_, [this, path] { model_->toggle(path); });

    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 9, 12, 9);
    h->setSpacing(12);
    h->addWidget(symbolLabel(markSymbol(r.mark), 20, markColor(r.markTone)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto* name = elidedLabel(QString::fromStdString(catalog.name()), 14, QFont::DemiBold, false, Qt::ElideRight,
                             r.sameName ? 240 : 340);
    // With no text interaction, presses on the labels reach the row button instead of starting a
    // text selection.
    name->setTextInteractionFlags(Qt::NoTextInteraction);
    nameLine->addWidget(name);
    if (r.sameName) {
        auto* badge = new QWidget;
        badge->setObjectName("sameNameBadge");
        auto* b = new QHBoxLayout(badge);
        b->setContentsMargins(8, 3, 8, 3);
        b->setSpacing(4);
        b->addWidget(symbolLabel(QStringLiteral("square.on.square"), 10, resolved(kit::mutedColor)));
        auto* bt = kit::selectableLabel(kit::localized("același nume"), 11, QFont::Medium, true);
        bt->setTextInteractionFlags(Qt::NoTextInteraction);
        b->addWidget(bt);
        QColor primary = resolved(kit::primaryLabelColor);
        badge->setStyleSheet(QStringLiteral("#sameNameBadge{background:%1;border-radius:9px;}")
                                 .arg(cssColor(kit::withAlpha(primary, 0.07))));
        badge->setToolTip(kit::localized("Alt catalog cu același nume există în alt folder"));
        nameLine->addWidget(badge);
    }
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    // Middle elision keeps both the start and the end of the folder path.
    auto* folder = elidedLabel(QString::fromStdString(catalog.folder()), 11, QFont::Normal, true, Qt::ElideMiddle, 380);
    folder->setTextInteractionFlags(Qt::NoTextInteraction);
    texts->addWidget(folder);
    h->addLayout(texts, 1);
    h->addSpacing(12);
    // While the row has a spinner, it takes the place of the pill and the detail.
    if (r.spinner) {
        h->addWidget(busyIndicator());
    } else {
        auto* status = new QVBoxLayout;
        status->setSpacing(2);
        auto* pill = new kit::StatusPill(r.pill, r.pillSymbol, r.pillKind);
        pill->setObjectName("pill");
        status->addWidget(pill, 0, Qt::AlignRight);
        if (!r.detail.isEmpty()) {
            auto* detail = kit::selectableLabel(r.detail, 10, QFont::Normal, true);
            detail->setTextInteractionFlags(Qt::NoTextInteraction);
            status->addWidget(detail, 0, Qt::AlignRight);
        }
        h->addLayout(status);
    }
    auto* date = kit::selectableLabel(catalogDateText(catalog.modified), 11, QFont::Normal, true);
    date->setTextInteractionFlags(Qt::NoTextInteraction);
    // A fixed, right-aligned width lines the dates up in one column across all rows.
    date->setFixedWidth(84);
    date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(date);
    // An opacity effect is added only when the row is to be drawn faded.
    if (r.opacity < 1.0) {
        auto* effect = new QGraphicsOpacityEffect(row);
        effect->setOpacity(r.opacity);
        row->setGraphicsEffect(effect);
    }
    return row;
}

void ImportCatalogsSheet::keyPressEvent(QKeyEvent* event) {
    // Return is the import button: nothing while it is disabled (no tick, or an import under way).
    const bool handled = handleSheetKeys(
        event, [this] { if (import_->isEnabled()) model_->importSelected(); }, [this] { model_->dismiss(); });
    // Keys the sheet does not handle go on to GlassSheet's own handling.
    if (!handled) kit::GlassSheet::keyPressEvent(event);
}

}  // namespace orvane::library
