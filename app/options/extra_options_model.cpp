/*
 * Backs the extra-options panel. Static tables hold the rows, sliders and crop modes with
 * untranslated string-table ids. ExtraOptionsModel reads and writes the option values through
 * OptionsBinding and re-emits its changed signal. Every method that writes to the binding returns
 * early while disabled_ is set. The showBeta option decides how many retouch rows, and so group
 * members, appear. The state that belongs to the view alone, the open retouch section and the
 * guide flag, lives in the model, and the model emits changed for it itself.
 */
#include "app/options/extra_options_model.h"

#include <algorithm>
#include <cmath>

#include "app/kit/localization.h"
#include "app/options/option_settings.h"

namespace orvane::options {

// With on = 2 and size = 3, the text reads "2 din 3 active".
QString GroupStatus::text() const { return kit::localized("%1 din %2 active").arg(on).arg(size); }

QString GroupStatus::buttonTitle() const {
    return allOn() ? kit::localized("Deselectează grupul") : kit::localized("Selectează grupul");
}

const std::vector<CropModeEntry>& cropModeTitles() {
    using M = CropSettings::Mode;
    // Built once, on the first call; the texts stay as ids and are translated where they are
    // shown.
    static const std::vector<CropModeEntry> table = {
        {M::none, QT_TRID_NOOP("Fără decupare"), QT_TRID_NOOP("Fotografiile nu se decupează.")},
        {M::original, QT_TRID_NOOP("Raport original"),
         QT_TRID_NOOP("Păstrează strict raportul fotografiei originale, inclusiv la îndreptare și reîncadrare.")},
        {M::ratio, QT_TRID_NOOP("Raport fix"), QT_TRID_NOOP("Format din listă, decupare centrată.")},
        {M::custom, QT_TRID_NOOP("Raport personalizat"), QT_TRID_NOOP("Lățime : înălțime, și pe cadrele verticale.")},
        {M::bottom, QT_TRID_NOOP("Decupare jos (grupuri)"),
         QT_TRID_NOOP(
             "Reduce spațiul de sub picioare și strânge lateral proporțional. Raportul original se păstrează.")}};
    return table;
}

ExtraOptionsModel::ExtraOptionsModel(OptionsBinding& binding, bool disabled, bool mergeFirstGroup, bool framed,
                                     QObject* parent)
    : QObject(parent), binding_(binding), disabled_(disabled), mergeFirstGroup_(mergeFirstGroup), framed_(framed) {
    // Binding changes are forwarded as this model's own changed, so a view needs to watch only one
    // signal.
    connect(&binding_, &OptionsBinding::changed, this, &ExtraOptionsModel::changed);
}

void ExtraOptionsModel::setDisabled(bool disabled) {
    if (disabled_ == disabled) return;
    disabled_ = disabled;
    emit changed();
}

const std::vector<OptionRow>& ExtraOptionsModel::firstGroupRows() {
    static const std::vector<OptionRow> rows = {
        {keys::profile, QT_TRID_NOOP("Corecție profil obiectiv"), "camera.aperture",
         QT_TRID_NOOP(
             "Bifează „Enable Profile Corrections” în Lightroom; profilul obiectivului îl alege Lightroom. Corectează "
             "distorsiunea și vignetarea."),
         false},
        {keys::noise, QT_TRID_NOOP("Reducere zgomot"), "waveform",
         QT_TRID_NOOP(
             "Aplică reducerea zgomotului de la ISO 1600 inclusiv și o crește progresiv la ISO mai mare; sub ISO 1600 "
             "rămâne cea din presetul tău."),
         false},
        {keys::straighten, QT_TRID_NOOP("Îndreptare"), "level",
         QT_TRID_NOOP("Îndreaptă cadrele înclinate; doar cele cu linii lungi și clare, restul rămân neatinse."),
         false}};
    return rows;
}

const std::vector<OptionRow>& ExtraOptionsModel::allRetouchRows() {
    static const std::vector<OptionRow> all = {
        {keys::skin, QT_TRID_NOOP("Netezire piele"), "face.smiling",
         QT_TRID_NOOP("Reduce textura și claritatea pe fețe (fără ochi, sprâncene, buze); apare în Lightroom ca mască "
                      "de pensulă, "
                      "cu intensitate reglabilă."),
         false},
        {keys::subject, QT_TRID_NOOP("Mască subiect"), "person.crop.rectangle",
         QT_TRID_NOOP("Creează în Lightroom o mască pe persoanele din cadru, separată de fundal. Nu schimbă nimic "
                      "singură: alegi "
                      "tu în Lightroom ce ajustezi pe ea."),
         false},
        {keys::faceLevel, QT_TRID_NOOP("Egalizează fețele"), "sun.max",
         QT_TRID_NOOP(
             "Ajustează expunerea fiecărei fotografii după fețele din prim-planul ei, ca să ajungă la o luminozitate "
             "corectă a pielii; schimbă Exposure-ul fotografiei, fără măști."),
         true},
        {keys::teeth, QT_TRID_NOOP("Albire dinți"), "mouth",
         QT_TRID_NOOP("La fotografiile cu zâmbet; apare în Lightroom ca mască de pensulă, cu intensitate reglabilă."),
         true},
        {keys::smart, QT_TRID_NOOP("Reîncadrare inteligentă"), "viewfinder",
         QT_TRID_NOOP("Strânge cadrul în jurul persoanelor (mai puțin spațiu deasupra) și scoate persoana tăiată de "
                      "margine, fără "
                      "să taie capete sau mâini. Are prioritate față de decuparea de mai jos."),
         true}};
    return all;
}

std::vector<OptionRow> ExtraOptionsModel::retouchRows() const {
    const auto& all = allRetouchRows();
    if (showBeta()) return all;
    // Without beta, only the first two entries, skin and subject, are shown. Reordering the table
    // changes which rows are hidden.
    return {all[0], all[1]};
}

const OptionRow& ExtraOptionsModel::betaSwitchRow() {
    static const OptionRow row{keys::showBeta, QT_TRID_NOOP("Afișează funcțiile beta"), "flask",
                               QT_TRID_NOOP("Funcțiile beta sunt în testare: pot da rezultate mai puțin precise."),
                               false};
    return row;
}

const std::vector<SliderSpec>& ExtraOptionsModel::skinSliders() {
    static const std::vector<SliderSpec> sliders = {
        {keys::skinTexture, QT_TRID_NOOP("Textură"), 0, 100, skinParamBase},
        {keys::skinClarity, QT_TRID_NOOP("Claritate"), 0, 100, skinParamBase},
        {keys::skinSharpness, QT_TRID_NOOP("Ascuțime"), 0, 100, skinParamBase}};
    return sliders;
}

const SliderSpec& ExtraOptionsModel::faceLevelSlider() {
    static const SliderSpec s{keys::faceLevelAmount, QT_TRID_NOOP("Intensitate"), 1, 100, faceLevelAmountBase};
    return s;
}

const SliderSpec& ExtraOptionsModel::teethSlider() {
    static const SliderSpec s{keys::teethAmount, QT_TRID_NOOP("Intensitate"), 1, 100, teethAmountBase};
    return s;
}

// A key without sliders gives an empty list.
std::vector<SliderSpec> ExtraOptionsModel::slidersOf(const std::string& key) {
    if (key == keys::skin) return skinSliders();
    if (key == keys::faceLevel) return {faceLevelSlider()};
    if (key == keys::teeth) return {teethSlider()};
    return {};
}

std::vector<std::string> ExtraOptionsModel::firstGroup() const { return {keys::profile, keys::noise, keys::straighten}; }

// Follows retouchRows, so the group button and the count touch only the rows on show.
std::vector<std::string> ExtraOptionsModel::retouchGroup() const {
    std::vector<std::string> group;
    for (const auto& row : retouchRows()) group.emplace_back(row.key);
    return group;
}

// Example: if profile and noise are on and straighten is off, the status is on = 2, size = 3.
GroupStatus ExtraOptionsModel::status(const std::vector<std::string>& group) const {
    GroupStatus s;
    s.size = static_cast<int>(group.size());
    for (const auto& key : group) s.on += isOn(key) ? 1 : 0;
    return s;
}

// If every key is on, all of them are turned off. Otherwise all are turned on: with 2 of 3 on, the
// third is switched on and the other two are written true again.
void ExtraOptionsModel::pressGroupButton(const std::vector<std::string>& group) {
    if (disabled_) return;
    const bool allOn = status(group).allOn();
    for (const auto& key : group) binding_.setBoolean(key, !allOn);
}

void ExtraOptionsModel::toggle(const std::string& key) {
    if (disabled_) return;
    binding_.setBoolean(key, !isOn(key));
}

void ExtraOptionsModel::setShowBeta(bool on) {
    if (disabled_) return;
    binding_.setBoolean(keys::showBeta, on);
}

// Opens the retouch section the first time only. It never closes it, and it emits nothing when the
// section is already open.
void ExtraOptionsModel::appeared() {
    if (retouchOpen_) return;
    retouchOpen_ = true;
    emit changed();
}

void ExtraOptionsModel::toggleRetouch() {
    if (disabled_) return;
    retouchOpen_ = !retouchOpen_;
    emit changed();
}

void ExtraOptionsModel::setShowGuide(bool show) {
    // Hiding the guide is allowed even while disabled, but showing it is not.
    if (show == showGuide_ || (show && disabled_)) return;
    showGuide_ = show;
    emit changed();
}

double ExtraOptionsModel::sliderValue(const SliderSpec& s) const { return binding_.number(s.key, s.base); }

QString ExtraOptionsModel::sliderText(double value, const SliderSpec& s) {
    // Whatever the settings import stored, the row shows a whole number: a value without one (not
    // finite, or beyond a 64-bit integer) shows the slider's end, NaN its base.
    if (std::isnan(value)) value = s.base;
    // Example for a 0 to 100 slider: +inf shows 100, -inf shows 0, 1e19 shows 100, 42.9 shows 42
    // and -3.7 shows -3. The 9e18 limit keeps the cast to long long in range.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18) value = std::clamp(value, s.min, s.max);
    return QString::number(static_cast<long long>(std::trunc(value)));
}

void ExtraOptionsModel::setSlider(const SliderSpec& s, double value) {
    if (disabled_ || !std::isfinite(value)) return;
    // The value is rounded first and then clamped. On the face-level slider, with a minimum of 1,
    // 0.4 rounds to 0 and is stored as 1, while 150 is stored as 100. Non-finite input is ignored.
    binding_.setNumber(s.key, std::clamp(std::round(value), s.min, s.max));
}

void ExtraOptionsModel::resetSlider(const SliderSpec& s) {
    if (disabled_) return;
    binding_.setNumber(s.key, s.base);
}

// The mode is read back through cropOption from the binding's defaults, not from a field of this
// model.
CropSettings::Mode ExtraOptionsModel::cropMode() const { return cropOption(binding_.defaults()).mode; }

const CropModeEntry& ExtraOptionsModel::cropEntry() const {
    const auto mode = cropMode();
    for (const auto& e : cropModeTitles())
        if (e.mode == mode) return e;
    // A stored mode that matches no entry falls back to the first entry, none.
    return cropModeTitles().front();
}

void ExtraOptionsModel::setCropMode(CropSettings::Mode mode) {
    if (disabled_) return;
    // The mode is stored as its text form from toText.
    binding_.setText(keys::cropMode, std::string(toText(mode)));
}

std::string ExtraOptionsModel::cropRatio() const { return binding_.text(keys::cropRatio, cropRatioDefault); }

void ExtraOptionsModel::setCropRatio(const std::string& label) {
    if (disabled_) return;
    binding_.setText(keys::cropRatio, label);
}

double ExtraOptionsModel::customSide(bool width) const {
    return width ? cropOption(binding_.defaults()).customW : cropOption(binding_.defaults()).customH;
}

QString ExtraOptionsModel::customSideText(bool width, const QLocale& locale) const {
    // Uses up to 6 significant digits with the locale's decimal separator, the same format
    // commitCustomSide parses.
    return locale.toString(customSide(width), 'g', 6);
}

bool ExtraOptionsModel::commitCustomSide(bool width, const QString& text, const QLocale& locale) {
    if (disabled_) return false;
    bool ok = false;
    // The text is trimmed and parsed with the given locale, so in a comma-decimal locale "1,5"
    // gives 1.5. Unparsable, non-finite, zero or negative values return false and write nothing.
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value <= 0) return false;
    binding_.setNumber(width ? keys::cropW : keys::cropH, value);
    return true;
}

}  // namespace orvane::options
