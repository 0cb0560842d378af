/*
 * Checks that each errno the mapping lists, and one it does not, yields the expected cause and
 * sentence whether it comes as a filesystem_error or a system_error. It also checks that the
 * program's own errors and non-exceptions keep their texts.
 */
#include "core/base/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace orvane {
namespace {

// What the user reads for a failure of the system is one Romanian sentence for its cause, never the
// system's English text, whichever way the error came.
TEST(ErrorText, aSystemErrorReadsAsTheSentenceOfItsCause) {
    struct Case {
        int err;
        FailureCause cause;
        const char* sentence;
    };
    // EXDEV is absent from causeOfErrno, so it checks the fallback to other and the generic
    // sentence.
    const Case cases[] = {
        {EBUSY, FailureCause::inUse, "Fișierul este folosit de alt program."},
        {EAGAIN, FailureCause::inUse, "Fișierul este folosit de alt program."},
        {ENOSPC, FailureCause::diskFull, "Nu mai este loc pe disc."},
        {EDQUOT, FailureCause::diskFull, "Nu mai este loc pe disc."},
        {EFBIG, FailureCause::tooLarge, "Fișierul este prea mare pentru discul pe care se scrie."},
        {EACCES, FailureCause::noPermission, "Nu ai permisiunea necesară."},
        {EPERM, FailureCause::noPermission, "Nu ai permisiunea necesară."},
        {EROFS, FailureCause::readOnlyDisk, "Discul poate fi doar citit."},
        {ENOENT, FailureCause::missing, "Fișierul sau dosarul nu există."},
        {ENOTDIR, FailureCause::notAFolder, "O parte a căii nu este un dosar."},
        {EIO, FailureCause::ioError, "Discul nu a putut fi citit sau scris."},
        {ENOMEM, FailureCause::outOfMemory, "Nu este destulă memorie."},
        {EXDEV, FailureCause::other, "A apărut o eroare de sistem."},
    };
    for (const auto& c : cases) {
        // Adds the errno value to any failure message, since the expectations of every pass look
        // alike.
        SCOPED_TRACE(c.err);
        EXPECT_EQ(causeOfErrno(c.err), c.cause);
        EXPECT_EQ(causeSentence(c.cause), c.sentence);
        const std::error_code code(c.err, std::generic_category());
        // filesystem_error with the generic category and system_error with the system category
        // both reach the same catch clause of errorText.
        EXPECT_EQ(errorText(std::make_exception_ptr(std::filesystem::filesystem_error("cannot create directories", "/a", code))),
                  c.sentence);
        EXPECT_EQ(errorText(std::make_exception_ptr(std::system_error(c.err, std::system_category(), "write"))), c.sentence);
    }
    // withCause keeps the context as given and appends the lower-case phrase and a full stop.
    EXPECT_EQ(withCause("Copia de siguranță a catalogului nu a putut fi făcută", FailureCause::tooLarge),
              "Copia de siguranță a catalogului nu a putut fi făcută: fișierul este prea mare pentru discul pe care se scrie.");
    // Errors of our own already speak to the user.
    EXPECT_EQ(errorText(std::make_exception_ptr(std::runtime_error("Proiectul nu există."))), "Proiectul nu există.");
    // An int is not a std::exception, so it reaches the catch-all clause.
    EXPECT_EQ(errorText(std::make_exception_ptr(42)), "Eroare necunoscută.");
}

}  // namespace
}  // namespace orvane
