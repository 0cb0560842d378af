/*
 * Builds the editor for one profile's tuning. It has temperature, tint and exposure sliders, one
 * slider per preset key, an undo/redo/reset/save bar, and a saved or unsaved status. Every slider
 * edit goes straight to the ProfileTuningModel through valueEdited, and the row's committed signal
 * calls the model's commit. The model emits changed, and refresh then copies the working tuning
 * back into every row, label and button. The widgets therefore never hold state the model does not
 * have. The preset is loaded when the editor is built and again each time the program shows it.
 */
#include "app/profiles/profile_tuning_view.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/kit/buttons.h"
#include "app/kit/fonts.h"
#include "app/kit/form.h"
#include "app/kit/localization.h"
#include "app/kit/slider.h"
#include "app/kit/symbol_button.h"
#include "app/kit/text.h"
#include "app/kit/tooltips.h"
#include "app/profiles/profile_detail_parts.h"
#include "core/store/preset_keys.h"

namespace orvane::profiles {

namespace {

// Adds a titled vertical section with 12 px spacing to the given layout and returns it for the
// caller to fill.
QVBoxLayout* group(QVBoxLayout* into, const QString& title) {
    auto* box = new QVBoxLayout;
    box->setSpacing(12);
    box->addWidget(sectionHeader(title));
    into->addLayout(box);
    return box;
}

}  // namespace

ProfileTuningEditor::ProfileTuningEditor(const std::filesystem::path& preset, const ProfileTuning& initial,
                                         ProfileTuningModel::Saved onSave, QWidget* parent)
    : QWidget(parent) {
    model_ = new ProfileTuningModel(preset, initial, std::move(onSave), this);
    // The preset must be loaded before any row is built, because the preset rows read presetValue
    // and currentValue for their starting position and neutral point.
    model_->loadPreset();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    const ProfileTuning& t = model_->working();
    auto* balance = group(column, kit::localized("Balans de alb"));
    temperature_ =
        new kit::SliderRow(kit::localized("Temperatură"), std::nullopt, t.basic.temperature, -1500, 1500, 50, 0);
    temperature_->setHint(kit::localized("peste valoarea calculată"));
    temperature_->setTrack(temperatureTrack());
    // Runs from -50 to 50 in whole steps, with 0 as neutral.
    tint_ = new kit::SliderRow(kit::localized("Nuanță"), std::nullopt, t.basic.tint, -50, 50, 1, 0);
    tint_->setHint(kit::localized("peste Tint-ul din cameră"));
    tint_->setTrack(tintTrack());
    balance->addWidget(temperature_);
    balance->addWidget(tint_);

    auto* light = group(column, kit::localized("Lumină"));
    // Runs from -3 to 3 in steps of 0.05, with 0 as neutral.
    exposure_ = new kit::SliderRow(kit::localized("Expunere"), std::nullopt, t.exposure, -3, 3, 0.05, 0);
    exposure_->setHint(kit::localized("peste valoarea calculată"));
    light->addWidget(exposure_);

    detail_ = new kit::ToolGroup(kit::localized("Detaliu și culoare"), QStringLiteral("sparkles"), false);
    const auto& keys = PresetKeys::all();
    // The first five keys of PresetKeys::all() go into the light section and the rest go into the
    // detail group. Reordering that list therefore moves rows between sections.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Copied into a std::string so the valueEdited lambda below owns its own key after the
        // loop ends.
        const std::string key = keys[i].key;
        const double base = double(model_->presetValue(key));
        auto* row = new kit::SliderRow(kit::localized(keys[i].title.c_str()), std::nullopt,
                                       double(model_->currentValue(key)), -100, 100, 1, base);
        // Kept by key so refresh can reach each row again when the model changes.
        presetRows_[key] = row;
        if (i < 5) {
            light->addWidget(row);
        } else {
            detail_->addTool(row);
        }
        connect(row, &kit::SliderRow::valueEdited, this, [this, key](double v) { model_->setPresetKey(key, v); });
        // valueEdited only updates the working tuning, and committed turns the finished gesture
        // into a step through commit.
        connect(row, &kit::SliderRow::committed, model_, &ProfileTuningModel::commit);
    }
    column->addWidget(detail_);
    column->addWidget(divider());

