/*
 * Builds the re-edit page's widgets and keeps them in step with a ReeditModel it owns. Buttons,
 * shortcuts and menus call model methods; the model answers through changed, panelReload and
 * historyOpenChanged, and the page reads everything back in refresh, coalesced to one run per
 * event-loop turn. The adjustments panel and the history popover are made anew rather than
 * updated, since both read the project when built. The destructor deletes the popover and then the
 * model, so the model's leaving rule runs while the views still exist.
 */
#include "app/projects/reedit_page.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/cards.h"
#include "app/kit/fonts.h"
#include "app/kit/form.h"
#include "app/kit/glass.h"
#include "app/kit/icons.h"
#include "app/kit/localization.h"
#include "app/kit/page_header.h"
#include "app/kit/popup_keys.h"
#include "app/kit/shapes.h"
#include "app/kit/symbol_button.h"
#include "app/kit/text.h"
#include "app/kit/tooltips.h"
#include "app/options/extra_options_panel.h"
#include "app/projects/global_adjustments_panel.h"
#include "app/projects/preview_grid.h"
#include "app/projects/processing_view.h"
#include "app/projects/step_button.h"
#include "app/projects/version_history_list.h"

namespace orvane::projects {

namespace {

bool isDark() { return kit::Appearance::instance().isDark(); }

// Makes a kit label; localisation is on by default, so labels that show computed text pass false.
kit::KitLabel* label(const QString& text, const QFont& font, kit::AdaptiveColor color = kit::primaryLabelColor,
                     bool localized = true) {
    auto* l = new kit::KitLabel(text, font);
    l->setLocalized(localized);
    l->setColor(color);
    return l;
}

// The header's "…" menu: the symbol on a 38-point surface circle with a faint border inside it.
class CircleMenuButton final : public QAbstractButton {
public:
    // Fixed at 38 by 38 so the drawn circle fills the widget.
    CircleMenuButton() {
        setFixedSize(38, 38);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Disabled buttons draw at 40% opacity; the 15-point symbol box at 11.5 centres it, since 11.5
    // + 15 + 11.5 = 38.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) p.setOpacity(0.4);
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(kit::raisedColor.resolve(isDark()));
        p.drawEllipse(r);
        kit::strokeInside(p, kit::KitShape::circle(), r, 1, kit::primaryLabelColor.opacity(0.08).resolve(isDark()));
        kit::icons::paint(p, QStringLiteral("ellipsis"), QRectF(11.5, 11.5, 15, 15),
                          kit::primaryLabelColor.resolve(isDark()));
    }
};

// The profile menu's label: the sliders symbol, the current profile's name and the up-down chevron on
// an accent capsule.
class ProfileMenuButton final : public QAbstractButton {
public:
    ProfileMenuButton() {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(font14());
        // Width is padding 14, symbol 12, gap 8, the name capped at 220, gap 8, chevron 10 and
        // padding 14: a 100-wide name gives 166, a 300-wide one 276.
        return {int(std::ceil(14 + 12 + 8 + std::min(fm.horizontalAdvance(text()), 220.0) + 8 + 10 + 14)), 34};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) p.setOpacity(0.4);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const kit::AdaptiveColor accent = kit::accentColor();
        p.fillPath(kit::KitShape::capsule().path(r), accent.opacity(0.1).resolve(isDark()));
        kit::strokeInside(p, kit::KitShape::capsule(), r, 0.8, accent.opacity(0.25).resolve(isDark()));
        double x = 14;
        const double cy = height() / 2.0;
        kit::icons::paint(p, QStringLiteral("slider.horizontal.3"), QRectF(x, cy - 6, 12, 12), accent.resolve(isDark()));
        x += 12 + 8;
        const double chevron = 10;
        // The text gets whatever width is left after sizeHint's fixed parts, so a narrower widget
        // elides the name with a trailing ellipsis.
        const double textWidth = width() - x - 8 - chevron - 14;
        p.setFont(font14());
        p.setPen(kit::primaryLabelColor.resolve(isDark()));
        const QFontMetricsF fm(font14());
        p.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(text(), Qt::ElideRight, textWidth));
        // The chevron follows the text after the gap of 8, which leaves 14 to the right edge.
        x += textWidth + 8;
        kit::icons::paint(p, QStringLiteral("chevron.up.chevron.down"), QRectF(x, cy - chevron / 2, chevron, chevron),
                          kit::mutedColor.resolve(isDark()));
    }

private:
    static QFont font14() { return kit::uiFont(14, QFont::DemiBold); }
};

