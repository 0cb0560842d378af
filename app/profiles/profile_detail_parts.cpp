/*
 * Small widget builders for the profile screen: labels in the kit's fonts and colours, a one-pixel
 * divider, the colour stops of the temperature and tint tracks, the tuning editor's
 * undo/redo/reset bar, and an upper-case section header. Each returns a new widget without a
 * parent, or a struct of them, which the caller places in a layout.
 */
#include "app/profiles/profile_detail_parts.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

#include "app/kit/appearance.h"

#include "app/kit/buttons.h"
#include "app/kit/fonts.h"
#include "app/kit/localization.h"
#include "app/kit/symbol_button.h"
#include "app/kit/tooltips.h"
#include "app/kit/text.h"

namespace orvane::profiles {

// localized says whether the label translates its text; it is false for the user's own text such
// as names.
kit::KitLabel* textLabel(const QString& text, double points, int weight, kit::AdaptiveColor color, bool localized) {
    auto* l = new kit::KitLabel(text, kit::uiFont(points, weight));
    l->setLocalized(localized);
    l->setColor(color);
    return l;
}

kit::KitLabel* wrappingLabel(const QString& text, kit::AdaptiveColor color, bool centred, double points) {
    auto* l = textLabel(text, points, QFont::Normal, color);
    l->setMaxLines(0);
    if (centred) l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}

namespace {
// A hairline in the label colour at a low opacity, following the appearance.
class Hairline final : public QWidget {
public:
    Hairline() {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The colour is resolved on every paint, so a switch between light and dark shows at the next
    // repaint without rebuilding the line.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kit::withAlpha(kit::primaryLabelColor.resolve(kit::Appearance::instance().isDark()), 0.12));
    }
};
}  // namespace

QWidget* divider() { return new Hairline; }

namespace {
// Packs 0–1 channels into one 0xRRGGBB value, rounding each channel. For example, (0.16, 0.42,
// 0.93) gives 41, 107 and 237. The same value is used for light and dark.
kit::AdaptiveColor rgb(double r, double g, double b) {
    const auto c = std::uint32_t(std::lround(r * 255)) << 16 | std::uint32_t(std::lround(g * 255)) << 8 |
                   std::uint32_t(std::lround(b * 255));
    return kit::adaptiveColor(c, c);
}
}  // namespace

// Four colour stops, low end first, the same in both appearances; tintTrack below has the same
// shape.
std::vector<kit::AdaptiveColor> temperatureTrack() {
    return {rgb(0.16, 0.42, 0.93), rgb(0.62, 0.74, 0.95), rgb(0.98, 0.84, 0.40), rgb(0.98, 0.73, 0.10)};
}

std::vector<kit::AdaptiveColor> tintTrack() {
    return {rgb(0.20, 0.70, 0.30), rgb(0.62, 0.80, 0.62), rgb(0.90, 0.62, 0.82), rgb(0.88, 0.18, 0.68)};
}

// Only builds the three buttons; connecting them is left to the caller.
EditBar editBar() {
    EditBar bar;
    bar.undo = new kit::SymbolButton(QStringLiteral("arrow.uturn.backward.circle"), 16);
    bar.undo->setObjectName("undo");
    kit::quickTip(bar.undo, kit::localized("Anulează (Ctrl+Z)"));
    bar.redo = new kit::SymbolButton(QStringLiteral("arrow.uturn.forward.circle"), 16);
    bar.redo->setObjectName("redo");
    kit::quickTip(bar.redo, kit::localized("Refă (Ctrl+Shift+Z)"));
    bar.reset = new kit::KitButton(kit::localized("Resetează tot"), kit::ButtonLook::outline);
    bar.reset->setObjectName("reset");
    bar.reset->setProperty("controlSize", "small");
    return bar;
}

// The title is translated and upper-cased in a tracked, muted font, with 6 px between it and the
// divider below.
QWidget* sectionHeader(const QString& title) {
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* label = new kit::KitLabel(title, kit::trackedFont(11, QFont::DemiBold, 0.8));
    label->setLocalized(true);
    label->setUpperCase(true);
    label->setColor(kit::mutedColor);
    column->addWidget(label);
    column->addWidget(divider());
    return header;
}

}  // namespace orvane::profiles
