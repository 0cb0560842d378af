/*
 * Prepares an update for hand-over. It decodes the feed document and compares version keys, then
 * stages a new version beside the installed application folder. A chosen folder is copied
 * directly; a zip archive is first bounded, unpacked and then copied. The copy's manifest,
 * identifier and signature are checked again before it is kept. Scope guards remove an unkept copy
 * and always remove the temporary unpack folder. The remaining functions start the helper after
 * one more check, save a manual download without replacing files, and clear error notes and staged
 * folders left by earlier updates.
 */
#include "core/update/update_staging.h"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/error_text.h"
#include "core/base/process_control.h"
#include "core/base/ui_text.h"
#include "core/base/uuid.h"
#include "core/base/zip_extract.h"
#include "core/update/update_safety.h"

namespace orvane {

namespace fs = std::filesystem;

// notAVersion and noApplication have their own texts; badArchive, and any other code, falls
// through to the general archive text.
StagingError::StagingError(Code code)
    : std::runtime_error(code == Code::notAVersion     ? ORVANE_TEXT("Nu este o versiune Vendrel.")
                         : code == Code::noApplication ? ORVANE_TEXT("Nu există nicio aplicație în arhivă.")
                                                       : ORVANE_TEXT("Arhiva actualizării nu poate fi folosită.")),
      code_(code) {}

namespace UpdateStaging {

namespace {

// Marked noreturn so a function can end on this call without a return, as saveWithoutClobbering
// does when it runs out of names.
[[noreturn]] void throwErrno(int err, const std::string& what) {
    throw std::system_error(err, std::generic_category(), what);
}

// Removes a folder when the operation ends, however it ends.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(fs::path folder) : folder_(std::move(folder)) {}
    // Removal errors are swallowed, because a destructor may run while another exception is
    // already propagating.
    ~RemovedAtEnd() {
        if (folder_.empty()) return;
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // Clearing the path turns the destructor into a no-op. This is how a successful stage keeps
    // its copy.
    void keep() { folder_.clear(); }
    // Not copyable, so one folder can never be removed twice by two guards.
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    fs::path folder_;
};

// Owns one descriptor and closes it at scope end unless fd is negative. Callers set fd to -1 to
// take over the close themselves.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads until end of file and writes each chunk fully, looping over short writes. A read or write
// interrupted by a signal (EINTR) is retried instead of failing.
void copyBytes(int from, int to, const fs::path& target) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno(errno, "read");
        }
        if (n == 0) return;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                throwErrno(errno, "write " + target.string());
            }
            done += w;
        }
    }
}

// A plain copy of an application folder: folders and regular files with their permission bits; a link
// or a special file anywhere means it is not an application of ours.
void copyTree(const fs::path& from, const fs::path& to) {
    // lstat does not follow links, so a symbolic link shows as neither a folder nor a regular file
    // and is refused below.
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) throwErrno(errno, from.string());
    if (S_ISDIR(st.st_mode)) {
        // Each folder is created 0700 and only widened to 0755 after all its children are written,
        // so no one else can enter it while it is incomplete.
        if (::mkdir(to.c_str(), 0700) != 0) throwErrno(errno, "mkdir " + to.string());
        std::vector<fs::path> children;
        for (const auto& e : fs::directory_iterator(from)) children.push_back(e.path());
        // Sorting makes the copy order, and so the first failure reported, the same on every run.
        std::sort(children.begin(), children.end());
        for (const auto& c : children) copyTree(c, to / c.filename());
        if (::chmod(to.c_str(), 0755) != 0) throwErrno(errno, "chmod " + to.string());
        return;
    }
    if (!S_ISREG(st.st_mode)) throw StagingError(StagingError::Code::notAVersion);
    // O_NOFOLLOW on both ends refuses a link that appears between the lstat and the open. O_EXCL
    // on the target refuses to reuse any existing file.
    Fd in{::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (in.fd < 0) throwErrno(errno, from.string());
    Fd out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (out.fd < 0) throwErrno(errno, to.string());
    copyBytes(in.fd, out.fd, to);
    // The file is written as 0600 and only receives the source's permission bits (setuid and
    // sticky bits masked off) once its bytes are complete.
    if (::fchmod(out.fd, st.st_mode & 0777) != 0) throwErrno(errno, "chmod " + to.string());
    // The guard gives up the descriptor so close is called once and its error, which can report a
    // failed write, is thrown instead of ignored.
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) throwErrno(errno, "close " + to.string());
}

