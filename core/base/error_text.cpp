/*
 * Maps errno values to a small set of failure causes and turns each cause into a Romanian phrase
 * or sentence. It also builds the user's text for a caught exception, writing the system's own
 * message to standard error.
 */
#include "core/base/error_text.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace orvane {

FailureCause causeOfErrno(int err) {
    // Values not listed, such as EXDEV, fall to other.
    switch (err) {
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:  // a lock another process holds
            return FailureCause::inUse;
        case ENOSPC:
        case EDQUOT: return FailureCause::diskFull;
        case EFBIG: return FailureCause::tooLarge;
        case EACCES:
        case EPERM: return FailureCause::noPermission;
        case EROFS: return FailureCause::readOnlyDisk;
        case ENOENT: return FailureCause::missing;
        case ENOTDIR: return FailureCause::notAFolder;
        case EIO: return FailureCause::ioError;
        case ENOMEM: return FailureCause::outOfMemory;
        default: return FailureCause::other;
    }
}

std::string_view causePhrase(FailureCause cause) {
    // other, and any value outside the enumeration, falls out of the switch to the generic text.
    switch (cause) {
        case FailureCause::inUse: return "fișierul este folosit de alt program";
        case FailureCause::diskFull: return "nu mai este loc pe disc";
        case FailureCause::tooLarge: return "fișierul este prea mare pentru discul pe care se scrie";
        case FailureCause::noPermission: return "nu ai permisiunea necesară";
        case FailureCause::readOnlyDisk: return "discul poate fi doar citit";
        case FailureCause::missing: return "fișierul sau dosarul nu există";
        case FailureCause::notAFolder: return "o parte a căii nu este un dosar";
        case FailureCause::damaged: return "fișierul este deteriorat";
        case FailureCause::ioError: return "discul nu a putut fi citit sau scris";
        case FailureCause::outOfMemory: return "nu este destulă memorie";
        case FailureCause::other: break;
    }
    return "a apărut o eroare de sistem";
}

std::string causeSentence(FailureCause cause) {
    // Every phrase begins with an ASCII letter.
    std::string out(causePhrase(cause));
    // Upper-cases by ASCII arithmetic, e.g. 'n' becomes 'N' for diskFull; this is correct only for
    // a lower-case ASCII first letter.
    out.front() = static_cast<char>(out.front() - 'a' + 'A');
    return out + ".";
}

std::string withCause(std::string_view context, FailureCause cause) {
    return std::string(context) + ": " + std::string(causePhrase(cause)) + ".";
}

void logFailure(std::string_view details) {
    // The precision argument bounds the output to the view's size, since a string_view need not
    // end in a null byte.
    std::fprintf(stderr, "OrvaneStudio: %.*s\n", static_cast<int>(details.size()), details.data());
}

std::string errorText(const std::exception_ptr& error) {
    try {
        // Rethrowing lets the catch clauses sort the error by type;
        // std::filesystem::filesystem_error derives from std::system_error and takes the first
        // clause.
        std::rethrow_exception(error);
    } catch (const std::system_error& e) {
        // The file system's and the C library's texts are English and name paths: the log keeps them.
        logFailure(e.what());
        const std::error_code& code = e.code();
        // Only the generic and system categories carry errno values; a code of any other category
        // gives the generic sentence.
        const bool errnoValue = code.category() == std::generic_category() || code.category() == std::system_category();
        return causeSentence(errnoValue ? causeOfErrno(code.value()) : FailureCause::other);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Eroare necunoscută.";
    }
}

}  // namespace orvane
