#pragma once
// Test support: the interface in another language for one scope, as the application would start in it
// (its translation file and its locale); the Romanian interface comes back at the end.
#include "app/kit/localization.h"

namespace orvane::testing {

class InterfaceLanguageScope {
public:
    explicit InterfaceLanguageScope(kit::InterfaceLanguage language) { kit::installInterfaceLanguage(language); }
    ~InterfaceLanguageScope() { kit::installInterfaceLanguage(kit::InterfaceLanguage::romanian); }
    InterfaceLanguageScope(const InterfaceLanguageScope&) = delete;
    InterfaceLanguageScope& operator=(const InterfaceLanguageScope&) = delete;
};

}  // namespace orvane::testing