// The pop-up window of the version history: the list on a raised panel below its button.
class HistoryPopover final : public QWidget {
public:
    // A popup window parented to the anchor; clicking outside closes it, and hideEvent then
    // reports through closed.
    HistoryPopover(QWidget* anchor, std::function<void()> closed) : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint),
                                                                    closed_(std::move(closed)) {
        auto* layout = new QVBoxLayout(this);
        // One-pixel margins leave room for the border paintEvent draws around the list.
        layout->setContentsMargins(1, 1, 1, 1);
    }

protected:
    // The page's Return (apply) and Escape (cancel) must not act on keys typed in the list.
    bool event(QEvent* event) override { return kit::keepKeysInPopup(event) || QWidget::event(event); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An opaque panel: pop-up windows are not composited everywhere.
        p.fillRect(rect(), kit::raisedColor.resolve(isDark()));
        p.setPen(kit::primaryLabelColor.opacity(0.15).resolve(isDark()));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // Every hide, by the user or by syncHistoryPopover, calls closed, which sets the model's
    // history closed; the model ignores repeats.
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        if (closed_) closed_();
    }

private:
    std::function<void()> closed_;
};

QIcon menuIcon(const QString& symbol) {
    // The colour is resolved when the icon is made, so a theme change shows in the next menu
    // built.
    return QIcon(kit::icons::pixmap(symbol, QSize(16, 16), kit::primaryLabelColor.resolve(isDark())));
}

// A row of views, `spacing` apart, with no margins.
QWidget* row(QBoxLayout*& layout, int spacing, QWidget* parent = nullptr) {
    // Hands the new layout back through the reference so the caller can fill the row.
    auto* w = new QWidget(parent);
    layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return w;
}

}  // namespace

