/*
 * Shows the sheet that follows a finished profile build. It holds a check mark, a title, a
 * subtitle built from the profile, a line of body text and two buttons. The sheet owns two
 * callbacks: dismiss closes it, and start begins editing. "Începe să editezi", Return and Enter
 * run dismiss and then start. "Mai târziu" and Escape run only dismiss. The sheet takes keyboard
 * focus as soon as it is built, so those keys reach it without a click.
 */
#include "app/profiles/profile_ready_sheet.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/fonts.h"
#include "app/kit/icons.h"
#include "app/kit/localization.h"
#include "app/kit/text.h"
#include "app/profiles/profile_detail_parts.h"

namespace orvane::profiles {

namespace {
// A white check mark on a success-coloured circle, 92 across.
class ReadyMark final : public QWidget {
public:
    ReadyMark() { setFixedSize(92, 92); }

protected:
    // The check glyph is a 38 px square centred on the circle and shifted by half a pixel.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = kit::Appearance::instance().isDark();
        p.setPen(Qt::NoPen);
        p.setBrush(kit::okColor.resolve(dark));
        p.drawEllipse(rect());
        const QRectF glyph(rect().center().x() - 19 + 0.5, rect().center().y() - 19 + 0.5, 38, 38);
        kit::icons::paint(p, QStringLiteral("checkmark"), glyph, Qt::white);
    }
};
}  // namespace

ProfileReadySheet::ProfileReadySheet(const Profile& profile, std::function<void()> start, std::function<void()> dismiss,
                                     QWidget* parent)
    : kit::GlassSheet(false, parent), startAction_(std::move(start)), dismiss_(std::move(dismiss)) {
    setProperty("sheetTitle", QString::fromUtf8("Profilul este gata"));
    setFixedWidth(sheetWidth);
    // Strong focus together with the setFocus call below lets Return and Escape reach
    // keyPressEvent straight away.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // A fixed size constraint makes the sheet exactly as tall as its content, while its width
    // stays at sheetWidth.
    column->setSizeConstraint(QLayout::SetFixedSize);

    column->addSpacing(12);
    column->addWidget(new ReadyMark, 0, Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    auto* title = new kit::KitLabel(QString::fromUtf8("Profilul este gata"), kit::trackedFont(26, QFont::Bold, -0.5));
    title->setLocalized(true);
    title->setObjectName("sheetTitle");
    titles->addWidget(title, 0, Qt::AlignHCenter);
    subtitle_ = wrappingLabel(subtitle(profile), kit::mutedColor, true, 15);
    // subtitle builds its text from pieces that have already been localized.
    subtitle_->setLocalized(false);
    subtitle_->setObjectName("subtitle");
    // The width equals the sheet width minus the 24 px margin on each side.
    subtitle_->setFixedWidth(sheetWidth - 48);
    titles->addWidget(subtitle_, 0, Qt::AlignHCenter);
    column->addLayout(titles);

    auto* body = wrappingLabel(QString::fromUtf8("Acum poți edita un proiect: alegi catalogul sau folderul cu fotografii, "
                                                 "iar aplicația le editează în stilul tău."),
                               kit::mutedColor, true, 12);
    body->setFixedWidth(400);
    column->addWidget(body, 0, Qt::AlignHCenter);

    start_ = new kit::KitButton(QString::fromUtf8("Începe să editezi"), kit::ButtonLook::hero);
    start_->setObjectName("startEditing");
    start_->setSymbol(QStringLiteral("wand.and.stars"));
    start_->setFont(kit::uiFont(17, QFont::DemiBold));
    column->addWidget(start_, 0, Qt::AlignHCenter);
    later_ = new kit::PlainButton(QString::fromUtf8("Mai târziu"), kit::mutedColor, kit::uiFont(kit::TextStyle::body));
    later_->setObjectName("later");
    column->addWidget(later_, 0, Qt::AlignHCenter);

    connect(start_, &QAbstractButton::clicked, this, &ProfileReadySheet::startEditing);
    connect(later_, &QAbstractButton::clicked, this, &ProfileReadySheet::later);
    setFocus();
}

QString ProfileReadySheet::subtitle(const Profile& profile) {
    // The opening quote goes before the name. The localized tail that follows begins with the
    // closing quote.
    const QString name = QString::fromUtf8("„") + QString::fromStdString(profile.name);
    // Only the "instant" kind gets the preset wording. Any other kind, or no kind at all, gets the
    // learned wording with the sample count.
    if (profile.isInstant())
        return name + kit::localized("” e pregătit: presetul tău, cu corecția automată de expunere și culoare.");
    return name + kit::localized("” a învățat stilul tău din ") + QString::number(profile.samples) +
           kit::localized(" de fotografii.");
}

void ProfileReadySheet::startEditing() {
    // The start action may delete this sheet's presenter state: take it first.
    auto start = startAction_;
    // Dismiss runs before start. The test relies on this order.
    if (dismiss_) dismiss_();
    if (start) start();
}

void ProfileReadySheet::later() {
    if (dismiss_) dismiss_();
}

void ProfileReadySheet::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        // Return and the keypad's Enter both start editing.
        case Qt::Key_Enter: startEditing(); return;
        case Qt::Key_Escape: later(); return;
        // Other keys fall through to the sheet's base handling.
        default: kit::GlassSheet::keyPressEvent(event);
    }
}

}  // namespace orvane::profiles
