/*
 * Downloads and posts over HTTPS with libcurl for the update code. data() and download() each
 * build a Sink, which says where body bytes go and holds the limits and the flags a callback sets,
 * then hand it to fetch(). fetch() runs one easy handle hop by hop and checks each redirect target
 * with requireHTTPS before requesting it. onBody and onProgress are the libcurl callbacks that
 * enforce the size cap, the deadline, the rate floor and the idle limit; each stops the transfer
 * and raises a flag, which fetch() turns into the matching error after curl_easy_perform returns.
 * post() is a separate single request that follows no redirect and keeps no body.
 */
#include "core/update/update_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/base/error_text.h"
#include "core/update/update_safety.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

using Failure = UpdateSafety::Failure;

// Where a body goes: `write` answers false to stop the transfer, `reset` drops what a redirect hop
// wrote.
struct Sink {
    using Clock = std::chrono::steady_clock;
    // The idle check: lastReceived starts each hop at -1, so the first progress call always counts
    // as progress, and idle is set once the received count stays unchanged for idleLimit.
    Clock::duration idleLimit{};
    Clock::time_point lastProgress{};
    curl_off_t lastReceived = -1;
    bool idle = false;

    // The overall deadline since `start`, when there is one.
    Clock::time_point start{};
    // Empty for download(), so only data() has an overall deadline; start is set once per fetch,
    // so every redirect hop shares the one deadline.
    std::optional<Clock::duration> deadline;
    bool late = false;

    // The rate floor: bytes received at moments of the current hop, oldest first; the transfer ends
    // when fewer than rateFloor a second arrived over the last rateWindow.
    std::uint64_t rateFloor = 0;
    Clock::duration rateWindow{};
    std::deque<std::pair<Clock::time_point, curl_off_t>> received;
    bool slow = false;

    // data() and download() fill write and reset; limit caps the bytes of one hop, and written
    // restarts at zero with each hop.
    std::function<bool(const char*, std::size_t)> write;
    std::function<void()> reset;
    std::uint64_t limit = 0;
    std::uint64_t written = 0;
    bool overLimit = false;

    // Seeds the rate window with a zero-byte sample at the hop's start, so the first window is
    // measured from when the hop began.
    void startHop() {
        lastReceived = -1;
        lastProgress = Clock::now();
        received.clear();
        received.emplace_back(lastProgress, 0);
    }

    // Whether fewer bytes than the floor asks arrived over the last whole window.
    bool tooSlow(Clock::time_point now, curl_off_t bytes) {
        // A zero floor or window turns the rate check off; data() leaves the floor at zero.
        if (rateFloor == 0 || rateWindow <= Clock::duration::zero()) return false;
        received.emplace_back(now, bytes);
        // Measure from the newest moment that is at least a window old.
        while (received.size() >= 2 && now - received[1].first >= rateWindow) received.pop_front();
        // Until a whole window has passed since the oldest kept sample there is too little history
        // to judge, so the transfer goes on.
        if (now - received.front().first < rateWindow) return false;
        const double seconds = std::chrono::duration<double>(now - received.front().first).count();
        // Clamped at zero, so a count lower than the sample's cannot read as a negative amount.
        const auto arrived = static_cast<double>(std::max<curl_off_t>(bytes - received.front().second, 0));
        // Example with a floor of 1024 bytes a second and a 1 s window: 10 bytes arriving over
        // 1.05 s is below 1024 × 1.05 = 1075.2, so the transfer is too slow, while 2048 bytes
        // every 100 ms passes.
        return arrived < static_cast<double>(rateFloor) * seconds;
    }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    // Compared as remaining room rather than written + n, so no sum can overflow; written never
    // passes limit, so the subtraction stays non-negative. Returning fewer bytes than offered
    // makes libcurl end with a write error, and overLimit lets fetch() report it as
    // invalidResponse instead.
    if (n > sink->limit - sink->written) {
        sink->overLimit = true;
        return 0;
    }
    // A failed write also ends the transfer; download() keeps the errno itself.
    if (!sink->write(data, n)) return 0;
    sink->written += n;
    return n;
}

// libcurl's own low-speed check averages over a window of seconds, so a few bytes and then silence
// pass it for a while; this ends a transfer after idleLimit without a new byte, at the deadline, or
// when the rate stays below the floor.
int onProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto* sink = static_cast<Sink*>(user);
    const auto now = Sink::Clock::now();
    // The deadline is checked first, then the rate, then idleness, so a transfer breaking several
    // rules reports the deadline. Any nonzero return makes libcurl abort the transfer.
    if (sink->deadline && now - sink->start > *sink->deadline) {
        sink->late = true;
        return 1;
    }
    if (sink->tooSlow(now, received)) {
        sink->slow = true;
        return 1;
    }
    // A changed count is progress and restarts the idle clock.
    if (received != sink->lastReceived) {
        sink->lastReceived = received;
        sink->lastProgress = now;
        return 0;
    }
    if (now - sink->lastProgress < sink->idleLimit) return 0;
    sink->idle = true;
    return 1;
}