ReeditPage::ReeditPage(model::AppModel& app, model::Router& router, std::shared_ptr<Job> job,
                       ReeditPageServices services, QWidget* parent)
    : QWidget(parent), binding_(app.sharedDefaults()), previews_(std::move(services.previews)) {
    // Services given by the caller replace the standard ones.
    ReeditServices reedit = services.reedit ? std::move(*services.reedit) : ReeditServices::standard(app);
    model_ = std::make_unique<ReeditModel>(app, router, std::move(job), std::move(reedit));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header and its trailing controls.
    optionsMenu_ = new CircleMenuButton;
    // Object names are what control() looks up.
    optionsMenu_->setObjectName(QStringLiteral("optionsMenu"));
    kit::quickTip(optionsMenu_, QStringLiteral("Mai multe opțiuni"));
    connect(optionsMenu_, &QAbstractButton::clicked, this, [this] {
        // Menus are built on each click so their states match the model; exec blocks until the
        // menu closes and the unique_ptr then deletes it.
        auto menu = makeOptionsMenu();
        menu->exec(optionsMenu_->mapToGlobal(QPoint(0, optionsMenu_->height() + 4)));
    });
    profileMenu_ = new ProfileMenuButton;
    profileMenu_->setObjectName(QStringLiteral("profileMenu"));
    kit::quickTip(profileMenu_, QStringLiteral("Reeditează aceleași fotografii cu alt profil"));
    connect(profileMenu_, &QAbstractButton::clicked, this, [this] {
        auto menu = makeProfileMenu();
        menu->exec(profileMenu_->mapToGlobal(QPoint(0, profileMenu_->height() + 4)));
    });
    history_ = new kit::KitButton(QStringLiteral("Istoric"), kit::ButtonLook::outline);
    history_->setSymbol(QStringLiteral("clock.arrow.circlepath"));
    history_->setObjectName(QStringLiteral("history"));
    connect(history_, &QAbstractButton::clicked, this, [this] { model_->setHistoryOpen(true); });
    // The back link calls leave, which keeps or restores settings by the model's rule.
    header_ = new kit::PageHeader(QStringLiteral("Reeditează proiectul"), model_->subtitle(),
                                  kit::BackLink{kit::localized("Proiect"), [this] { model_->leave(); }}, nullptr,
                                  {optionsMenu_, profileMenu_, history_});
    if (header_->backButton()) header_->backButton()->setObjectName(QStringLiteral("back"));
    outer->addWidget(header_);

    // The scroll column.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    // Content stops growing at 1180 wide and stays centred in the scroll area.
    column->setMaximumWidth(1180);
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(16);
    centre->addWidget(column, 1, Qt::AlignTop | Qt::AlignHCenter);

    QBoxLayout* noteRow = nullptr;
    QWidget* noteLine = row(noteRow, 12);
    auto* note = label(QStringLiteral("Previzualizare orientativă: arată cât de luminoasă și de caldă iese fotografia, "
                                      "fără culorile și stilul din presetul tău."),
                       kit::uiFont(kit::TextStyle::caption), kit::mutedColor);
    note->setMaxLines(0);
    noteRow->addWidget(note, 1, Qt::AlignTop);
    auto* originalText = label(QStringLiteral("Arată originalul"), kit::uiFont(kit::TextStyle::body));
    noteRow->addWidget(originalText, 0, Qt::AlignTop);
    auto* originalSwitch = new options::OptionSwitch;
    originalSwitch->setObjectName(QStringLiteral("original"));
    original_ = originalSwitch;
    // The switch only reports; refresh sets it back from the model under a signal blocker.
    connect(original_, &QAbstractButton::toggled, this, [this](bool on) { model_->setShowOriginal(on); });
    noteRow->addWidget(original_, 0, Qt::AlignTop);
    content->addWidget(noteLine);

    QBoxLayout* cardsRow = nullptr;
    QWidget* cards = row(cardsRow, 16);
    // Both cards get equal stretch; buildCard fills grids_, steps_ and values_, which refresh
    // reads, so the cards must exist before the first refresh.
    cardsRow->addWidget(buildCard(true), 1, Qt::AlignTop);
    cardsRow->addWidget(buildCard(false), 1, Qt::AlignTop);
    content->addWidget(cards);
    content->addWidget(buildMoreSettings());
    content->addStretch(1);
    scroll->setWidget(canvas);
    canvas->setAutoFillBackground(false);  // setWidget turned it on
    outer->addWidget(scroll, 1);
    // Divider and bottom bar sit outside the scroll area, so they stay in view while the content
    // scrolls.
    outer->addWidget(new HairlineDivider);
    outer->addWidget(buildBottomBar());

    // Return applies (or closes the result), Escape cancels; each only while its button is usable.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    // Return finishes while the result bar shows, otherwise applies if the apply button is
    // enabled.
    connect(enter, &QShortcut::activated, this, [this] {
        if (done_->isVisible()) model_->finish();
        else if (apply_->isEnabled()) model_->startApply();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (cancel_->isVisible() && cancel_->isEnabled()) model_->cancel();
    });

    // Model changes and job status changes both go through scheduleRefresh; a panel reload
    // rebuilds at once.
    connect(model_.get(), &ReeditModel::changed, this, &ReeditPage::scheduleRefresh);
    connect(model_.get(), &ReeditModel::panelReload, this, &ReeditPage::rebuildPanel);
    connect(model_.get(), &ReeditModel::historyOpenChanged, this, &ReeditPage::syncHistoryPopover);
    connect(&model_->adapter(), &JobAdapter::extraStatusChanged, this, &ReeditPage::scheduleRefresh);
    // The panel and every view are filled once before the first show.
    rebuildPanel();
    refresh();
}

