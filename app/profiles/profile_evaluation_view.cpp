/*
 * Draws the profile's evaluation card and the card that shows a running build. EvaluationCard
 * scores the evaluation once, when it is built. It then shows either a note, when there is no
 * score, or a ScoreRing with one figure each for brightness, colour and, when present, tones.
 * BuildProgressCard reads the app model's current build on each refresh and re-posts itself on the
 * model's main executor every second. It is started once from its constructor and stops when the
 * card is gone. Cancel is wired straight to the detail model's cancelBuild.
 */
#include "app/profiles/profile_evaluation_view.h"

#include <QConicalGradient>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/cards.h"
#include "app/kit/fonts.h"
#include "app/kit/glass.h"
#include "app/kit/localization.h"
#include "app/kit/symbol_button.h"
#include "app/kit/text.h"
#include "app/kit/tooltips.h"
#include "app/model/app_model.h"
#include "app/model/duration_text.h"
#include "app/model/profile_build_status.h"
#include "app/profiles/profile_detail_model.h"
#include "app/profiles/profile_detail_parts.h"

namespace orvane::profiles {

namespace {
// Fills the whole widget with a rounded rectangle, radius 20, in the soft fill colour for the
// current light or dark appearance.
void paintSoftFill(QWidget* w) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::softFillColor.resolve(kit::Appearance::instance().isDark()));
    p.drawRoundedRect(QRectF(w->rect()), 20, 20);
}

// Builds one figure: an accent icon beside a muted label, in a fixed-size row. The row gets the
// object name and the hover tip, with the tip's wrap width measured from its own text.
QWidget* figure(const QString& symbol, int value, const QString& tip, const char* name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* icon = new kit::SymbolView(symbol, 11.5, 13);
    icon->setInk(kit::accentColor());
    row->addWidget(icon);
    auto* label = textLabel(figureLabel(value), 12, QFont::Normal, kit::mutedColor, false);
    label->setObjectName("figureLabel");
    row->addWidget(label);
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::QuickTip::attach(w, {tip, kit::quickTipDelay, true, kit::explanatoryWrapWidth(tip), false});
    return w;
}
}  // namespace

// The ring is a fixed 76 × 76 square. The score is the percentage printed in the middle, and the
// fraction is the share of the circle that is filled.
ScoreRing::ScoreRing(int score, double fraction, QWidget* parent) : QWidget(parent), score_(score), fraction_(fraction) {
    setFixedSize(76, 76);
}

void ScoreRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = kit::Appearance::instance().isDark();
    const QColor accent = kit::accentColor().resolve(dark);
    // The inset of 3.5 is half of the 7 px pen, so both the track and the arc stay inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
    // The full faint track is drawn first, and the coloured arc is drawn over it.
    p.setPen(QPen(kit::withAlpha(accent, 0.16), 7));
    p.drawEllipse(r);
    QConicalGradient gradient(r.center(), 90);
    // Clockwise from the top: the conical gradient runs counter-clockwise, so its stops are reversed.
    gradient.setColorAt(0.0, accent);
    // Past the filled share, the gradient holds the lighter tint, so the arc fades from full
    // accent toward 55% alpha.
    gradient.setColorAt(1.0 - fraction_, kit::withAlpha(accent, 0.55));
    gradient.setColorAt(1.0, kit::withAlpha(accent, 0.55));
    QPen arc(QBrush(gradient), 7, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arc);
    // Qt measures angles in sixteenths of a degree. The arc starts at the top (90°), and a
    // negative span runs clockwise. A fraction of 0.30 gives −1728, which is 108°.
    p.drawArc(r, 90 * 16, -int(std::round(fraction_ * 360 * 16)));
    p.setPen(kit::primaryLabelColor.resolve(dark));
    p.setFont(kit::uiFont(20, QFont::Bold));
    p.drawText(rect(), Qt::AlignCenter, QString::number(score_) + "%");
}

EvaluationCard::EvaluationCard(const Evaluation& e, const std::vector<std::string>& predictedExtras, QWidget* parent)
    : QWidget(parent), score_(scoreEvaluation(e, predictedExtras)) {
    setObjectName("evaluationCard");
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Any form other than scored gets only a title and a note, then returns before the ring and
    // figures are built.
    if (score_.form != EvaluationScore::Form::scored) {
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(4);
        column->addWidget(textLabel(QString::fromUtf8("Editare cu AI"), 14, QFont::DemiBold, kit::primaryLabelColor), 0,
                          Qt::AlignHCenter);
        // Only stillLearning gets the first note. Every other unscored form, notMeasured included,
        // gets the prompt to refresh.
        const QString text = score_.form == EvaluationScore::Form::stillLearning
                                 ? QString::fromUtf8("Profilul se învață încă. Mai adaugă evenimente editate de tine "
                                                     "pentru un rezultat mai precis.")
                                 : QString::fromUtf8("Apasă „Actualizează” ca să afli cât de bine interpretează.");
        auto* note = wrappingLabel(text, kit::mutedColor, true);
        note->setObjectName("evaluationNote");
        column->addWidget(note);
        return;
    }
    column->setContentsMargins(22, 16, 22, 16);
    column->setSpacing(10);
    auto* ring = new ScoreRing(score_.overall, score_.ringFraction);
    ring->setObjectName("scoreRing");
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(QString::fromUtf8("Editare cu AI vs. clasic"), 13, QFont::DemiBold, kit::primaryLabelColor),
                      0, Qt::AlignHCenter);
    auto* caption = wrappingLabel(scoreCaption(score_.overall), kit::mutedColor, true);
    // scoreCaption has already passed its text through kit::localized.
    caption->setLocalized(false);
    caption->setObjectName("scoreCaption");
    caption->setMaximumWidth(190);
    column->addWidget(caption, 0, Qt::AlignHCenter);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(14);
    figures->addStretch(1);
    figures->addWidget(figure(QStringLiteral("sun.max.fill"), score_.exposureGain,
                              brightnessTip(score_.exposureGain, e.exposureMAE), "brightness"));
    figures->addWidget(figure(QStringLiteral("thermometer.medium"), score_.colourGain,
                              colourTip(score_.colourGain, e.temperatureMAE), "colour"));
    // The tones figure appears only when scoreEvaluation set tones, which means at least one extra
    // key had a gain.
    if (score_.tones) {
        figures->addWidget(figure(QStringLiteral("slider.horizontal.3"), *score_.tones,
                                  tonesTip(*score_.tones, predictedExtras), "tones"));
    }
    figures->addStretch(1);
    column->addLayout(figures);
}

