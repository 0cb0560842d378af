/*
 * Holds the guide's selected step and source variant, emits changed on each real change, formats
 * the position and next-button texts, and forwards the current step's destination to the
 * navigation handler it was given.
 */
#include "app/guide/guide_workflow_model.h"

#include "app/kit/localization.h"

namespace orvane::guide {

GuideWorkflowModel::GuideWorkflowModel(NavigationHandler onNavigate, QObject* parent)
    : QObject(parent), onNavigate_(std::move(onNavigate)) {}

void GuideWorkflowModel::select(int index) {
    // Out-of-range indexes and reselecting the current step are ignored, so changed fires only
    // when the selection really moves.
    if (index < 0 || index >= guideStepCount || index == selectedStep_) return;
    selectedStep_ = index;
    emit changed();
}

// Switching variant keeps the selected index.
void GuideWorkflowModel::setFromCatalog(bool fromCatalog) {
    if (fromCatalog == fromCatalog_) return;
    fromCatalog_ = fromCatalog;
    emit changed();
}

void GuideWorkflowModel::back() {
    if (canGoBack()) select(selectedStep_ - 1);
}

// On the last step, next wraps to the first step instead of stopping; this matches the restart
// title and the counterclockwise symbol below.
void GuideWorkflowModel::next() { select(onLastStep() ? 0 : selectedStep_ + 1); }

QString GuideWorkflowModel::positionText() const {
    // One-based for display: a selection of 0 reads as step 1.
    return kit::localized("Pasul %1 din %2").arg(selectedStep_ + 1).arg(guideStepCount);
}

QString GuideWorkflowModel::nextTitle() const {
    return onLastStep() ? kit::localized("Reia ghidul") : kit::localized("Continuă");
}

QString GuideWorkflowModel::nextSymbol() const {
    return onLastStep() ? QStringLiteral("arrow.counterclockwise") : QStringLiteral("chevron.right");
}

void GuideWorkflowModel::runAction() {
    // An empty handler makes the action do nothing.
    if (onNavigate_) onNavigate_(step().destination);
}

}  // namespace orvane::guide
