/*
 * Presents the level choice for one options binding. It derives the current level, the pill list
 * and a summary of the enabled functions from the stored flags. It forwards the binding's changed
 * signal, so views re-read after any edit. The customize flag lives only in this object, and
 * toggling it emits the same changed signal.
 */
#include "app/options/option_levels_model.h"

#include <QStringList>

#include "app/kit/localization.h"

namespace orvane::options {

OptionLevelsModel::OptionLevelsModel(OptionsBinding& binding, bool showCustomizeLink, QObject* parent)
    : QObject(parent), binding_(binding), showCustomizeLink_(showCustomizeLink) {
    connect(&binding_, &OptionsBinding::changed, this, &OptionLevelsModel::changed);
}

QString OptionLevelsModel::levelTitle(Level level) {
    switch (level) {
        case Level::none: return kit::localized("Fără");
        case Level::recommended: return kit::localized("Recomandat");
        case Level::complete: return kit::localized("Complet");
        case Level::custom: return kit::localized("Personalizat");
    }
    return {};
}

// The three fixed levels are always offered. The custom pill is appended only while level()
// reports custom, so the list holds three or four entries.
std::vector<LevelPill> OptionLevelsModel::pills() const {
    std::vector<LevelPill> items;
    for (Level l : {Level::none, Level::recommended, Level::complete}) items.push_back({l, levelTitle(l)});
    if (level() == Level::custom) items.push_back({Level::custom, levelTitle(Level::custom)});
    return items;
}

QString OptionLevelsModel::summary() const {
    const LevelOptions o = levelOptions(binding_.defaults());
    QStringList phrases;
    if (o.profile) phrases << kit::localized("Corecție obiectiv");
    if (o.noise) phrases << kit::localized("Reducere zgomot");
    if (o.straighten) phrases << kit::localized("Îndreptare");
    if (o.skin) phrases << kit::localized("Netezire piele");
    if (o.subject) phrases << kit::localized("Mască subiect");
    if (phrases.isEmpty()) return kit::localized("Nicio funcție suplimentară");
    return phrases.join(QStringLiteral(", "));
}

void OptionLevelsModel::toggleCustomize() {
    customize_ = !customize_;
    emit changed();
}

}  // namespace orvane::options
