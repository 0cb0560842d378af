/*
 * Builds a fixed-width glass sheet that shows, in a preview grid, the project's photos with the
 * largest exposure correction, with a caption and Close and re-edit buttons below. The constructor
 * works out the photo list once, from the job's project with the class's `limit` and `threshold`,
 * and hands it to a PreviewGrid inside a scroll area whose height is bounded. The corner button,
 * the Close button and Escape all call the owner's `close` callback. The re-edit button and Return
 * go through reedit(), which copies what it needs before closing and only then changes the route.
 */
#include "app/projects/large_corrections_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/kit/buttons.h"
#include "app/kit/cards.h"
#include "app/kit/fonts.h"
#include "app/kit/localization.h"
#include "app/kit/sheet_host.h"
#include "app/kit/text.h"

namespace orvane::projects {

// `job` must be non-null because the constructor dereferences it for the photo list. The router is
// held through a QPointer, so later use can check that it still exists. `main` and `services` are
// moved straight into the grid.
BigCorrectionsSheet::BigCorrectionsSheet(std::shared_ptr<Job> job, model::Router& router,
                                         std::shared_ptr<MainExecutor> main, std::function<void()> close,
                                         PreviewServices services, QWidget* parent)
    : kit::GlassSheet(false, parent), job_(std::move(job)), router_(&router), close_(std::move(close)) {
    setObjectName("bigCorrectionsSheet");
    setFixedWidth(sheetWidth);
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->setContentsMargins(0, 0, 36, 0);  // clear of the close button
    header->addWidget(new kit::IconTile(QStringLiteral("eye"), 44, true), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title =
        new kit::KitLabel(kit::localized("Fotografii cu corecție mare"), kit::trackedFont(22, QFont::Bold, -0.4));
    title->setLocalized(true);
    titles->addWidget(title);
    auto* subtitle = new kit::KitLabel(kit::localized("Fotografiile care au primit cea mai mare corecție de expunere."),
                                       kit::uiFont(kit::TextStyle::body));
    subtitle->setLocalized(true);
    subtitle->setColor(kit::mutedColor);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);

    // The photos are worked out from the project as it is now; the grid keeps them once it has loaded.
    grid_ = new PreviewGrid(job_, job_->project().bigCorrectionPhotos(limit, threshold), false, 150, std::move(main),
                            std::move(services));
    grid_->setObjectName("bigCorrectionsGrid");
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(2, 2, 2, 2);
    innerLayout->addWidget(grid_);
    innerLayout->addStretch(1);
    // As tall as the photos need, from 260 to 440 points, and less only in a window too low for that.
    scroll_ = new kit::SheetScrollArea(inner);
    scroll_->setObjectName("bigCorrectionsScroll");
    scroll_->setHeightRange(260, 440);
    column->addWidget(scroll_, 1);

    auto* note = new kit::KitLabel(
        kit::localized("Previzualizare orientativă: arată cât de luminoasă și de caldă iese fotografia, fără "
                       "culorile și stilul din presetul tău."),
        kit::uiFont(kit::TextStyle::caption));
    note->setLocalized(true);
    note->setColor(kit::mutedColor);
    note->setMaxLines(0);
    column->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* closeButton = new kit::KitButton(kit::localized("Închide"), kit::ButtonLook::outline);
    closeButton->setObjectName("close");
    closeButton->setProperty("controlSize", "large");
    auto* reeditButton = new kit::KitButton(kit::localized("Ajustează și reeditează"), kit::ButtonLook::accent);
    reeditButton->setObjectName("reedit");
    reeditButton->setProperty("controlSize", "large");
    buttons->addWidget(closeButton);
    buttons->addWidget(reeditButton);
    column->addLayout(buttons);
    closeButton_ = closeButton;
    reeditButton_ = reeditButton;

    auto* corner = kit::SheetCloseButton::overlay(this);
    // The callback is a std::function that may be empty, so every call site checks it before
    // calling.
    connect(corner, &kit::SheetCloseButton::clicked, this, [this] {
        if (close_) close_();
    });
    connect(closeButton, &QAbstractButton::clicked, this, [this] {
        if (close_) close_();
    });
    // Re-editing has a single path, reedit(), shared by this button and the Return key.
    connect(reeditButton, &QAbstractButton::clicked, this, &BigCorrectionsSheet::reedit);
    // Tall enough for the scroll area's least height.
    resize(sheetWidth, sizeHint().height());
}

// The order matters. The project id and a guarded router are taken before `close_` runs, so the
// route change depends on no member of a sheet that is about to be torn down.
void BigCorrectionsSheet::reedit() {
    // Closing deletes the sheet later; the route change needs only what was copied here.
    const Uuid id = job_->project().id;
    QPointer<model::Router> router = router_;
    if (close_) close_();
    // If the router was destroyed, the QPointer reads null and the route change is skipped.
    if (router) router->setRoute(model::Route::reedit(id));
}

QScrollArea* BigCorrectionsSheet::scrollArea() const { return scroll_; }

// Escape and both Return keys (main and keypad) are handled here and not passed on. Every other
// key goes to GlassSheet.
void BigCorrectionsSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (close_) close_();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        reedit();
        return;
    }
    kit::GlassSheet::keyPressEvent(event);
}

}  // namespace orvane::projects