ReeditPage::~ReeditPage() {
    // The popover first, while the model it reports to is there; then the model, whose leaving rule
    // may put the opening settings back while the page's views still listen.
    delete popover_;
    model_.reset();
}

// Index 0 is the brightness card, 1 the colour card; steps_ holds the darker or colder half at
// 2·index and the other at 2·index+1.
QWidget* ReeditPage::buildCard(bool brightness) {
    auto* card = new kit::Card(brightness ? QStringLiteral("Luminozitate") : QStringLiteral("Culoare"),
                               brightness ? QStringLiteral("sun.max") : QStringLiteral("thermometer.medium"));
    const int index = brightness ? 0 : 1;
    auto* grid = new PreviewGrid(model_->job(), std::nullopt, false, 130, model_->app().sharedMainExecutor(), previews_);
    grids_[index] = grid;
    card->addContent(grid);

    auto* bar = new StepGroup;
    bar->setSpacing(6);
    const kit::AdaptiveColor tint = kit::accentColor();
    auto* left = new StepHalf(brightness ? QStringLiteral("Mai întunecat") : QStringLiteral("Mai rece"),
                              brightness ? QStringLiteral("sun.min") : QStringLiteral("snowflake"), tint, true);
    auto* right = new StepHalf(brightness ? QStringLiteral("Mai luminos") : QStringLiteral("Mai cald"),
                               brightness ? QStringLiteral("sun.max.fill") : QStringLiteral("flame.fill"), tint, true);
    left->setObjectName(brightness ? QStringLiteral("darker") : QStringLiteral("colder"));
    right->setObjectName(brightness ? QStringLiteral("brighter") : QStringLiteral("warmer"));
    steps_[index * 2] = left;
    steps_[index * 2 + 1] = right;
    if (brightness) {
        // Each press moves by exactly one step constant, so from the base the label reads +1 or
        // −1.
        connect(left, &QAbstractButton::clicked, this, [this] { model_->stepBrightness(-ReeditModel::brightnessStep); });
        connect(right, &QAbstractButton::clicked, this, [this] { model_->stepBrightness(ReeditModel::brightnessStep); });
    } else {
        connect(left, &QAbstractButton::clicked, this, [this] { model_->stepWarmth(-ReeditModel::warmthStep); });
        connect(right, &QAbstractButton::clicked, this, [this] { model_->stepWarmth(ReeditModel::warmthStep); });
    }
    // Not localised: it shows the model's signed step count.
    auto* value = label(QString(), kit::uiFont(13, QFont::DemiBold), kit::primaryLabelColor, false);
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(86);
    values_[index] = value;
    bar->add(left);
    bar->addView(value);
    bar->add(right);
    auto* barRow = new QWidget;
    auto* barLayout = new QHBoxLayout(barRow);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addStretch(1);
    barLayout->addWidget(bar);
    barLayout->addStretch(1);
    card->addContent(barRow);
    auto* hint = label(QStringLiteral("Apasă butoanele pentru a vedea schimbările în timp real"),
                       kit::uiFont(kit::TextStyle::caption), kit::mutedColor);
    hint->setAlignment(Qt::AlignCenter);
    card->addContent(hint);
    return card;
}