fs::path privateFolder(const fs::path& under, const std::string& prefix) {
    // An empty `under` means the system temporary folder.
    const fs::path base = under.empty() ? fs::temp_directory_path() : under;
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X's in place and creates a folder only the owner can open. That is
    // why the pattern is a mutable string that becomes the returned path.
    if (!::mkdtemp(pattern.data())) throwErrno(errno, "mkdtemp");
    return pattern;
}

// Refuses (ENOSPC) unless the disks hold `bytes` unpacked under `unpacked` and as much again copied
// under `copied`; twice over when both lie on one disk.
void requireRoom(std::uint64_t bytes, const fs::path& unpacked, const fs::path& copied) {
    struct stat a {}, b {};
    struct statvfs fa {}, fb {};
    if (::stat(unpacked.c_str(), &a) != 0 || ::statvfs(unpacked.c_str(), &fa) != 0) throwErrno(errno, unpacked.string());
    if (::stat(copied.c_str(), &b) != 0 || ::statvfs(copied.c_str(), &fb) != 0) throwErrno(errno, copied.string());
    // Space available to unprivileged users (f_bavail), in fundamental blocks (f_frsize).
    const auto room = [](const struct statvfs& f) { return static_cast<std::uint64_t>(f.f_bavail) * f.f_frsize; };
    const bool oneDisk = a.st_dev == b.st_dev;
    // On one disk both the unpacked folder and the copy draw from the same free space. For
    // example, 3 GiB free allows at most 1.5 GiB of update.
    const bool enough = oneDisk ? room(fa) / 2 >= bytes : room(fa) >= bytes && room(fb) >= bytes;
    if (!enough) throwErrno(ENOSPC, "not enough room to unpack and copy the update (" + std::to_string(bytes) + " bytes)");
}

using Url = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::optional<std::string> urlPart(CURLU* u, CURLUPart which, unsigned flags = 0) {
    char* out = nullptr;
    if (curl_url_get(u, which, &out, flags) != CURLUE_OK || !out) return std::nullopt;
    std::string s(out);
    // The text is allocated by libcurl, so it must be released with curl_free after being copied.
    curl_free(out);
    return s;
}