// curl_global_init must run once before handles are made and must not be raced, so every entry
// point goes through this once_flag.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Empty when libcurl has no value, as with CURLINFO_REDIRECT_URL on an answer without a Location
// header.
std::string info(CURL* h, CURLINFO what) {
    char* s = nullptr;
    if (curl_easy_getinfo(h, what, &s) != CURLE_OK || !s) return {};
    return s;
}

// The answer's status after a transfer that ended with `rc`; a TransportError for a failed one.
long statusOf(CURL* h, CURLcode rc, const char* errorText) {
    // libcurl's message for the code, plus the error buffer's more specific text when the transfer
    // filled it.
    if (rc != CURLE_OK) {
        std::string details = curl_easy_strerror(rc);
        if (errorText[0]) details += std::string(": ") + errorText;
        throw TransportError(rc, details);
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// One GET, redirects followed here one hop at a time so each hop passes the address rule first.
void fetch(const UpdateDownload::Options& o, const std::string& url, Sink& sink) {
    // Refused before any handle exists, so a plain-HTTP address never produces traffic.
    UpdateSafety::requireHTTPS(url);
    globalInit();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) throw TransportError(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
    CURL* h = handle.get();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    // Only https is allowed at the protocol level too, for the request and for any redirect.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which a multi-threaded program needs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(o.connectTimeout.count()));
    sink.idleLimit = o.idleTimeout;
    // libcurl leaves progress callbacks off by default; they must be on for onProgress to run.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &sink);
    // libcurl refuses at once an answer whose announced length exceeds the limit, with
    // CURLE_FILESIZE_EXCEEDED; onBody catches bodies that announce no length.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (o.caFile) curl_easy_setopt(h, CURLOPT_CAINFO, o.caFile->c_str());

    sink.start = Sink::Clock::now();
    std::string current = url;
    for (int hop = 0;; ++hop) {
        // Each hop starts from an empty body and a fresh idle and rate history, so a redirect
        // answer's bytes neither stay in the result nor count against the next hop's limit.
        sink.reset();
        sink.written = 0;
        sink.startHop();
        // Cleared so that statusOf never appends the previous hop's text.
        errorText[0] = '\0';
        curl_easy_setopt(h, CURLOPT_URL, current.c_str());
        const CURLcode rc = curl_easy_perform(h);
        // The flags are read before the result code: a callback abort comes back as a generic
        // libcurl error, and these checks turn it into the cause the callback recorded.
        if (sink.overLimit || rc == CURLE_FILESIZE_EXCEEDED) throw UpdateSafety::Error(Failure::invalidResponse);
        if (sink.late) throw TransportError(CURLE_OPERATION_TIMEDOUT, UpdateDownload::deadlineText);
        if (sink.slow) throw TransportError(CURLE_OPERATION_TIMEDOUT, UpdateDownload::tooSlowText);
        if (sink.idle)
            throw TransportError(CURLE_OPERATION_TIMEDOUT, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
        const long status = statusOf(h, rc, errorText);
        // With maxRedirects 10, hops 0 to 9 may follow, so a redirect loop makes 11 requests, and
        // the eleventh 3xx answer reaches checkResponse and fails as invalidResponse.
        if (status >= 300 && status < 400 && hop < o.maxRedirects) {
            // libcurl resolves a relative Location against the current address, so next is
            // absolute.
            const std::string next = info(h, CURLINFO_REDIRECT_URL);
            bool follow = !next.empty();
            if (follow) {
                try {
                    UpdateSafety::requireHTTPS(next);
                } catch (const UpdateSafety::Error&) {
                    follow = false;  // refused: the redirect answer itself fails the check below
                }
            }
            if (follow) {
                current = next;
                continue;
            }
        }
        // Reached for every answer that is not followed: a 2xx passes, while a 3xx that was
        // refused or went over the hop limit fails here.
        UpdateDownload::checkResponse(status, info(h, CURLINFO_EFFECTIVE_URL));
        return;
    }
}

// post() drops the answer's body by consuming every byte offered.
std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

UpdateDownload::UpdateDownload() : UpdateDownload(Options{}) {}
UpdateDownload::UpdateDownload(Options options) : options_(std::move(options)) {}

UpdateDownload& UpdateDownload::shared() {
    static UpdateDownload instance;
    return instance;
}

const char* const UpdateDownload::deadlineText = "the transfer did not end within its deadline";
const char* const UpdateDownload::tooSlowText = "the transfer stayed below the minimum rate";

TransportError::TransportError(int curlCode, std::string details)
    : std::runtime_error(sentence(curlCode)), code_(curlCode), details_(std::move(details)) {
    logFailure("transfer: " + details_);
}

// Codes not listed fall to the general sentence; several TLS codes share one sentence, as do the
// broken-connection ones.
const char* TransportError::sentence(int curlCode) {
    switch (curlCode) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return "Serverul nu a putut fi găsit; verifică legătura la internet.";
        case CURLE_COULDNT_CONNECT: return "Serverul nu poate fi contactat; verifică legătura la internet.";
        case CURLE_OPERATION_TIMEDOUT: return "Serverul nu a răspuns sau a trimis datele prea încet.";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_USE_SSL_FAILED: return "Conexiunea securizată cu serverul nu a putut fi verificată.";
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: return "Legătura cu serverul s-a întrerupt.";
        case CURLE_OUT_OF_MEMORY: return "Nu este destulă memorie.";
        case CURLE_WRITE_ERROR: return "Datele primite nu au putut fi scrise pe disc.";
        default: return "Schimbul de date cu serverul a eșuat.";
    }
}

void UpdateDownload::checkResponse(long status, const std::string& finalUrl) {
    // An empty final address also fails, before the scheme check, so an answer whose address
    // libcurl cannot report is refused.
    if (status < 200 || status > 299 || finalUrl.empty()) throw UpdateSafety::Error(Failure::invalidResponse);
    UpdateSafety::requireHTTPS(finalUrl);
}

std::string UpdateDownload::data(const std::string& url) const {
    std::string body;
    Sink sink;
    sink.limit = options_.dataLimit;
    sink.deadline = options_.feedDeadline;
    // The body grows in memory, bounded at dataLimit by the Sink. No rate floor is set, so the
    // feed relies on its deadline and the idle limit.
    sink.write = [&](const char* p, std::size_t n) {
        body.append(p, n);
        return true;
    };
    sink.reset = [&] { body.clear(); };
    fetch(options_, url, sink);
    return body;
}

long UpdateDownload::post(const std::string& url, const std::string& body, const std::string& contentType,
                          std::chrono::milliseconds timeout) const {
    // Shares the address rule and global init with fetch(), but uses one overall timeout instead
    // of the Sink checks.
    UpdateSafety::requireHTTPS(url);
    globalInit();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) throw TransportError(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
    CURL* h = handle.get();
    // The one header asked for; libcurl's own "Accept" and "Expect" are dropped.
    const std::string type = "Content-Type: " + contentType;
    curl_slist* headers = nullptr;
    // A header given with nothing after the colon makes libcurl send none of that name. A failed
    // append frees what was built so far before throwing.
    for (const char* line : {type.c_str(), "Accept:", "Expect:"}) {
        curl_slist* next = curl_slist_append(headers, line);
        if (!next) {
            curl_slist_free_all(headers);
            throw TransportError(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
        }
        headers = next;
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS, so body must outlive curl_easy_perform; as the caller's
    // argument, it does.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // Bounds the whole exchange, connecting included; against a silent server the tests' 300 ms
    // ends with code 28.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discardBody);
    if (options_.caFile) curl_easy_setopt(h, CURLOPT_CAINFO, options_.caFile->c_str());
    return statusOf(h, curl_easy_perform(h), errorText);
}

fs::path UpdateDownload::download(const std::string& url) const {
    // Refuse a bad address before a file exists.
    UpdateSafety::requireHTTPS(url);
    const fs::path folder = options_.temporaryFolder.empty() ? fs::temp_directory_path() : options_.temporaryFolder;
    // mkostemp replaces the six X's in place with a unique suffix, so it needs a writable,
    // NUL-terminated buffer.
    std::string pattern = (folder / "orvane-download-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600: the file is ours alone
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "mkstemp");
    const fs::path file(name.data());
    int writeError = 0;
    Sink sink;
    sink.limit = options_.downloadLimit;
    sink.rateFloor = options_.rateFloor;
    sink.rateWindow = options_.rateWindow;
    // Retries on EINTR and loops over short writes; a write of zero bytes is reported as EIO.
    sink.write = [&](const char* p, std::size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                writeError = w < 0 ? errno : EIO;
                return false;
            }
            p += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    };
    // Truncating and rewinding drops a redirect hop's body; on the first hop there is nothing to
    // drop.
    sink.reset = [&] {
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) writeError = errno;
    };
    bool open = true;
    try {
        try {
            fetch(options_, url, sink);
        } catch (const TransportError&) {
            // A write failure surfaces from libcurl as a transfer error, so the saved errno is
            // thrown instead and the caller sees the disk error.
            if (writeError) throw std::system_error(writeError, std::generic_category(), file.string());
            throw;
        }
        if (writeError) throw std::system_error(writeError, std::generic_category(), file.string());
        // fsync before close, so the bytes are on disk before the path is handed out.
        if (::fsync(fd) != 0) throw std::system_error(errno, std::generic_category(), file.string());
        // Cleared before close, so a failing close is not followed by a second close in the
        // handler.
        open = false;
        if (::close(fd) != 0) throw std::system_error(errno, std::generic_category(), file.string());
    } catch (...) {
        // Any failure after the file exists removes it, so nothing is left in the folder.
        if (open) ::close(fd);
        ::unlink(file.c_str());
        throw;
    }
    return file;
}

}  // namespace orvane