// Puts the adjustments slot on the left and the extra options on the right; the slot stays empty
// until rebuildPanel fills it.
QWidget* ReeditPage::buildMoreSettings() {
    more_ = new kit::ToolGroup(QStringLiteral("Mai multe setări"), QStringLiteral("slider.horizontal.3"), false);
    auto* columns = new QWidget;
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 12, 0, 0);
    row->setSpacing(16);
    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(8);
    auto* heading = label(QStringLiteral("Ajustări fine"), kit::trackedFont(18, QFont::Bold, -0.3));
    heading->setContentsMargins(4, 0, 4, 2);
    leftColumn->addWidget(heading);
    panelSlot_ = new QWidget;
    panelSlot_->setObjectName(QStringLiteral("adjustmentsPanelSlot"));
    auto* slotLayout = new QVBoxLayout(panelSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(panelSlot_);
    leftColumn->addStretch(1);
    row->addWidget(left, 1);
    auto* right = new QWidget;
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(12);
    // Bound to the shared defaults, which the model loads from the project on construction and on
    // a history restore.
    extra_ = new options::ExtraOptionsPanel(binding_, model_->optionsDisabled(), true, true);
    rightColumn->addWidget(extra_);
    rightColumn->addStretch(1);
    row->addWidget(right, 1);
    more_->addTool(columns);
    return more_;
}

void ReeditPage::rebuildPanel() {
    // A new panel reads the project afresh: its own copies of the values follow the steps and restores.
    if (panel_) {
        // The old panel is hidden at once but deleted from the event loop.
        panelSlot_->layout()->removeWidget(panel_);
        panel_->hide();
        panel_->deleteLater();
    }
    panel_ = new GlobalAdjustmentsPanel(model_->job(), model_->presetFile(), false, true);
    panel_->setObjectName(QStringLiteral("adjustmentsPanel"));
    panelSlot_->layout()->addWidget(panel_);
}

// Stacks the result line, the progress line and the buttons; refresh shows the blocks that match
// the model's bar.
QWidget* ReeditPage::buildBottomBar() {
    auto* barArea = new QWidget;
    auto* stack = new QVBoxLayout(barArea);
    stack->setContentsMargins(24, 12, 24, 12);
    stack->setSpacing(8);

    resultBlock_ = new QWidget;
    auto* resultColumn = new QVBoxLayout(resultBlock_);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(4);
    QBoxLayout* resultRow = nullptr;
    QWidget* resultLine = row(resultRow, 6);
    resultRow->addStretch(1);
    auto* mark = new kit::SymbolView(QStringLiteral("checkmark.circle.fill"), 14);
    mark->setInk(kit::okColor);
    resultRow->addWidget(mark, 0, Qt::AlignVCenter);
    resultText_ = label(QString(), kit::uiFont(kit::TextStyle::body, QFont::Medium), kit::okColor, false);
    resultText_->setMaxLines(0);
    resultText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resultRow->addWidget(resultText_, 0, Qt::AlignVCenter);
    resultColumn->addWidget(resultLine);
    readHint_ = label(QStringLiteral("În Lightroom: selectează fotografiile, apoi Metadata → Read Metadata from Files, "
                                     "ca să vezi noile setări."),
                      kit::uiFont(kit::TextStyle::caption), kit::mutedColor);
    readHint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The read hint is a second line of the result block, shown or hidden by the model's
    // showsReadHint.
    resultColumn->addWidget(readHint_, 0, Qt::AlignRight);
    stack->addWidget(resultBlock_);

    progressBlock_ = new QWidget;
    auto* progressColumn = new QVBoxLayout(progressBlock_);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(4);
    QBoxLayout* progressRow = nullptr;
    QWidget* progressLine = row(progressRow, 10);
    progressRow->addStretch(1);
    spinner_ = new SmallSpinner;
    progressRow->addWidget(spinner_, 0, Qt::AlignVCenter);
    bar_ = new kit::PillBar(0, kit::StatusKind::accent);
    bar_->setFixedWidth(260);
    progressRow->addWidget(bar_, 0, Qt::AlignVCenter);
    // The interface font's digits are all one width, so the percentage does not jitter.
    percent_ = label(QString(), kit::uiFont(kit::TextStyle::callout, QFont::DemiBold), kit::primaryLabelColor, false);
    progressRow->addWidget(percent_, 0, Qt::AlignVCenter);
    progressColumn->addWidget(progressLine);
    status_ = label(QString(), kit::uiFont(kit::TextStyle::callout), kit::mutedColor, false);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progressColumn->addWidget(status_, 0, Qt::AlignRight);
    stack->addWidget(progressBlock_);

    QBoxLayout* buttons = nullptr;
    QWidget* buttonRow = row(buttons, 10);
    buttonRow->setProperty("controlSize", "large");
    buttons->addStretch(1);
    done_ = new kit::KitButton(QStringLiteral("Gata"), kit::ButtonLook::accent);
    done_->setObjectName(QStringLiteral("done"));
    connect(done_, &QAbstractButton::clicked, this, [this] { model_->finish(); });
    cancel_ = new kit::KitButton(QStringLiteral("Anulează"), kit::ButtonLook::outline);
    cancel_->setObjectName(QStringLiteral("cancel"));
    connect(cancel_, &QAbstractButton::clicked, this, [this] { model_->cancel(); });
    apply_ = new kit::KitButton(QString(), kit::ButtonLook::accent);
    apply_->setObjectName(QStringLiteral("apply"));
    connect(apply_, &QAbstractButton::clicked, this, [this] { model_->startApply(); });
    // Done, cancel and apply share the row; refresh shows done alone on the result bar and the
    // other two otherwise.
    buttons->addWidget(done_);
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    stack->addWidget(buttonRow);
    return barArea;
}

