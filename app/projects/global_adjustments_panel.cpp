/*
 * Builds a Qt panel of sliders, two mode pickers, per-key lock buttons and a switch for
 * project-wide adjustments, all backed by one GlobalAdjustmentsModel that the panel creates and
 * owns. Widgets only report user actions: each slider's valueEdited goes to a model setter and its
 * committed signal to a commit method, while buttons, pickers and shortcuts call model actions
 * directly. Data comes back through a single path: the model's changed signal runs refresh, which
 * rewrites every widget from the model. The same widgets go into one of two layouts: two
 * side-by-side columns of sections when wide, or four stacked collapsible groups otherwise.
 */
#include "app/projects/global_adjustments_panel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/kit/buttons.h"
#include "app/kit/fonts.h"
#include "app/kit/form.h"
#include "app/kit/localization.h"
#include "app/kit/palette.h"
#include "app/kit/pill_picker.h"
#include "app/kit/slider.h"
#include "app/kit/symbol_button.h"
#include "app/kit/text.h"
#include "app/kit/tooltips.h"
#include "app/profiles/profile_detail_parts.h"
#include "app/projects/priority_toggle.h"
#include "core/store/preset_keys.h"

namespace orvane::projects {

namespace {

using Mode = GlobalAdjustmentsModel::Mode;

// Tooltip texts for a tone's lock button, chosen by lock state in refresh; QT_TRID_NOOP only marks
// them for extraction, and kit::localized translates them where they are used.
const char* const lockedTip = QT_TRID_NOOP(
    "Blocat: valoarea rămâne exact cum este acum în Lightroom, aplicația nu o modifică. Apasă ca să deblochezi.");
const char* const unlockedTip =
    QT_TRID_NOOP("Blochează acest ton: valoarea rămâne exact cum este acum în Lightroom, aplicația nu o modifică.");

// Builds a two-pill picker whose item data is the Mode cast to int, so selection handlers convert
// back with Mode(v.toInt()); it starts on computed, and refresh then selects the model's actual
// mode.
kit::PillPicker* modePicker() {
    auto* picker = new kit::PillPicker({{QVariant(int(Mode::computed)), kit::localized("Calculată AI"), std::nullopt},
                                        {QVariant(int(Mode::fixed)), kit::localized("Fix"), std::nullopt}},
                                       QVariant(int(Mode::computed)));
    picker->setFixedWidth(210);
    return picker;
}

// Title, a spacer and the picker of the two modes.
QWidget* modeRow(const QString& title, kit::PillPicker* picker) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(profiles::textLabel(title, 13, QFont::Medium, kit::primaryLabelColor), 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(picker, 0, Qt::AlignVCenter);
    return row;
}

// Creates a row with the given range and step, passing the neutral value to SliderRow twice; the
// hint is set only when one is given, so tone rows start without one and receive theirs in
// refresh.
kit::SliderRow* sliderRow(const QString& title, double lower, double upper, double step, double neutral,
                          std::optional<QString> hint = std::nullopt) {
    auto* row = new kit::SliderRow(title, std::nullopt, neutral, lower, upper, step, neutral);
    if (hint) row->setHint(*hint);
    return row;
}

// The value is written only when it differs, so a refresh repeats no setValue for values that have
// not changed; the label is always rewritten because the model formats it.
void place(kit::SliderRow* row, double value, const QString& label) {
    if (row->value() != value) row->setValue(value);
    row->setLabel(label);
}

// One titled block of the panel; the stacked layout uses both title and symbol for its ToolGroup,
// the wide layout only the title, and body lists the widgets in display order.
struct Section {
    QString title;
    QString symbol;
    std::vector<QWidget*> body;
};

}  // namespace

// Delegates to the target constructor after wrapping the job with jobAdjustmentsTarget, so both
// constructors share one code path.
GlobalAdjustmentsPanel::GlobalAdjustmentsPanel(std::shared_ptr<Job> job, std::optional<std::filesystem::path> preset,
                                               bool wide, bool collapsed, QWidget* parent)
    : GlobalAdjustmentsPanel(jobAdjustmentsTarget(std::move(job)), std::move(preset), wide, collapsed, parent) {}

GlobalAdjustmentsPanel::GlobalAdjustmentsPanel(std::shared_ptr<AdjustmentsTarget> target,
                                               std::optional<std::filesystem::path> preset, bool wide, bool collapsed,
                                               QWidget* parent)
    : QWidget(parent), wide_(wide) {
    // The model must exist before build, because build connects every control to model_; it is
    // loaded first so that the refresh after the changed connection fills the new widgets with
    // loaded values.
    model_ = new GlobalAdjustmentsModel(std::move(target), std::move(preset), this);
    model_->load();
    build(collapsed);
    connect(model_, &GlobalAdjustmentsModel::changed, this, &GlobalAdjustmentsPanel::refresh);
    refresh();
}

// Creates every control, places it in the wide or stacked layout and wires it to the model;
// collapsed only affects the stacked layout.
void GlobalAdjustmentsPanel::build(bool collapsed) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // ---- white balance ----
    temperatureMode_ = modePicker();
    temperatureMode_->setObjectName("temperatureMode");
    temperatureOffset_ = sliderRow(kit::localized("Ajustare temperatură"), -1500, 1500, 50, 0,
                                   kit::localized("peste valoarea calculată"));
    // The offset and fixed temperature rows use the same track from profiles::temperatureTrack;
    // only one of them is visible at a time, chosen by the temperature mode in refresh.
    temperatureOffset_->setTrack(profiles::temperatureTrack());
    fixedTemperature_ =
        sliderRow(kit::localized("Temperatură fixă"), 2000, 12000, 50, GlobalAdjustmentsModel::fixedTemperatureBase,
                  kit::localized("aceeași pe toate fotografiile"));
    fixedTemperature_->setTrack(profiles::temperatureTrack());
    tint_ = sliderRow(kit::localized("Nuanță"), -50, 50, 1, 0, kit::localized("peste Tint-ul din cameră"));
    tint_->setTrack(profiles::tintTrack());

