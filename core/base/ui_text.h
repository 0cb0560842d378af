#pragma once
// Marks a Romanian text of the core that reaches the user as it stands (an error's sentence or its lead,
// a progress note), so the application's translation file takes it in (scripts/translations.sh); the
// application shows it in the interface's language where it displays it. The core has no Qt: the mark
// is the text itself.
#define ORVANE_TEXT(text) text