// Any number of change signals in one turn end in a single refresh on the next event-loop pass.
void ReeditPage::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

// Reads every state from the model and writes it to the views, so running it twice changes
// nothing.
void ReeditPage::refresh() {
    ReeditModel& m = *model_;
    header_->setSubtitle(m.subtitle());
    const bool editing = m.editingEnabled();
    // The back link, step buttons and panel slot all follow editingEnabled.
    if (header_->backButton()) header_->backButton()->setEnabled(editing);
    optionsMenu_->setEnabled(m.resetAnalysesEnabled());
    profileMenu_->setVisible(m.showsProfileMenu());
    profileMenu_->setText(m.currentProfileName());
    profileMenu_->setEnabled(m.profileMenuEnabled());
    // The name changes with the choice, so the layout is asked to re-measure the button.
    profileMenu_->updateGeometry();
    history_->setVisible(m.showsHistory());
    history_->setEnabled(m.historyEnabled());
    for (int i = 0; i < 2; ++i) grids_[i]->setShowOriginal(m.showOriginal());
    {
        // Blocked so setting the switch from the model does not call setShowOriginal back.
        const QSignalBlocker block(original_);
        original_->setChecked(m.showOriginal());
    }
    values_[0]->setText(m.brightnessText());
    values_[1]->setText(m.warmthText());
    for (QAbstractButton* step : steps_) step->setEnabled(editing);
    panelSlot_->setEnabled(editing);
    extra_->setDisabled(m.optionsDisabled());

    const ReeditModel::Bar bar = m.bar();
    resultBlock_->setVisible(bar == ReeditModel::Bar::result);
    // An earlier result text stays when none is set, but the block is then hidden because the bar
    // is not the result bar.
    if (m.result()) resultText_->setText(*m.result());
    readHint_->setVisible(m.showsReadHint());
    progressBlock_->setVisible(bar == ReeditModel::Bar::applying);
    // A known progress shows bar and percentage; an unknown one shows the spinner instead.
    const auto progress = m.progress();
    bar_->setVisible(progress.has_value());
    percent_->setVisible(progress.has_value());
    spinner_->setVisible(!progress.has_value());
    if (progress) {
        bar_->setFraction(*progress);
        percent_->setText(kit::percentText(*progress));
    }
    status_->setText(m.statusText());
    done_->setVisible(bar == ReeditModel::Bar::result);
    cancel_->setVisible(bar != ReeditModel::Bar::result);
    apply_->setVisible(bar != ReeditModel::Bar::result);
    cancel_->setEnabled(m.cancelEnabled());
    // The title changes with export state and photo count, so the button is re-measured.
    apply_->setText(m.applyTitle());
    apply_->setEnabled(m.applyEnabled());
    apply_->updateGeometry();
}

