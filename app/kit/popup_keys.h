#pragma once
// Keys typed while a pop-up is open belong to the pop-up. Qt offers a key to the shortcuts of the window
// behind a pop-up first (a page's Return and Escape among them), so a pop-up claims the keys it takes.
class QEvent;

namespace orvane::kit {

// Called first from a pop-up's event(): takes the shortcut check of every key typed without Ctrl, Alt
// or Meta, so the key reaches the pop-up (Escape closes it) and no shortcut behind it acts. Commands
// with those modifiers (quit, show the window) still work. True when it took the event.
bool keepKeysInPopup(QEvent* event);

}  // namespace orvane::kit