    connect(temperature_, &kit::SliderRow::valueEdited, model_, &ProfileTuningModel::setTemperature);
    connect(tint_, &kit::SliderRow::valueEdited, model_, &ProfileTuningModel::setTint);
    connect(exposure_, &kit::SliderRow::valueEdited, model_, &ProfileTuningModel::setExposure);
    for (auto* row : {temperature_, tint_, exposure_})
        connect(row, &kit::SliderRow::committed, model_, &ProfileTuningModel::commit);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    const auto buttons = editBar();
    undo_ = buttons.undo;
    redo_ = buttons.redo;
    reset_ = buttons.reset;
    savedStatus_ = new QWidget;
    savedStatus_->setObjectName("savedStatus");
    auto* savedRow = new QHBoxLayout(savedStatus_);
    savedRow->setContentsMargins(0, 0, 0, 0);
    savedRow->setSpacing(4);
    auto* check = new kit::SymbolView(QStringLiteral("checkmark.circle.fill"), 12, 14);
    check->setInk(kit::okColor);
    savedRow->addWidget(check);
    savedRow->addWidget(textLabel(kit::localized("Salvat"), 12, QFont::Normal, kit::okColor));
    save_ = new kit::KitButton(kit::localized("Salvează"), kit::ButtonLook::accent);
    save_->setObjectName("save");
    bar->addWidget(undo_);
    bar->addWidget(redo_);
    bar->addWidget(reset_);
    bar->addStretch(1);
    bar->addWidget(savedStatus_);
    bar->addWidget(save_);
    column->addLayout(bar);
    unsaved_ = wrappingLabel(kit::localized("Modificări nesalvate. După „Salvează”, ajustarea se aplică la toate "
                                            "proiectele cu acest profil, la următoarea editare sau reeditare."),
                             kit::mutedColor, false);
    unsaved_->setObjectName("unsaved");
    column->addWidget(unsaved_);

    connect(undo_, &QAbstractButton::clicked, model_, &ProfileTuningModel::undo);
    connect(redo_, &QAbstractButton::clicked, model_, &ProfileTuningModel::redo);
    connect(reset_, &QAbstractButton::clicked, model_, &ProfileTuningModel::reset);
    connect(save_, &QAbstractButton::clicked, model_, &ProfileTuningModel::save);
    // Takes pointers to a model action and to its enabling predicate. The action runs only when
    // the predicate is true, so a shortcut obeys the same rule as its button. For example, Ctrl+S
    // does nothing while isUnsaved is false.
    auto shortcut = [this](QKeySequence keys, auto slot, auto enabled) {
        auto* s = new QShortcut(keys, this);
        // WindowShortcut fires while any widget in this window has focus, not only this editor.
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, slot, enabled] {
            if ((model_->*enabled)()) (model_->*slot)();
        });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &ProfileTuningModel::undo, &ProfileTuningModel::canUndo);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &ProfileTuningModel::redo, &ProfileTuningModel::canRedo);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &ProfileTuningModel::save, &ProfileTuningModel::isUnsaved);

    connect(model_, &ProfileTuningModel::changed, this, &ProfileTuningEditor::refresh);
    // The first refresh sets labels, hints and button states before the model has emitted
    // anything.
    refresh();
}

void ProfileTuningEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // Only shows triggered by the program reload the preset.
    if (!event->spontaneous()) model_->loadPreset();
}

void ProfileTuningEditor::refresh() {
    const ProfileTuning& t = model_->working();
    auto place = [](kit::SliderRow* row, double value, const QString& label) {
        // A row whose value already matches is left alone, so refresh does not push a value back
        // into the row being dragged.
        if (row->value() != value) row->setValue(value);
        row->setLabel(label);
    };
    place(temperature_, t.basic.temperature, ProfileTuningModel::temperatureLabel(t.basic.temperature));
    place(tint_, t.basic.tint, ProfileTuningModel::tintLabel(t.basic.tint));
    place(exposure_, t.exposure, ProfileTuningModel::exposureLabel(t.exposure));
    for (const auto& [key, row] : presetRows_) {
        const double base = double(model_->presetValue(key));
        // The neutral point follows the preset, which may have changed after a reload in
        // showEvent.
        if (row->neutral() != base) row->setNeutral(base);
        const std::int64_t value = model_->currentValue(key);
        place(row, double(value), ProfileTuningModel::presetLabel(value));
        // The hint and changed mark come from the model, so they follow undo, redo and reset along
        // with the value.
        row->setHint(model_->presetHint(key));
        row->setChanged(model_->hasOverride(key));
    }
    undo_->setEnabled(model_->canUndo());
    redo_->setEnabled(model_->canRedo());
    reset_->setEnabled(model_->canReset());
    // Save and the unsaved note both follow isUnsaved, while the saved mark follows showsSaved on
    // its own.
    save_->setEnabled(model_->isUnsaved());
    savedStatus_->setVisible(model_->showsSaved());
    unsaved_->setVisible(model_->isUnsaved());
}

}  // namespace orvane::profiles