// Each show brings the project's tuning in line with its profile's.
void ReeditPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_->syncProfileTuning();
}

// Finds a button by object name and returns null when it is hidden relative to the page.
QAbstractButton* ReeditPage::control(const QString& name) const {
    auto* button = findChild<QAbstractButton*>(name);
    return button && button->isVisibleTo(this) ? button : nullptr;
}

QString ReeditPage::brightnessLabel() const { return values_[0]->text(); }
QString ReeditPage::warmthLabel() const { return values_[1]->text(); }
QString ReeditPage::statusLabel() const { return status_->text(); }
// Percentage and result read empty while their views are hidden.
QString ReeditPage::percentLabel() const { return percent_->isVisibleTo(this) ? percent_->text() : QString(); }
QString ReeditPage::resultLabel() const { return resultBlock_->isVisibleTo(this) ? resultText_->text() : QString(); }
bool ReeditPage::showsReadHint() const { return resultBlock_->isVisibleTo(this) && readHint_->isVisibleTo(this); }
bool ReeditPage::showsProgress() const { return progressBlock_->isVisibleTo(this); }

// Null while no popover is open.
VersionHistoryList* ReeditPage::historyList() const {
    return popover_ ? popover_->findChild<VersionHistoryList*>() : nullptr;
}

std::unique_ptr<QMenu> ReeditPage::makeOptionsMenu() {
    auto menu = std::make_unique<QMenu>();
    QAction* reset = menu->addAction(menuIcon(QStringLiteral("arrow.triangle.2.circlepath")),
                                     kit::localized("Reanalizează fotografiile"));
    // Built per click so the enabled state is current; resetAnalyses checks again before acting.
    reset->setEnabled(model_->resetAnalysesEnabled());
    connect(reset, &QAction::triggered, this, [this] { model_->resetAnalyses(); });
    return menu;
}

// One action per built profile, the current one marked by a checkmark icon; chooseProfile ignores
// picks while the menu is disabled.
std::unique_ptr<QMenu> ReeditPage::makeProfileMenu() {
    auto menu = std::make_unique<QMenu>();
    for (const ReeditModel::ProfileChoice& choice : model_->profileChoices()) {
        QAction* action = choice.current ? menu->addAction(menuIcon(QStringLiteral("checkmark")), choice.name)
                                         : menu->addAction(choice.name);
        const Uuid id = choice.id;
        connect(action, &QAction::triggered, this, [this, id] { model_->chooseProfile(id); });
    }
    return menu;
}

// Creates the popover when the model opens history and none exists, removes it when closed; the
// other two cases do nothing.
void ReeditPage::syncHistoryPopover() {
    if (model_->historyOpen() && !popover_) {
        QPointer<ReeditPage> self(this);
        // The closed and restore callbacks hold a QPointer, so they do nothing once the page is
        // gone.
        auto* popover = new HistoryPopover(history_, [self] {
            if (self) self->model_->setHistoryOpen(false);
        });
        popover->layout()->addWidget(new VersionHistoryList(
            model_->job(), [self](const EditVersion& version) {
                if (self) self->model_->restoreFromHistory(version);
            }));
        popover->adjustSize();
        // Below the button, its trailing edge under the button's.
        const QPoint below = history_->mapToGlobal(QPoint(history_->width(), history_->height() + 6));
        // If the button's bottom-right plus the gap maps to (500, 80) and the popover is 300 wide,
        // it lands at (200, 80).
        popover->move(below.x() - popover->width(), below.y());
        popover_ = popover;
        popover->show();
    } else if (!model_->historyOpen() && popover_) {
        QWidget* popover = popover_;
        // Cleared before hide, so whatever the hide's closed callback reaches already sees no
        // popover.
        popover_ = nullptr;
        popover->hide();
        // Deleted later, not now: this can run from the list's own restore callback inside the
        // popover.
        popover->deleteLater();
    }
}

}  // namespace orvane::projects