bool safeFileName(std::string_view name) {
    // 255 bytes is the usual limit for one file name. A leading dot rules out hidden names as well
    // as "." and "..".
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    for (const unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // A "%" counts only with two hex digits after it. For example, "a%2" and "%zz" are copied
        // unchanged, while "%41" becomes "A".
        if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool runsFrom(const fs::path& folder, const fs::path& procRoot) {
    // The trailing slash keeps "/x/A.app" from matching a process running from "/x/A.app2".
    const std::string prefix = folder.string() + "/";
    DIR* d = ::opendir(procRoot.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        // Only numeric entries under the proc root are processes. Entries such as "self" are
        // skipped.
        if (!std::all_of(e->d_name, e->d_name + std::strlen(e->d_name), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code ec;
        // Links that cannot be read, such as other users' processes or ones already gone, set ec
        // and are passed over.
        const fs::path exe = fs::read_symlink(procRoot / e->d_name / "exe", ec);
        if (!ec && exe.string().starts_with(prefix)) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

Feed decodeFeed(std::string_view body) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(body);
    } catch (const std::exception&) {
        throw FeedError(ORVANE_TEXT("Documentul de actualizări nu este JSON valid."));
    }
    if (!j.is_object()) throw FeedError(ORVANE_TEXT("Documentul de actualizări nu este un obiect JSON."));
    // A missing key or a null value counts as absent only when the key is optional. A required key
    // that is null fails the string check and throws.
    auto text = [&](const char* key, bool required) -> std::optional<std::string> {
        const auto it = j.find(key);
        if (it == j.end() || (!required && it->is_null())) {
            if (required) throw FeedError(fillText(ORVANE_TEXT("Documentul de actualizări nu are cheia „%1”."), {key}));
            return std::nullopt;
        }
        if (!it->is_string())
            throw FeedError(fillText(ORVANE_TEXT("Cheia „%1” din documentul de actualizări nu este un text."), {key}));
        return it->get<std::string>();
    };
    Feed f;
    f.version = *text("version", true);
    f.build = text("build", false);
    f.url = *text("url", true);
    return f;
}

// For example, version "1.5" with no build gives "1.5.0".
std::string releaseKey(const Feed& feed) { return feed.version + "." + feed.build.value_or("0"); }

int compareVersions(std::string_view a, std::string_view b) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    // For example, "1.10" against "1.9": the runs "1" match, the dots match, then "10" is longer
    // than "9", so the result is 1. "1.07" equals "1.7" because leading zeros are dropped.
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            // By value, of any length: leading zeros dropped, then the longer run is larger, then digit by digit.
            std::string_view ra = a.substr(i, ie - i), rb = b.substr(j, je - j);
            while (ra.size() > 1 && ra.front() == '0') ra.remove_prefix(1);
            while (rb.size() > 1 && rb.front() == '0') rb.remove_prefix(1);
            // After zero stripping, a longer run of digits is always the larger number. Equal
            // lengths then compare lexically, digit by digit.
            if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
            if (const int c = ra.compare(rb); c != 0) return c < 0 ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        // Bytes are compared as unsigned, so bytes above 0x7F order after ASCII.
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // Whichever string has characters left is longer and orders after the other. For example,
    // "1.2" comes before "1.2.0".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Text made only of spaces and tabs, or empty text, gives an empty string.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> resolve(const std::string& base, const std::string& reference) {
    // c_str() would end the string at an embedded NUL and silently shorten the address, so such
    // input is refused.
    if (reference.find('\0') != std::string::npos || base.find('\0') != std::string::npos) return std::nullopt;
    Url u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    // Setting a second URL on the same handle resolves it against the first. An absolute reference
    // replaces the base entirely.
    if (curl_url_set(u.get(), CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return urlPart(u.get(), CURLUPART_URL);
}

std::pair<std::string, std::string> splitVersion(const std::string& manifestVersion) {
    const auto plus = manifestVersion.find('+');
    if (plus == std::string::npos) return {manifestVersion, "0"};
    const std::string build = manifestVersion.substr(plus + 1);
    // An empty build after "+" becomes "0". "+57" gives an empty short version, which stage
    // refuses.
    return {manifestVersion.substr(0, plus), build.empty() ? "0" : build};
}

std::optional<fs::path> applicationFolderOf(const fs::path& program) {
    fs::path folder;
    const fs::path p = fs::absolute(program).lexically_normal();
    for (const auto& part : p) {
        // The path components are walked from the root, and the first "Contents" after a non-root
        // folder decides. For example, "/opt/X.app/Contents/MacOS/x" gives "/opt/X.app", while
        // "/Contents/x" gives none.
        if (part == "Contents" && !folder.empty() && folder != folder.root_path()) return folder;
        folder /= part;
    }
    return std::nullopt;
}

// Any exception during verification counts as unsigned rather than propagating.
bool isTeamSigned(const fs::path& folder, const TrustAnchors& anchors) {
    try {
        return !CodeSignature::verify(folder, anchors).team.empty();
    } catch (const std::exception&) {
        return false;
    }
}

bool isStagedName(std::string_view name) {
    if (!name.starts_with(stagedPrefix) || !name.ends_with(".app")) return false;
    // Strips the prefix and the four characters of ".app". Only a parseable UUID in between makes
    // a staged name.
    const std::string_view id = name.substr(stagedPrefix.size(), name.size() - stagedPrefix.size() - 4);
    return Uuid::parse(id).has_value();
}

std::string notNewerText(const std::string& shortVersion, const std::string& build) {
    return fillText(ORVANE_TEXT("Versiunea %1 (%2) nu e mai nouă decât cea instalată."), {shortVersion, build});
}

std::string stagedText(const std::string& shortVersion, const std::string& build) {
    return fillText(ORVANE_TEXT("Versiunea %1 (%2) este pregătită pentru instalare."), {shortVersion, build});
}

fs::path unpackArchive(const fs::path& archive, const fs::path& into, std::uint64_t maxBytes) {
    try {
        ZipExtract::extract(archive, into, ZipExtract::Options{maxArchiveEntries, maxBytes, true});
    } catch (const ZipExtract::Error&) {
        throw StagingError(StagingError::Code::badArchive);
    }
    std::vector<fs::path> top;
    for (const auto& e : fs::directory_iterator(into)) top.push_back(e.path());
    std::sort(top.begin(), top.end());
    for (const auto& p : top) {
        struct stat st {};
        // lstat keeps a symbolic link named "*.app" from being taken as the application folder.
        if (p.extension() == ".app" && ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return p;
    }
    throw StagingError(StagingError::Code::noApplication);
}

// Reads only the entry list and two entries; nothing is written to disk.
std::uint64_t archiveBound(const fs::path& archive, const InstalledApp& installed, const TrustAnchors& anchors) {
    const ZipExtract::Options generous{maxArchiveEntries, maxArchiveBytes, true};
    std::vector<std::string> names;
    try {
        names = ZipExtract::entryNames(archive, generous);
    } catch (const ZipExtract::Error&) {
        throw StagingError(StagingError::Code::badArchive);
    }
    // The application folder unpacking would find: the first top-level "*.app" in sorted order that
    // holds entries (a top-level file of that name is no folder).
    std::optional<std::string> app;
    for (const auto& name : names) {
        const auto slash = name.find('/');
        // A name without a slash is a top-level file. Only names with entries under them show a
        // top-level folder.
        if (slash == std::string::npos) continue;
        const std::string top = name.substr(0, slash);
        // Keeps the lexically smallest top-level "*.app", matching the sorted choice in
        // unpackArchive.
        if (fs::path(top).extension() == ".app" && (!app || top < *app)) app = top;
    }
    if (!app) throw StagingError(StagingError::Code::noApplication);

    std::optional<std::string> manifestBytes, signature;
    try {
        manifestBytes = ZipExtract::readEntry(archive, *app + "/" + std::string(CodeSignature::manifestPath),
                                              CodeSignature::maxManifestBytes);
        signature = ZipExtract::readEntry(archive, *app + "/" + std::string(CodeSignature::signaturePath),
                                          CodeSignature::maxSignatureBytes);
    } catch (const ZipExtract::Error&) {
        throw StagingError(StagingError::Code::badArchive);
    }
    Manifest manifest;
    try {
        if (!manifestBytes) throw CodeSignatureError("no manifest");
        manifest = CodeSignature::parseManifest(*manifestBytes);
    } catch (const CodeSignatureError&) {
        throw StagingError(StagingError::Code::notAVersion);
    }
    // The identifier is compared before the signature is checked. Another application's archive
    // therefore reports notAVersion even when its signer is also untrusted.
    if (manifest.identifier != installed.identifier) throw StagingError(StagingError::Code::notAVersion);
    // The listed sizes are trusted only after the signature over these exact manifest bytes is
    // verified.
    try {
        if (!signature) throw CodeSignatureError("no signature");
        (void)CodeSignature::verifyManifest(*manifestBytes, *signature, anchors);
    } catch (const CodeSignatureError&) {
        throw UpdateSafety::Error(UpdateSafety::Failure::untrustedSigner);
    }
    // What the manifest lists, with the manifest and its signature, and a little room for a note
    // beside the application folder.
    std::uint64_t bound = manifestBytes->size() + signature->size() + (1u << 20);
    for (const auto& file : manifest.files) {
        // Written as a subtraction so the running sum cannot overflow. Any archive whose total
        // would pass maxArchiveBytes is refused.
        if (file.size > maxArchiveBytes - bound) throw StagingError(StagingError::Code::badArchive);
        bound += file.size;
    }
    return bound;
}

Staged stage(const fs::path& source, const InstalledApp& installed, const TrustAnchors& anchors,
             const fs::path& temporaryFolder) {
    struct stat st {};
    // stat follows links, so a link to a folder is treated as a folder source and a link to a file
    // as an archive.
    if (::stat(source.c_str(), &st) != 0) throwErrno(errno, source.string());
    fs::path candidate = source;
    // Destroyed after stagedUnlessKept, because locals are destroyed in reverse order. The
    // temporary folder therefore goes on every return and throw, whether or not the copy is kept.
    std::optional<RemovedAtEnd> work;
    const fs::path staged = installed.folder.parent_path() / (std::string(stagedPrefix) + Uuid::random().text() + ".app");
    if (!S_ISDIR(st.st_mode)) {
        // The bound is found before any folder is created. A refused archive then leaves nothing
        // behind.
        const std::uint64_t bound = archiveBound(source, installed, anchors);
        const fs::path folder = privateFolder(temporaryFolder, "OVS-new-");
        work.emplace(folder);
        // The staged folder does not exist yet, so its parent stands for the disk the copy will
        // land on.
        requireRoom(bound, folder, staged.parent_path());
        // The bound is also the unpack limit, so the archive cannot expand past what its signed
        // manifest declares.
        candidate = unpackArchive(source, folder, bound);
    }

    // From here any throw removes the partial or rejected copy.
    RemovedAtEnd stagedUnlessKept(staged);
    copyTree(candidate, staged);

    // Whose version is it? Read from the copy that is about to be checked, not from the source.
    Manifest manifest;
    try {
        manifest = CodeSignature::parseManifest(readWholeFile(staged / CodeSignature::manifestPath));
    } catch (const std::exception&) {
        throw StagingError(StagingError::Code::notAVersion);
    }
    if (manifest.identifier != installed.identifier) throw StagingError(StagingError::Code::notAVersion);
    // Checked against the installed folder, and the version is taken from this check rather than
    // from the earlier parse.
    const CodeSignature::Verified checked = UpdateSafety::validated(staged, installed.folder, anchors);
    const auto [shortVersion, build] = splitVersion(checked.manifest.version);
    if (shortVersion.empty()) throw StagingError(StagingError::Code::notAVersion);
    // A release that is equal or older returns without a folder. The guard's destructor then
    // removes the copy.
    if (!isNewer(shortVersion + "." + build, installed.key())) return Staged{std::nullopt, notNewerText(shortVersion, build)};
    stagedUnlessKept.keep();
    return Staged{staged, stagedText(shortVersion, build)};
}

fs::path helperPath(const fs::path& installedFolder) { return installedFolder / "Contents/Helpers/OrvaneUpdateHelper"; }

void startHelper(const fs::path& helper, pid_t application, const fs::path& staged, const fs::path& installed,
                 const TrustAnchors& anchors) {
    // The staged folder has lain on disk since staging, so it is checked again right before the
    // helper is given it. Its UpdateSafety::Error propagates unchanged.
    UpdateSafety::validate(staged, installed, anchors);
    try {
        spawnInOwnSession(helper.string(), {std::to_string(application), staged.string(), installed.string()},
                          "the update helper cannot start (" + helper.string() + ")");
    } catch (const std::system_error& e) {
        // The system's text (English, with the path) is for the log; the user reads the cause.
        logFailure(e.what());
        // Only the errno from the spawn failure reaches the user, wrapped in the translated text.
        throw std::runtime_error(withCause(ORVANE_TEXT("Programul de actualizare nu poate porni"), causeOfErrno(e.code().value())));
    }
}

std::string manualInstallName(const std::string& url, const std::string& version) {
    Url u(curl_url(), curl_url_cleanup);
    std::string last;
    // A NUL inside the address would be cut off by c_str(), so such an address skips straight to
    // the fallback.
    if (u && url.find('\0') == std::string::npos &&
        curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        const std::string path = urlPart(u.get(), CURLUPART_PATH).value_or("");
        // Only the path is used, so a query or fragment never reaches the name. For example,
        // ".../dl/App%201.2.zip?x=1" gives "App 1.2.zip". A decoded "%2F" produces a "/" that
        // safeFileName rejects.
        last = percentDecoded(path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
    }
    if (safeFileName(last) && last != "..") return last;
    // A version containing "/" or a control character makes this fallback unsafe, so the fixed
    // name is used instead.
    const std::string fallback = "Vendrel-" + version + ".zip";
    return safeFileName(fallback) ? fallback : "Vendrel.zip";
}

fs::path saveWithoutClobbering(const fs::path& file, const fs::path& folder, const std::string& name) {
    const fs::path base(name);
    // Only the last extension is split off. For example, "a.tar.gz" becomes "a.tar (2).gz" on the
    // second try.
    const std::string stem = base.stem().string(), extension = base.extension().string();
    for (int n = 1; n <= 1000; ++n) {
        const fs::path target = folder / (n == 1 ? name : stem + " (" + std::to_string(n) + ")" + extension);
        // RENAME_NOREPLACE fails with EEXIST instead of replacing, so the existence check and the
        // move are one step.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        if (errno == EEXIST) continue;
        // EXDEV means a different file system; EINVAL means the file system lacks the no-replace
        // flag. Any other error stops the loop.
        if (errno != EXDEV && errno != EINVAL) throwErrno(errno, "rename " + target.string());
        // Another file system (or one without the no-replace rename): a new file, then the source goes.
        Fd in{::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
        if (in.fd < 0) throwErrno(errno, file.string());
        // O_EXCL keeps the no-replace rule on the copy path too. A name taken since the rename
        // attempt moves on to the next number.
        Fd out{::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
        if (out.fd < 0) {
            if (errno == EEXIST) continue;
            throwErrno(errno, target.string());
        }
        // A failed copy removes the partial target, so neither a half file nor a lost source
        // remains.
        try {
            copyBytes(in.fd, out.fd, target);
        } catch (...) {
            ::unlink(target.c_str());
            throw;
        }
        ::unlink(file.c_str());
        return target;
    }
    // Reached after 1000 taken names.
    throwErrno(EEXIST, (folder / name).string());
}

std::optional<std::string> takeLeftoverError(const fs::path& installedFolder) {
    std::vector<fs::path> found;
    std::error_code ec;
    // If the folder cannot be listed, ec is set and the loop does nothing, so the result is none.
    for (const auto& e : fs::directory_iterator(installedFolder.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        const std::string suffix = ".update-error.txt";
        // A file counts only when its name without the suffix, plus ".app", is a staged name.
        if (name.size() > suffix.size() && name.ends_with(suffix) &&
            isStagedName(name.substr(0, name.size() - suffix.size()) + ".app") && e.is_regular_file(ec))
            found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    std::optional<std::string> text;
    // The text comes from the first file, in sorted order, that can be read. Every matching file
    // is removed, including unread ones.
    for (const auto& f : found) {
        if (!text) {
            try {
                std::string t = readWholeFile(f);
                while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
                // Trailing line breaks go first, then the text is cut to 2000 bytes.
                if (t.size() > 2000) t.resize(2000);
                text = t;
            } catch (const std::exception&) {
            }
        }
        fs::remove(f, ec);
    }
    return text;
}

int removeStalePrevious(const fs::path& installedFolder, const std::optional<fs::path>& keep, const fs::path& procRoot) {
    int removed = 0;
    std::error_code ec;
    std::vector<fs::path> stale;
    for (const auto& e : fs::directory_iterator(installedFolder.parent_path(), ec)) {
        // Links and non-folders are skipped, so a link named like a staged folder is never
        // followed into remove_all.
        if (!isStagedName(e.path().filename().string()) || e.is_symlink(ec) || !e.is_directory(ec)) continue;
        // The installed folder itself may carry a staged name, and it is never removed.
        if (e.path() == installedFolder || (keep && e.path() == *keep)) continue;
        // A folder any process still runs from stays until a later call.
        if (runsFrom(e.path(), procRoot)) continue;
        stale.push_back(e.path());
    }
    for (const auto& p : stale)
        if (fs::remove_all(p, ec) > 0 && !ec) ++removed;
    return removed;
}

}  // namespace UpdateStaging
}  // namespace orvane