    // ---- light ----
    exposureMode_ = modePicker();
    exposureMode_->setObjectName("exposureMode");
    exposureOffset_ =
        sliderRow(kit::localized("Ajustare expunere"), -3, 3, 0.05, 0, kit::localized("peste valoarea calculată"));
    fixedExposure_ =
        sliderRow(kit::localized("Expunere fixă"), -3, 3, 0.05, 0, kit::localized("aceeași pe toate fotografiile"));

    // Lock-all button with its explanatory note, appended to the end of the light section's body
    // after the exposure rows.
    auto* lockBlock = new QWidget;
    auto* lockColumn = new QVBoxLayout(lockBlock);
    lockColumn->setContentsMargins(0, 0, 0, 0);
    lockColumn->setSpacing(4);
    lockAll_ = new kit::KitButton(kit::localized("Blochează toate"), kit::ButtonLook::outline);
    lockAll_->setObjectName("lockAll");
    lockAll_->setProperty("controlSize", "small");
    lockColumn->addWidget(lockAll_, 0, Qt::AlignRight);
    auto* lockNote = profiles::wrappingLabel(
        kit::localized("Cu lacătul închis, toate setările de mai jos vor rămâne exact cum sunt acum în Lightroom."),
        kit::mutedColor, false);
    lockNote->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lockColumn->addWidget(lockNote);

