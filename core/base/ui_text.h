#pragma once
// Marks a Romanian text of the core that reaches the user as it stands (an error's sentence or its lead,
// a progress note), so the application's translation file takes it in (scripts/translations.sh); the
// application shows it in the interface's language where it displays it. The core has no Qt: the mark
// is the text itself.
//
// A text with details (a file name, a key, a number, a nested message) is marked as a template, the
// details written %1 … %9, and filled with fillText. The application recognises a message made from a
// marked template (the one with the most words of its own that fits), translates the template and puts
// the details back, each taken as a message of its own. So a template keeps its words around its
// details, beginning with them where it can: a template that begins or ends with a detail fits any
// message that ends or begins like it.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#define ORVANE_TEXT(text) text

namespace orvane {

// `text` with each %1 … %9 replaced by that detail of `details`, in one pass: a "%" a detail brings
// stays as it came, and a number beyond the details stays as written.
std::string fillText(std::string_view text, std::span<const std::string_view> details);
inline std::string fillText(std::string_view text, std::initializer_list<std::string_view> details) {
    return fillText(text, std::span<const std::string_view>(details.begin(), details.size()));
}

}  // namespace orvane
