/*
 * Two fixed lists of the same ten preset keys. all() pairs each key with a display label passed
 * through ORVANE_TEXT, and Model::extraKeys() lists the bare keys in a different order. Each list
 * is built once, on first call, and returned by reference.
 */
#include "core/store/preset_keys.h"

#include "core/base/ui_text.h"

namespace orvane {

const std::vector<PresetKeys::Entry>& PresetKeys::all() {
    static const std::vector<Entry> table = {
        {ORVANE_TEXT("Contrast"), "Contrast2012"}, {ORVANE_TEXT("Lumini"), "Highlights2012"},
        {ORVANE_TEXT("Umbre"), "Shadows2012"},     {ORVANE_TEXT("Albe"), "Whites2012"},
        {ORVANE_TEXT("Negre"), "Blacks2012"},      {ORVANE_TEXT("Textură"), "Texture"},
        {ORVANE_TEXT("Claritate"), "Clarity2012"}, {ORVANE_TEXT("Eliminare ceață"), "Dehaze"},
        {ORVANE_TEXT("Vibranță"), "Vibrance"},     {ORVANE_TEXT("Saturație"), "Saturation"},
    };
    return table;
}

namespace Model {
// Texture and Dehaze come last here but sit among the others in all(), so the two lists cannot be
// matched by position.
const std::vector<std::string>& extraKeys() {
    static const std::vector<std::string> keys = {"Contrast2012", "Highlights2012", "Shadows2012", "Whites2012",
                                                  "Blacks2012",   "Clarity2012",    "Vibrance",    "Saturation",
                                                  "Texture",      "Dehaze"};
    return keys;
}
}  // namespace Model

}  // namespace orvane