    std::vector<QWidget*> lightBody{modeRow(kit::localized("Expunere"), exposureMode_), exposureOffset_, fixedExposure_,
                                    lockBlock};
    std::vector<QWidget*> detailBody;
    const auto& keys = PresetKeys::all();
    // One slider row from -100 to 100 plus a lock button per preset key, both indexed by key in
    // toneRows_ and lockButtons_ for refresh and the accessors; the first five keys in
    // PresetKeys::all() order go to the light section and the rest to detail, so reordering
    // PresetKeys moves rows between sections.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Copied by value because the lambdas below capture it and run long after this loop
        // iteration ends.
        const std::string key = keys[i].key;
        auto* holder = new QWidget;
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* row = sliderRow(kit::localized(keys[i].title.c_str()), -100, 100, 1, 0);
        // The opacity effect is parented to the row; refresh dims locked rows through it, and
        // toneRowOpacity reads it back.
        row->setGraphicsEffect(new QGraphicsOpacityEffect(row));
        auto* lock = new kit::SymbolButton(QStringLiteral("lock.open"), 12);
        lock->setFixedSize(22, 22);
        // Gives each lock an object name such as lock.Contrast2012, built from the key.
        lock->setObjectName(QString::fromStdString("lock." + key));
        line->addWidget(row, 1, Qt::AlignVCenter);
        line->addWidget(lock, 0, Qt::AlignVCenter);
        toneRows_[key] = row;
        lockButtons_[key] = lock;
        (i < 5 ? lightBody : detailBody).push_back(holder);
        // Tone edits update the model live through setToneKey; a finished change goes through
        // commitBasic, the same commit used by the temperature, tint and exposure offset rows.
        connect(row, &kit::SliderRow::valueEdited, model_, [this, key](double v) { model_->setToneKey(key, v); });
        connect(row, &kit::SliderRow::committed, model_, &GlobalAdjustmentsModel::commitBasic);
        connect(lock, &QAbstractButton::clicked, model_, [this, key] { model_->toggleLock(key); });
    }

    // ---- retouching ----
    teeth_ = sliderRow(kit::localized("Albire dinți"), 0, 100, 1, GlobalAdjustmentsModel::teethBase,
                       kit::localized("doar la fotografiile cu zâmbet; apare în Lightroom ca filtru radial"));
    faceLevel_ = sliderRow(kit::localized("Egalizează fețele"), 0, 100, 1, GlobalAdjustmentsModel::faceLevelBase);
    skinTexture_ = sliderRow(kit::localized("Textură piele"), 0, 100, 1, GlobalAdjustmentsModel::skinBase);
    skinClarity_ = sliderRow(kit::localized("Claritate piele"), 0, 100, 1, GlobalAdjustmentsModel::skinBase);
    skinSharpness_ = sliderRow(kit::localized("Ascuțime piele"), 0, 100, 1, GlobalAdjustmentsModel::skinBase,
                               kit::localized("reduc textura pe fețe; apare în Lightroom ca mască de pensulă"));
    auto* subjectRow = new QWidget;
    auto* subjectLine = new QHBoxLayout(subjectRow);
    subjectLine->setContentsMargins(0, 0, 0, 0);
    auto* subjectText = new QVBoxLayout;
    subjectText->setSpacing(1);
    subjectText->addWidget(
        profiles::textLabel(kit::localized("Mască subiect"), 13, QFont::Medium, kit::primaryLabelColor));
    subjectText->addWidget(profiles::textLabel(kit::localized("mască pe persoane în Lightroom, fără ajustări"), 11,
                                               QFont::Normal, kit::mutedColor));
    subjectLine->addLayout(subjectText);
    subjectLine->addStretch(1);
    subject_ = new SmallSwitch;
    subject_->setObjectName("subjectSwitch");
    subjectLine->addWidget(subject_, 0, Qt::AlignVCenter);

    // Section order matters: the wide layout pairs sections by index, and the stacked layout opens
    // groups by index.
    const std::vector<Section> sections = {
        {kit::localized("Balans de alb"),
         QStringLiteral("sun.max.fill"),
         {modeRow(kit::localized("Temperatură"), temperatureMode_), temperatureOffset_, fixedTemperature_, tint_}},
        {kit::localized("Lumină"), QStringLiteral("chart.bar.fill"), lightBody},
        {kit::localized("Detaliu și culoare"), QStringLiteral("sparkles"), detailBody},
        {kit::localized("Retușare"),
         QStringLiteral("face.smiling"),
         {teeth_, subjectRow, faceLevel_, skinTexture_, skinClarity_, skinSharpness_}},
    };

    // Wide layout: the left column holds sections 0 and 2, the right column sections 1 and 3, each
    // with a header; groups_ stays empty here, so groups() returns nothing in wide mode.
    if (wide_) {
        auto* columns = new QHBoxLayout;
        columns->setSpacing(24);
        auto sectionBox = [](const Section& s) {
            auto* box = new QWidget;
            auto* lines = new QVBoxLayout(box);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(12);
            lines->addWidget(profiles::sectionHeader(s.title));
            for (QWidget* w : s.body) lines->addWidget(w);
            return box;
        };
        for (const auto& pair : {std::pair{0, 2}, std::pair{1, 3}}) {
            auto* side = new QVBoxLayout;
            side->setSpacing(16);
            side->addWidget(sectionBox(sections[std::size_t(pair.first)]));
            side->addWidget(sectionBox(sections[std::size_t(pair.second)]));
            side->addStretch(1);
            columns->addLayout(side, 1);
        }
        column->addLayout(columns);
    } else {
        for (std::size_t i = 0; i < sections.size(); ++i) {
            // In the stacked layout only the first two groups can start open, and only when
            // collapsed is false; the last two always start closed, and a divider goes before each
            // group except the first.
            const bool open = i < 2 && !collapsed;
            auto* group = new kit::ToolGroup(sections[i].title, sections[i].symbol, open);
            for (QWidget* w : sections[i].body) group->addTool(w);
            if (i > 0) column->addWidget(profiles::divider());
            column->addWidget(group);
            groups_.push_back(group);
        }
    }

    // ---- toolbar and footer ----
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    // The edit bar supplies the undo, redo and reset buttons; only reset's symbol is replaced
    // here.
    const auto buttons = profiles::editBar();
    undo_ = buttons.undo;
    redo_ = buttons.redo;
    reset_ = buttons.reset;
    reset_->setSymbol(QStringLiteral("arrow.counterclockwise"));
    bar->addWidget(undo_);
    bar->addWidget(redo_);
    bar->addWidget(reset_);
    bar->addStretch(1);
    column->addLayout(bar);
    column->addWidget(profiles::wrappingLabel(
        kit::localized("Temperature, Tint, Exposure se adaugă la valoarea calculată (și la ajustarea profilului); "
                       "restul înlocuiesc presetul, la toate fotografiile acestui proiect."),
        kit::mutedColor, false));

    // ---- wiring ----
    connect(temperatureMode_, &kit::PillPicker::selectionWritten, model_,
            [this](const QVariant& v) { model_->chooseTemperatureMode(Mode(v.toInt())); });
    connect(exposureMode_, &kit::PillPicker::selectionWritten, model_,
            [this](const QVariant& v) { model_->chooseExposureMode(Mode(v.toInt())); });
    // Each slider pairs a live setter on valueEdited with a commit on committed; the commits are
    // grouped by kind: commitBasic for offsets and tint, commitFixed for the two fixed rows,
    // commitSkin for the three skin rows, and separate commits for teeth and face level.
    connect(temperatureOffset_, &kit::SliderRow::valueEdited, model_, &GlobalAdjustmentsModel::setTemperatureOffset);
    connect(tint_, &kit::SliderRow::valueEdited, model_, &GlobalAdjustmentsModel::setTint);
    connect(exposureOffset_, &kit::SliderRow::valueEdited, model_, &GlobalAdjustmentsModel::setExposureOffset);
    for (auto* row : {temperatureOffset_, tint_, exposureOffset_})
        connect(row, &kit::SliderRow::committed, model_, &GlobalAdjustmentsModel::commitBasic);
    connect(fixedTemperature_, &kit::SliderRow::valueEdited, model_, &GlobalAdjustmentsModel::setFixedTemperature);
    connect(fixedExposure_, &kit::SliderRow::valueEdited, model_, &GlobalAdjustmentsModel::setFixedExposure);
    for (auto* row : {fixedTemperature_, fixedExposure_})
        connect(row, &kit::SliderRow::committed, model_, &GlobalAdjustmentsModel::commitFixed);
    connect(teeth_, &kit::SliderRow::valueEdited, model_, &GlobalAdjustmentsModel::setTeeth);
    connect(teeth_, &kit::SliderRow::committed, model_, &GlobalAdjustmentsModel::commitTeeth);
    connect(faceLevel_, &kit::SliderRow::valueEdited, model_, &GlobalAdjustmentsModel::setFaceLevel);
    connect(faceLevel_, &kit::SliderRow::committed, model_, &GlobalAdjustmentsModel::commitFaceLevel);
    connect(skinTexture_, &kit::SliderRow::valueEdited, model_, &GlobalAdjustmentsModel::setSkinTexture);
    connect(skinClarity_, &kit::SliderRow::valueEdited, model_, &GlobalAdjustmentsModel::setSkinClarity);
    connect(skinSharpness_, &kit::SliderRow::valueEdited, model_, &GlobalAdjustmentsModel::setSkinSharpness);
    for (auto* row : {skinTexture_, skinClarity_, skinSharpness_})
        connect(row, &kit::SliderRow::committed, model_, &GlobalAdjustmentsModel::commitSkin);
    // The subject switch has no separate commit; its click goes straight to setSubject.
    connect(subject_, &QAbstractButton::clicked, model_, &GlobalAdjustmentsModel::setSubject);
    connect(lockAll_, &QAbstractButton::clicked, model_, &GlobalAdjustmentsModel::toggleAllLocks);
    connect(undo_, &QAbstractButton::clicked, model_, &GlobalAdjustmentsModel::undo);
    connect(redo_, &QAbstractButton::clicked, model_, &GlobalAdjustmentsModel::redo);
    connect(reset_, &QAbstractButton::clicked, model_, &GlobalAdjustmentsModel::reset);
    // Shortcuts are parented to the panel so they are destroyed with it, and WindowShortcut makes
    // them fire whenever the panel's window is active, not only when the panel has focus.
    auto shortcut = [this](QKeySequence keys, void (GlobalAdjustmentsModel::*step)()) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, model_, step);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &GlobalAdjustmentsModel::undo);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &GlobalAdjustmentsModel::redo);
}

