/*
 * Checks fillText against a table of templates, details and expected results.
 */
#include "core/base/ui_text.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(FillText, putsEachDetailInItsPlaceOnce) {
    struct Case {
        const char* name;
        std::string_view text;
        std::initializer_list<std::string_view> details;
        const char* filled;
    };
    // The "%2" inside the detail "%2 de ani.xmp" survives because the single pass never rescans
    // inserted text; "%3" with one detail gives n = 2, which fails the size check.
    const Case cases[] = {
        {"in order", "Versiunea %1 (%2) e gata.", {"1.4", "88"}, "Versiunea 1.4 (88) e gata."},
        {"out of order and repeated", "%2 după %1, apoi %2", {"a", "b"}, "b după a, apoi b"},
        {"a detail that holds a marker", "Fișierul „%1” (%2)", {"%2 de ani.xmp", "x"}, "Fișierul „%2 de ani.xmp” (x)"},
        {"a number beyond the details", "%1 și %3", {"a"}, "a și %3"},
        {"a percent sign that marks nothing", "100% din %1, %0", {"x"}, "100% din x, %0"},
        {"a marker at the very end", "cheia %", {"x"}, "cheia %"},
        {"an empty detail", "(%1)", {""}, "()"},
    };
    // Streaming the case's name makes a failing row identify itself.
    for (const Case& c : cases) EXPECT_EQ(fillText(c.text, c.details), c.filled) << c.name;
}

}  // namespace
}  // namespace orvane
