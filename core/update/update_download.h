#pragma once
// The network client of the update road: HTTPS only, on the request, on every redirect hop and on the
// final address; only 2xx answers count. Calls block: run them off the interface thread.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace orvane {

// A failure below HTTP (no connection, TLS, time-out, a dropped connection). what() is the Romanian
// sentence for its cause; the transport's own English text is details(), for the log.
class TransportError : public std::runtime_error {
public:
    TransportError(int curlCode, std::string details);
    int curlCode() const { return code_; }
    const std::string& details() const { return details_; }

    // The user's sentence for a libcurl result code.
    static const char* sentence(int curlCode);

private:
    int code_;
    std::string details_;
};

class UpdateDownload {
public:
    struct Options {
        // Certificates to trust instead of the system's (tests point this at their own root).
        std::optional<std::filesystem::path> caFile;
        std::chrono::seconds connectTimeout{30};
        // A transfer that moves no byte for this long ends with a time-out.
        std::chrono::milliseconds idleTimeout{60000};
        // The feed's overall deadline, redirects included, so that a server dripping a byte now and
        // then cannot hold it open for ever.
        std::chrono::milliseconds feedDeadline{60000};
        // An update file ends once fewer than rateFloor bytes a second arrived over the last
        // rateWindow, whatever size the server announces.
        std::uint64_t rateFloor = 16 * 1024;
        std::chrono::milliseconds rateWindow{60000};
        std::uint64_t dataLimit = 1u << 20;              // the feed
        std::uint64_t downloadLimit = std::uint64_t{2} << 30;  // an update file
        int maxRedirects = 10;
        // Where download() creates its file; the system's temporary folder when empty.
        std::filesystem::path temporaryFolder;
    };

    UpdateDownload();
    explicit UpdateDownload(Options options);

    // The one instance the application uses.
    static UpdateDownload& shared();

    // The whole body of a GET. Throws UpdateSafety::Error (insecureURL before any traffic,
    // invalidResponse for a refused answer or a body beyond the limit) or TransportError.
    std::string data(const std::string& url) const;

    // Streams the body of a GET to a new private file and returns its path; the caller owns it.
    // Throws as data(); a failed download leaves no file behind.
    std::filesystem::path download(const std::string& url) const;

    // One POST of `body` with the single header "Content-Type: <contentType>", the whole exchange
    // bounded by `timeout`. Returns the answer's status, whatever it is (a redirect is not followed);
    // the answer's body is not kept. Throws UpdateSafety::Error (insecureURL) before any traffic, or
    // TransportError.
    long post(const std::string& url, const std::string& body, const std::string& contentType,
              std::chrono::milliseconds timeout) const;

    // The answer rule: a status of 200 to 299 and a final address that passes requireHTTPS.
    static void checkResponse(long status, const std::string& finalUrl);

    // The details of a transfer ended by the feed's deadline or the rate floor (a TransportError with
    // the time-out code).
    static const char* const deadlineText;
    static const char* const tooSlowText;

private:
    Options options_;
};

}  // namespace orvane
