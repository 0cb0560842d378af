#include "core/base/error_text.h"

#include "core/base/ui_text.h"

namespace orvane {

std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return ORVANE_TEXT("Eroare necunoscută.");
    }
}

}  // namespace orvane