void EvaluationCard::paintEvent(QPaintEvent*) { paintSoftFill(this); }

// The model is held by reference and must outlive the card, because both the cancel connection and
// the tick read it.
BuildProgressCard::BuildProgressCard(ProfileDetailModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("buildProgress");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addSpacing(12);
    ring_ = new kit::ProgressRing(0, 16);
    ring_->setFixedSize(230, 230);
    column->addWidget(ring_, 0, Qt::AlignHCenter);
    pill_ = new kit::StatusPill(QString(), QStringLiteral("circle.dotted"), kit::StatusKind::accent);
    column->addWidget(pill_, 0, Qt::AlignHCenter);
    cancel_ = new kit::KitButton(QString::fromUtf8("Anulează"), kit::ButtonLook::outline);
    cancel_->setObjectName("cancelBuild");
    cancel_->setProperty("controlSize", "large");
    column->addWidget(cancel_, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(divider());
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    // The lambda adds one title/value row and writes the new value label into the referenced
    // member pointer. The members below can only be used after their row call.
    auto row = [&](const char* title, kit::KitLabel*& value) {
        auto* line = new QHBoxLayout;
        line->addWidget(textLabel(QString::fromUtf8(title), 13, QFont::Normal, kit::mutedColor));
        line->addStretch(1);
        value = textLabel(QString(), 12, QFont::Medium, kit::primaryLabelColor, false);
        line->addWidget(value);
        rows->addLayout(line);
    };
    row("Profil", profileName_);
    row("Cataloage", catalogs_);
    row("Timp scurs", elapsed_);
    elapsed_->setObjectName("elapsed");
    column->addLayout(rows);
    column->addWidget(wrappingLabel(
        QString::fromUtf8("Se poate naviga în aplicație cât timp se antrenează; progresul rămâne în bara laterală."),
        kit::mutedColor, true));
    connect(cancel_, &QAbstractButton::clicked, &model_, &ProfileDetailModel::cancelBuild);
    // The first refresh fills the card at once, and the tick keeps it up to date after that.
    refresh();
    scheduleTick();
}

void BuildProgressCard::scheduleTick() {
    // The application model's clock (virtual in tests) paces the elapsed time.
    std::weak_ptr<bool> alive = alive_;
    QPointer<BuildProgressCard> self(this);
    model_.app().mainExecutor().postAfter(std::chrono::seconds(1), [alive, self] {
        if (alive.expired() || !self) return;
        self->refresh();
        // Each tick posts the next one, so the constructor's single call keeps exactly one chain
        // running.
        self->scheduleTick();
    });
}

void BuildProgressCard::refresh() {
    const auto& build = model_.app().profileBuild();
    // With no build in progress, the card keeps the values it last showed.
    if (!build) return;
    ring_->setFraction(buildFraction(build->phase));
    ring_->setCaption(QString::number(model_.selectionSize()) + kit::localized(" fotografii"));
    pill_->setText(build->stopping ? kit::localized("Se oprește…") : model::phaseText(build->phase));
    // Disabling the focused button would hand the focus on to the next field (the profile's name, all
    // of it selected): the card keeps it instead, where a key does nothing.
    if (build->stopping && cancel_->hasFocus()) setFocus(Qt::OtherFocusReason);
    // While the build is stopping, cancel is disabled, so it cannot be pressed twice.
    cancel_->setEnabled(!build->stopping);
    profileName_->setText(QString::fromStdString(model_.profile().name));
    catalogs_->setText(QString::number(model_.selected().size()) + kit::localized(" selectate"));
    // Elapsed time comes from the detail model's build seconds, formatted with the app's defaults.
    elapsed_->setText(QString::fromStdString(model::durationText(model_.buildSeconds(), model_.app().defaults())));
}

void BuildProgressCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    kit::paintGlass(p, this, kit::KitShape::rounded(20), kit::GlassTreatment::airy);
}

}  // namespace orvane::profiles
