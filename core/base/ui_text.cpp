/*
 * Fills a template's %1 … %9 markers in one left-to-right pass.
 */
#include "core/base/ui_text.h"

namespace orvane {

std::string fillText(std::string_view text, std::span<const std::string_view> details) {
    std::string out;
    out.reserve(text.size() + 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a '%' followed by 1–9 is a marker; for example "%3" with one detail gives n = 2,
        // fails the size check and is copied as written.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < details.size()) {
                out += details[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace orvane
