#pragma once
// The text shown for a caught error, and the causes a failure of the system or of a library comes down
// to. The user reads one Romanian sentence for the cause (in use, disk full, no permission, damaged…);
// the system's or library's own English text goes to the log only.
#include <exception>
#include <string>
#include <string_view>

namespace orvane {

enum class FailureCause {
    inUse,         // another program holds the file or its lock
    diskFull,      // no space left (or the user's quota)
    tooLarge,      // the file is larger than the disk's file system takes
    noPermission,
    readOnlyDisk,
    missing,       // the file or a folder of its path does not exist
    notAFolder,    // a component of the path is a file
    damaged,       // the file's content is not what it should be
    ioError,       // the disk failed to read or write
    outOfMemory,
    other,
};

// The cause an errno value stands for.
FailureCause causeOfErrno(int err);

// The cause as a clause that follows a colon ("nu mai este loc pe disc"), and as a sentence of its own
// ("Nu mai este loc pe disc.").
std::string_view causePhrase(FailureCause cause);
std::string causeSentence(FailureCause cause);
// "<context>: <cause phrase>." — context is a Romanian sentence without its full stop.
std::string withCause(std::string_view context, FailureCause cause);

// Writes one line to the log (standard error): the English details a user-facing sentence stands for.
void logFailure(std::string_view details);

// What the user reads for a caught error: the cause sentence of a system error (its what() is logged),
// else its what(), or a generic text for anything not derived from std::exception.
std::string errorText(const std::exception_ptr& error);

}  // namespace orvane
