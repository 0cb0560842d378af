/*
 * Builds the library's shared texts: a catalog date in the kit's abbreviated style, a localised
 * text with its numbered places filled, and a build phase turned into a label and a bar fraction.
 * Features fill the bar up to 0.8, validation from 0.8 to 0.95, and final training shows 0.97, so
 * a build going through the phases in that order keeps moving forward.
 */
#include "app/library/library_texts.h"

#include <algorithm>
#include <cmath>

#include "app/kit/localization.h"
#include "app/model/duration_text.h"

namespace orvane::library {

QString catalogDateText(const Date& date) { return kit::abbreviatedDateText(date); }

// Places are numbered from 1 in the order of `numbers`, and every occurrence of each is replaced:
// with {3, 10}, "Trăsături %1/%2" becomes "Trăsături 3/10" in the localised text.
QString withNumbers(const char* romanian, std::initializer_list<long long> numbers) {
    QString text = kit::localized(romanian);
    int index = 1;
    for (long long n : numbers) text.replace(QStringLiteral("%%1").arg(index++), QString::number(n));
    return text;
}

BuildProgress buildProgress(const ProfileBuilder::Phase& phase, const std::optional<double>& elapsedSeconds,
                            bool english) {
    using Kind = ProfileBuilder::Phase::Kind;
    BuildProgress p;
    switch (phase.kind) {
        case Kind::features:
            p.text = withNumbers(QT_TRID_NOOP("Trăsături %1/%2"), {phase.first, phase.second});
            // 30 of 60 features gives 0.8 × 0.5 = 0.4; a zero total counts as finished, 1.0.
            p.fraction = phase.second > 0 ? 0.8 * double(phase.first) / double(phase.second) : 1.0;
            break;
        case Kind::evaluation:
            p.text = withNumbers(QT_TRID_NOOP("Validare %1/%2"), {phase.first, phase.second});
            // 3 of 4 gives 0.8 + 0.15 × 0.75 = 0.9125; a zero total shows this phase as done,
            // 0.95.
            p.fraction = phase.second > 0 ? 0.8 + 0.15 * double(phase.first) / double(phase.second) : 0.95;
            break;
        case Kind::training:
            p.text = kit::localized("Antrenare model final");
            p.fraction = 0.97;
            break;
    }
    // A non-finite fraction becomes 0 before the clamp, which keeps the bar within 0…1 even when
    // `first` exceeds `second` or a count is negative.
    if (!std::isfinite(p.fraction)) p.fraction = 0;
    p.fraction = std::clamp(p.fraction, 0.0, 1.0);
    if (elapsedSeconds)
        p.text += QStringLiteral(" · ") + QString::fromStdString(model::durationText(*elapsedSeconds, english));
    return p;
}

}  // namespace orvane::library