// Reloads the model when the panel is shown by the application rather than by the window system,
// so values changed while it was hidden are read again.
void GlobalAdjustmentsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) model_->load();
}

// Returns the opacity of the row's effect, or 1.0 when the row has none; toneRows_.at throws
// std::out_of_range for a key that is not a preset key.
double GlobalAdjustmentsPanel::toneRowOpacity(const std::string& key) const {
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(toneRows_.at(key)->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// Rewrites every widget from the model and is connected to changed, so widgets never keep state of
// their own; each mode shows exactly one of its offset and fixed rows.
void GlobalAdjustmentsPanel::refresh() {
    const GlobalAdjustmentsModel& m = *model_;
    using M = GlobalAdjustmentsModel;
    const bool tFixed = m.temperatureMode() == Mode::fixed;
    const bool eFixed = m.exposureMode() == Mode::fixed;
    temperatureMode_->setSelection(QVariant(int(m.temperatureMode())), true);
    exposureMode_->setSelection(QVariant(int(m.exposureMode())), true);
    temperatureOffset_->setVisible(!tFixed);
    fixedTemperature_->setVisible(tFixed);
    exposureOffset_->setVisible(!eFixed);
    fixedExposure_->setVisible(eFixed);
    place(temperatureOffset_, m.basic().temperature, M::temperatureOffsetLabel(m.basic().temperature));
    place(fixedTemperature_, m.shownFixedTemperature(), M::fixedTemperatureLabel(m.shownFixedTemperature()));
    place(tint_, m.basic().tint, M::tintLabel(m.basic().tint));
    place(exposureOffset_, m.exposure(), M::exposureLabel(m.exposure()));
    place(fixedExposure_, m.shownFixedExposure(), M::exposureLabel(m.shownFixedExposure()));

    // For each tone key, the row's neutral follows the model's base for that key, the changed mark
    // follows hasOverride, and a lock disables the row, dims it to 0.4 opacity and swaps the
    // lock's symbol and tooltip.
    for (const auto& [key, row] : toneRows_) {
        const double base = double(m.toneBase(key));
        if (row->neutral() != base) row->setNeutral(base);
        const std::int64_t value = m.toneValue(key);
        place(row, double(value), M::toneLabel(value));
        row->setHint(m.toneHint(key));
        row->setChanged(m.hasOverride(key));
        const bool locked = m.isLocked(key);
        row->setEnabled(!locked);
        static_cast<QGraphicsOpacityEffect*>(row->graphicsEffect())->setOpacity(locked ? 0.4 : 1.0);
        kit::SymbolButton* lock = lockButtons_.at(key);
        lock->setSymbol(locked ? QStringLiteral("lock.fill") : QStringLiteral("lock.open"));
        // Unlocked locks get the muted ink, while locked ones pass no ink and so use the button's
        // default.
        lock->setInk(locked ? std::optional<kit::AdaptiveColor>() : std::optional<kit::AdaptiveColor>(kit::mutedColor));
        kit::quickTip(lock, kit::localized(locked ? lockedTip : unlockedTip));
    }
    // The lock-all button names the action it will take: once every key is locked it offers to
    // unlock them all, with the open-lock symbol.
    const bool all = m.allLocked();
    lockAll_->setText(all ? kit::localized("Deblochează toate") : kit::localized("Blochează toate"));
    lockAll_->setSymbol(all ? QStringLiteral("lock.open") : QStringLiteral("lock.fill"));

    place(teeth_, m.teeth(), M::amountLabel(m.teeth(), true));
    place(faceLevel_, m.faceLevel(), M::amountLabel(m.faceLevel(), true));
    place(skinTexture_, m.skinTexture(), M::amountLabel(m.skinTexture(), false));
    place(skinClarity_, m.skinClarity(), M::amountLabel(m.skinClarity(), false));
    place(skinSharpness_, m.skinSharpness(), M::amountLabel(m.skinSharpness(), false));
    // Only sets the switch when it differs from the model's state, in the same way place avoids
    // writing unchanged slider values.
    if (subject_->isChecked() != m.subjectOn()) subject_->setChecked(m.subjectOn());

    // The undo, redo and reset buttons are enabled only when the model reports each action is
    // possible.
    undo_->setEnabled(m.canUndo());
    redo_->setEnabled(m.canRedo());
    reset_->setEnabled(m.canReset());
}

}  // namespace orvane::projects
