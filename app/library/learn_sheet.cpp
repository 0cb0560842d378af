/*
 * Runs a sheet that hands a project to the app model to retrain the project's profile from a
 * Lightroom catalog. LearnSheetModel holds the project, an optional catalog, an optional subset
 * and a completion callback, finds the project's profile among the app's profiles, and passes
 * everything to AppModel::learnFromProject. LearnSheet builds the heading, explanation, note and
 * buttons, and sends clicks and keys to the model. The model re-emits changed when the app's
 * profiles or its build change, and the sheet refreshes its texts and enabled states in reply.
 * Both start paths end in dismissRequested, which the sheet forwards.
 */
#include "app/library/learn_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "app/kit/buttons.h"
#include "app/kit/cards.h"
#include "app/kit/dialogs.h"
#include "app/kit/localization.h"
#include "app/kit/sheet_host.h"
#include "app/library/library_texts.h"
#include "app/library/library_widgets.h"
#include "app/model/app_model.h"

namespace orvane::library {

LearnSheetModel::LearnSheetModel(model::AppModel& app, Project project, std::optional<std::filesystem::path> catalog,
                                 std::optional<std::set<std::string>> only, OnDone onDone, QObject* parent)
    : QObject(parent),
      app_(app),
      project_(std::move(project)),
      catalog_(std::move(catalog)),
      only_(std::move(only)),
      onDone_(std::move(onDone)) {
    // Both app signals feed changed so the subtitle, which carries the profile's name, and the
    // busy note stay current while the sheet is open.
    connect(&app_, &model::AppModel::profilesChanged, this, &LearnSheetModel::changed);
    connect(&app_, &model::AppModel::profileBuildChanged, this, &LearnSheetModel::changed);
}

// Linear search by the project's profileID that returns a copy; nullopt when no loaded profile has
// that id, which leaves the subtitle empty.
std::optional<Profile> LearnSheetModel::profile() const {
    const auto& list = app_.profiles();
    const auto it = std::find_if(list.begin(), list.end(), [&](const Profile& p) { return p.id == project_.profileID; });
    if (it == list.end()) return std::nullopt;
    return *it;
}

QString LearnSheetModel::subtitle() const {
    const auto p = profile();
    if (!p) return {};
    return kit::localized("Profilul „%1” se actualizează cu editările tale finale").arg(QString::fromStdString(p->name));
}

// Any running build counts, whatever profile it is for, because the app holds a single optional
// build.
bool LearnSheetModel::building() const { return app_.profileBuild().has_value(); }

QString LearnSheetModel::note() const {
    return building() ? kit::localized("Un profil se antrenează acum. Poți porni după ce se termină.") : QString();
}

// Checked here as well because the Start button, the keyboard and the catalog chooser all end up
// here. The sheet asks to close only once the work has been handed to the app model.
void LearnSheetModel::startLearning(const std::optional<std::filesystem::path>& chosen) {
    if (!canStart()) return;
    app_.learnFromProject(project_, catalog_, chosen, only_, onDone_);
    emit dismissRequested();
}

// The chooser is filtered to .lrcat files. Cancelling yields an empty list and leaves the sheet
// open with nothing started.
void LearnSheetModel::chooseCatalog() {
    if (!canStart()) return;
    const QStringList files =
        kit::dialogs().chooseFiles(kit::localized("Alege catalogul Lightroom (.lrcat) în care ai corectat proiectul"),
                                   {QStringLiteral("lrcat")}, false);
    if (files.isEmpty()) return;
    // Only the first returned file is used.
    startLearning(std::filesystem::path(files.front().toStdString()));
}

void LearnSheetModel::dismiss() { emit dismissRequested(); }

LearnSheet::LearnSheet(model::AppModel& app, Project project, std::optional<std::filesystem::path> catalog,
                       std::optional<std::set<std::string>> only, LearnSheetModel::OnDone onDone, QWidget* parent)
    : kit::GlassSheet(false, parent) {
    setProperty("sheetTitle", kit::localized("Învață din acest proiect"));
    setFixedWidth(sheetWidth);
    // Parented to the sheet, so the model is destroyed with it; the constructor arguments are
    // moved through.
    model_ = new LearnSheetModel(app, std::move(project), std::move(catalog), std::move(only), std::move(onDone), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(16);
    // A fixed-size constraint makes the height follow the content while the width stays pinned to
    // sheetWidth.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    const SheetHeading heading =
        sheetHeading(QStringLiteral("brain.head.profile"), kit::localized("Învață din acest proiect"), "subtitle");
    auto* header = heading.row;
    subtitle_ = heading.subtitle;
    header->addStretch(1);
    // Leaves room the size of the close button so the heading does not run under the overlay
    // button created later.
    header->addSpacing(kit::SheetCloseButton::circle);
    outer->addLayout(header);

    auto* explanation = kit::selectableLabel(
        kit::localized("După ce ai terminat corecturile în Lightroom, aplicația caută catalogul în care sunt fotografiile "
                       "proiectului, îl adaugă la profil și reantrenează modelul. Lucrează în fundal: poți continua să "
                       "folosești aplicația, iar progresul apare în bara din stânga. Lightroom poate rămâne deschis; "
                       "salvează catalogul înainte (se scrie singur)."),
        12, QFont::Normal, true);
    explanation->setWordWrap(true);
    outer->addWidget(explanation);

    // Starts empty; refresh fills it and shows it only while a build is running.
    note_ = kit::selectableLabel(QString(), 11, QFont::Normal, true);
    note_->setObjectName("note");
    note_->setWordWrap(true);
    outer->addWidget(note_);

    auto* buttons = new QWidget;
    buttons->setProperty("controlSize", "large");
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* choose = new kit::KitButton(kit::localized("Alege catalogul…"), kit::ButtonLook::outline);
    choose->setObjectName("chooseCatalog");
    connect(choose, &QAbstractButton::clicked, model_, &LearnSheetModel::chooseCatalog);
    row->addWidget(choose);
    row->addStretch(1);
    auto* cancel = new kit::KitButton(kit::localized("Anulează"), kit::ButtonLook::outline);
    cancel->setObjectName("cancel");
    connect(cancel, &QAbstractButton::clicked, model_, &LearnSheetModel::dismiss);
    row->addWidget(cancel);
    start_ = new kit::KitButton(kit::localized("Pornește"), kit::ButtonLook::accent);
    start_->setObjectName("start");
    // The lambda calls startLearning with no chosen catalog instead of passing on the
    // clicked(bool) argument.
    connect(start_, &QAbstractButton::clicked, model_, [this] { model_->startLearning(); });
    row->addWidget(start_);
    outer->addWidget(buttons);
    choose->setProperty("startButton", QVariant::fromValue<QObject*>(start_));

    close_ = kit::SheetCloseButton::overlay(this);
    connect(close_, &kit::SheetCloseButton::clicked, model_, &LearnSheetModel::dismiss);
    // The chooser's enabled state is updated here next to refresh, because refresh only touches
    // the Start button.
    connect(model_, &LearnSheetModel::changed, this, [this, choose] {
        refresh();
        choose->setEnabled(model_->canStart());
    });
    connect(model_, &LearnSheetModel::dismissRequested, this, &LearnSheet::dismissRequested);
    // Sets the first state explicitly, since changed fires only on later app changes.
    refresh();
    choose->setEnabled(model_->canStart());
}

void LearnSheet::refresh() {
    subtitle_->setText(model_->subtitle());
    note_->setText(model_->note());
    // Hidden when empty so the layout does not keep a blank gap above the buttons.
    note_->setVisible(!model_->note().isEmpty());
    start_->setEnabled(model_->canStart());
}

void LearnSheet::keyPressEvent(QKeyEvent* event) {
    // The first callback starts learning and the second dismisses; keys that handleSheetKeys
    // reports as not handled go on to GlassSheet.
    const bool handled = handleSheetKeys(event, [this] { model_->startLearning(); }, [this] { model_->dismiss(); });
    if (!handled) kit::GlassSheet::keyPressEvent(event);
}

}  // namespace orvane::library
