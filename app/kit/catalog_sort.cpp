/*
 * Maps the catalog order between its enum, its stored text and its shown title, sorts training and
 * found catalogs by it, and provides a picker that writes the choice into the kit settings'
 * defaults. Reading never rewrites a stored value: anything other than the exact text "name" reads
 * as recent. The picker keeps no order of its own; it rereads the setting on every refresh and
 * refreshes on setting, accent and appearance changes, so every picker shows the same choice.
 */
#include "app/kit/catalog_sort.h"

#include <QHBoxLayout>
#include <QMenu>

#include <algorithm>

#include "app/kit/icons.h"
#include "app/kit/kit_settings.h"
#include "app/kit/localization.h"
#include "app/kit/page_header.h"
#include "app/kit/palette.h"
#include "app/kit/appearance.h"
#include "core/base/defaults.h"
#include "core/base/natural_order.h"

namespace orvane::kit {

// Matching is exact and case-sensitive; any other text, the empty one included, gives no order.
std::optional<CatalogSort> catalogSortFromStored(std::string_view text) {
    if (text == "recent") return CatalogSort::recent;
    if (text == "name") return CatalogSort::name;
    return std::nullopt;
}

const char* storedText(CatalogSort sort) { return sort == CatalogSort::name ? "name" : "recent"; }

QString catalogSortTitle(CatalogSort sort) {
    return sort == CatalogSort::name ? localized("Nume") : localized("Recente");
}

CatalogSort catalogSortSetting(const Defaults& defaults) {
    // An absent value, a non-text value or any text other than "name" all read as recent.
    return defaults.textValue(DefaultsKeys::catalogSort) == std::optional<std::string>("name") ? CatalogSort::name
                                                                                                : CatalogSort::recent;
}

void storeCatalogSort(Defaults& defaults, CatalogSort sort) { defaults.set(DefaultsKeys::catalogSort, storedText(sort)); }

int compareCatalogNames(std::string_view a, std::string_view b) { return NaturalOrder::collate(a, b); }

// Both sorts are stable, so equal names or equal dates keep their incoming order; recent puts the
// newest import first.
std::vector<TrainingCatalog> sortTrainingCatalogs(std::vector<TrainingCatalog> catalogs, CatalogSort sort) {
    if (sort == CatalogSort::name)
        std::stable_sort(catalogs.begin(), catalogs.end(), [](const TrainingCatalog& a, const TrainingCatalog& b) {
            return compareCatalogNames(a.name, b.name) < 0;
        });
    else
        std::stable_sort(catalogs.begin(), catalogs.end(),
                         [](const TrainingCatalog& a, const TrainingCatalog& b) { return a.imported > b.imported; });
    return catalogs;
}

std::vector<FoundCatalog> sortFoundCatalogs(std::vector<FoundCatalog> catalogs, CatalogSort sort) {
    if (sort == CatalogSort::name)
        std::stable_sort(catalogs.begin(), catalogs.end(), [](const FoundCatalog& a, const FoundCatalog& b) {
            return compareCatalogNames(a.name(), b.name()) < 0;
        });
    else
        std::stable_sort(catalogs.begin(), catalogs.end(),
                         [](const FoundCatalog& a, const FoundCatalog& b) { return a.modified > b.modified; });
    return catalogs;
}

CatalogSortPicker::CatalogSortPicker(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Fixed label width of 210.
    label_ = new DropdownLabel(QString(), 210);
    row->addWidget(label_);
    menu_ = new QMenu(this);
    for (CatalogSort sort : allCatalogSorts) {
        // Actions start empty and refresh fills them by index, so the menu order must match
        // allCatalogSorts.
        QAction* action = menu_->addAction(QString());
        // Choosing only stores the setting; the label and check mark change when KitSettings
        // reports the change.
        connect(action, &QAction::triggered, this, [sort] { storeCatalogSort(KitSettings::instance().defaults(), sort); });
    }
    connect(label_, &QAbstractButton::clicked, this, [this] {
        // Refreshes before showing so the titles and check mark match the setting, then opens 4
        // below the label.
        refresh();
        menu_->popup(label_->mapToGlobal(QPoint(0, label_->height() + 4)));
    });
    connect(&KitSettings::instance(), &KitSettings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(DefaultsKeys::catalogSort) || key == QLatin1String("accentIndex") ||
            key == QLatin1String("appearance"))
            refresh();
    });
    connect(&Appearance::instance(), &Appearance::changed, this, &CatalogSortPicker::refresh);
    refresh();
}

CatalogSort CatalogSortPicker::current() const { return catalogSortSetting(KitSettings::instance().defaults()); }

QMenu* CatalogSortPicker::menu() const {
    // Refreshes even though the method is const, so callers always see current titles and icons.
    const_cast<CatalogSortPicker*>(this)->refresh();
    return menu_;
}

void CatalogSortPicker::refresh() {
    const CatalogSort now = current();
    label_->setText(localized("Sortare") + QStringLiteral(": ") + catalogSortTitle(now));
    const auto actions = menu_->actions();
    const QColor ink = primaryLabelColor.resolve(Appearance::instance().isDark());
    // Stops at the shorter of the two lists.
    for (std::size_t i = 0; i < allCatalogSorts.size() && i < std::size_t(actions.size()); ++i) {
        QAction* action = actions[qsizetype(i)];
        action->setText(catalogSortTitle(allCatalogSorts[i]));
        // The current order carries a check mark before its title; the other shows its title alone.
        action->setIcon(allCatalogSorts[i] == now ? QIcon(icons::pixmap(QStringLiteral("checkmark"), QSize(14, 14), ink, 2.0))
                                                  : QIcon());
    }
}

}  // namespace orvane::kit
