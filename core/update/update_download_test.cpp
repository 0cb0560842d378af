/*
 * Tests UpdateDownload against a loopback HTTPS server whose certificate comes from the test root.
 * DownloadTest writes that root to a file and starts a LoopbackServer whose route() answers by
 * path. Its clients use a 1 s idle timeout, with caps and a temporary folder inside a fresh
 * folder. failureOf turns an UpdateSafety::Error into its Failure, so cases can compare outcomes.
 * Tests count server.requests() to show which addresses were never contacted, and check
 * downloadsEmpty() to show that no file was left behind.
 */
#include "core/update/update_download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "core/update/update_safety.h"
#include "testing/loopback_https.h"
#include "testing/temp_dir.h"
#include "testing/update_pki.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Failure = UpdateSafety::Failure;
using testing::TempDir;
using testing::testPki;

using testing::httpAnswer;
using testing::LoopbackServer;

class DownloadTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path ca = dir / "root.pem";
    fs::path downloads = dir / "downloads";
    // The handler runs on the server's side; stopping lets long answers end early once the test is
    // done.
    LoopbackServer server{[this](const std::string& path, const LoopbackServer::Send& send,
                                 const std::atomic<bool>& stopping) { route(path, send, stopping); }};

    DownloadTest() {
        testing::writeText(ca, testPki().rootPem);
        fs::create_directories(downloads);
    }

    // The one limit caps both the feed and an update file.
    UpdateDownload client(std::uint64_t limit = 1u << 20) const {
        UpdateDownload::Options o;
        o.caFile = ca;
        o.idleTimeout = 1s;
        o.connectTimeout = 5s;
        o.dataLimit = limit;
        o.downloadLimit = limit;
        o.temporaryFolder = downloads;
        return UpdateDownload(o);
    }

    void route(const std::string& path, const LoopbackServer::Send& send, const std::atomic<bool>& stopping) {
        if (path.starts_with("/status/")) {
            // "/status/" is 8 characters, so "/status/404" answers 404; 204 and 304 are sent
            // without a body.
            const int status = std::stoi(path.substr(8));
            send(httpAnswer(status, status == 204 || status == 304 ? "" : "body " + std::to_string(status)));
        } else if (path == "/to-https") {
            send(httpAnswer(302, "", "Location: " + server.url("/status/200") + "\r\n"));
        } else if (path == "/relative") {
            // A relative Location, resolved against the request's address to the same server.
            send(httpAnswer(301, "", "Location: /status/299\r\n"));
        } else if (path == "/to-http") {
            send(httpAnswer(302, "", "Location: " + server.url("/status/200", "http") + "\r\n"));
        } else if (path == "/to-user") {
            // Carries user information and points at port 1; the redirect test shows it is refused
            // and never contacted.
            send(httpAnswer(302, "", "Location: https://user@127.0.0.1:1/status/200\r\n"));
        } else if (path == "/loop") {
            // Redirects to itself for ever, to reach the maxRedirects bound.
            send(httpAnswer(302, "", "Location: /loop\r\n"));
        } else if (path == "/stall") {
            // Promises 100 bytes, sends 11, then stays silent for up to 5 s, well past the
            // clients' 1 s idle timeout.
            send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 100\r\n\r\nonly a part");
            for (int i = 0; i < 100 && !stopping; ++i) std::this_thread::sleep_for(50ms);
        } else if (path == "/endless") {
            send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            const std::string chunk(16384, 'x');
            // No length is announced: up to 4096 chunks of 16 KiB, 64 MiB in all, stopping once a
            // send fails because the client left.
            for (int i = 0; i < 4096 && !stopping && send(chunk); ++i) {
            }
        } else if (path == "/drip") {
            // One byte at a time, now and then: never idle, never done (until the client leaves).
            send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1000\r\n\r\n");
            // At one byte per 100 ms this is 10 bytes a second, and it would take 100 s to finish.
            for (int i = 0; i < 1000 && !stopping && send("x"); ++i) std::this_thread::sleep_for(100ms);
        } else if (path == "/drip-2g") {
            // A byte now and then under an announcement of 2 GiB: at this pace, eighteen hours or more.
            send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2147483648\r\n\r\n");
            for (int i = 0; i < 1000 && !stopping && send("x"); ++i) std::this_thread::sleep_for(100ms);
        } else if (path == "/steady") {
            // Slow but steady: 2 KiB every 100 ms.
            send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 30720\r\n\r\n");
            // 15 × 2048 = 30720 bytes, matching the announced length, in about 1.5 s: roughly 20
            // KiB a second.
            for (int i = 0; i < 15 && !stopping && send(std::string(2048, 's')); ++i) std::this_thread::sleep_for(100ms);
        } else if (path == "/hang") {
            // Answers nothing for about a second.
            for (int i = 0; i < 20 && !stopping; ++i) std::this_thread::sleep_for(50ms);
        } else if (path == "/big") {
            // 5000 bytes, five times the 1000-byte limit the cap tests use.
            send(httpAnswer(200, std::string(5000, 'b')));
        }
    }

    bool downloadsEmpty() const { return fs::is_empty(downloads); }
};

template <class F>
std::optional<Failure> failureOf(F&& f) {
    try {
        f();
        return std::nullopt;
    } catch (const UpdateSafety::Error& e) {
        return e.failure();
    }
}

TEST(UpdateDownloadRule, OnlyTwoHundredsWithAnHttpsFinalAddress) {
    struct Case {
        long status;
        const char* url;
        std::optional<Failure> failure;
    };
    // Boundaries on both sides of the 2xx range; an http address with a good status passes the
    // status check and fails as insecureURL.
    const Case cases[] = {
        {200, "https://a.example/x", std::nullopt},   {299, "https://a.example/x", std::nullopt},
        {199, "https://a.example/x", Failure::invalidResponse}, {300, "https://a.example/x", Failure::invalidResponse},
        {304, "https://a.example/x", Failure::invalidResponse}, {404, "https://a.example/x", Failure::invalidResponse},
        {200, "", Failure::invalidResponse},          {200, "http://a.example/x", Failure::insecureURL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { UpdateDownload::checkResponse(c.status, c.url); }), c.failure) << c.status << c.url;
}

TEST_F(DownloadTest, StatusCodes) {
    const auto c = client();
    EXPECT_EQ(c.data(server.url("/status/200")), "body 200");
    EXPECT_EQ(c.data(server.url("/status/299")), "body 299");
    // A 204 with no body is a success with an empty result.
    EXPECT_EQ(c.data(server.url("/status/204")), "");
    for (const char* refused : {"/status/300", "/status/304", "/status/404"})
        EXPECT_EQ(failureOf([&] { c.data(server.url(refused)); }), Failure::invalidResponse) << refused;
}

TEST_F(DownloadTest, PlainHttpNeverReachesTheServer) {
    const auto c = client();
    EXPECT_EQ(failureOf([&] { c.data(server.url("/status/200", "http")); }), Failure::insecureURL);
    EXPECT_EQ(failureOf([&] { c.download(server.url("/status/200", "http")); }), Failure::insecureURL);
    // No request and no file: the address is refused before a handle or a temporary file exists.
    EXPECT_EQ(server.requests(), 0);
    EXPECT_TRUE(downloadsEmpty());
}

TEST_F(DownloadTest, RedirectsAreCheckedHopByHop) {
    const auto c = client();
    EXPECT_EQ(c.data(server.url("/to-https")), "body 200");
    // Two requests: the redirect and its target.
    EXPECT_EQ(server.requests(), 2);
    EXPECT_EQ(c.data(server.url("/relative")), "body 299");
    EXPECT_EQ(server.requests(), 4);
    for (const char* refused : {"/to-http", "/to-user"}) {
        const int before = server.requests();
        EXPECT_EQ(failureOf([&] { c.data(server.url(refused)); }), Failure::invalidResponse) << refused;
        // Only the first request: the refused redirect is not followed, and its own 302 fails
        // checkResponse.
        EXPECT_EQ(server.requests(), before + 1) << refused;
    }
    const int before = server.requests();
    EXPECT_EQ(failureOf([&] { c.data(server.url("/loop")); }), Failure::invalidResponse);
    // One request plus ten followed hops; the eleventh answer is still a 302 and fails.
    EXPECT_EQ(server.requests(), before + 11);
}

TEST_F(DownloadTest, DownloadsToAPrivateFileTheCallerOwns) {
    const auto file = client().download(server.url("/to-https"));
    EXPECT_EQ(file.parent_path(), downloads);
    EXPECT_EQ(testing::readText(file), "body 200");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The file is created by mkostemp with mode 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::remove(file);
}

TEST_F(DownloadTest, RefusedOrFailedDownloadsLeaveNoFile) {
    const auto c = client(1000);
    // A refused status, a refused redirect, a body over the cap with or without an announced
    // length, and a stalled transfer each end without a file.
    EXPECT_EQ(failureOf([&] { c.download(server.url("/status/404")); }), Failure::invalidResponse);
    EXPECT_EQ(failureOf([&] { c.download(server.url("/to-http")); }), Failure::invalidResponse);
    EXPECT_EQ(failureOf([&] { c.download(server.url("/big")); }), Failure::invalidResponse);
    EXPECT_EQ(failureOf([&] { c.download(server.url("/endless")); }), Failure::invalidResponse);
    EXPECT_THROW(c.download(server.url("/stall")), TransportError);
    EXPECT_TRUE(downloadsEmpty());
}

TEST_F(DownloadTest, CapsAndTheIdleTimeoutEndBadTransfers) {
    const auto c = client(1000);
    // /big announces more than the cap, while /endless announces nothing and is stopped by onBody;
    // both fail the same way.
    EXPECT_EQ(failureOf([&] { c.data(server.url("/big")); }), Failure::invalidResponse);
    EXPECT_EQ(failureOf([&] { c.data(server.url("/endless")); }), Failure::invalidResponse);
    try {
        c.data(server.url("/stall"));
        ADD_FAILURE() << "a stalled transfer ended normally";
    } catch (const TransportError& e) {
        // Timed out: the server's own end of the connection (5 s on) would be a partial transfer (18).
        EXPECT_EQ(e.curlCode(), 28);
    }
}

// A server dripping a byte now and then is never idle. The feed ends at its deadline; an update file
// once fewer bytes than the rate floor asks arrived over the window, whatever size the server
// announced; a slow but steady one above the floor goes through.
TEST_F(DownloadTest, ADripFedTransferEndsWithinTheRateWindow) {
    UpdateDownload::Options o;
    o.caFile = ca;
    o.temporaryFolder = downloads;
    o.idleTimeout = 30s;  // a byte every 100 ms is never idle
    o.feedDeadline = 1s;
    o.rateFloor = 1024;  // bytes a second
    o.rateWindow = 1s;
    o.downloadLimit = std::uint64_t{4} << 30;
    const UpdateDownload c(o);
    struct Case {
        const char* name;
        std::function<void()> transfer;
        const char* details;
    };
    // data() sets a deadline but no rate floor, and download() a floor but no deadline. The same
    // drip therefore ends the feed at its deadline and an update file at the floor. The 2 GiB
    // announcement is under the 4 GiB limit, so only the floor stops it.
    const Case cases[] = {
        {"feed", [&] { c.data(server.url("/drip")); }, UpdateDownload::deadlineText},
        {"update file", [&] { c.download(server.url("/drip")); }, UpdateDownload::tooSlowText},
        {"update file announced at 2 GiB", [&] { c.download(server.url("/drip-2g")); }, UpdateDownload::tooSlowText},
    };
    for (const auto& transfer : cases) {
        try {
            transfer.transfer();
            ADD_FAILURE() << transfer.name << ": a drip-fed transfer ended normally";
        } catch (const TransportError& e) {
            EXPECT_EQ(e.curlCode(), 28) << transfer.name;  // operation timed out
            // Both checks share code 28, so the details tell which one ended the transfer.
            EXPECT_EQ(e.details(), transfer.details) << transfer.name;
            EXPECT_STREQ(e.what(), TransportError::sentence(28)) << transfer.name;
        }
    }
    EXPECT_TRUE(downloadsEmpty());
    // About 20 KiB a second is above the 1024-byte floor, so the whole file arrives.
    const auto file = c.download(server.url("/steady"));
    EXPECT_EQ(fs::file_size(file), 30720u);
    fs::remove(file);
}

// What the user reads is the cause in Romanian; libcurl's English text is the detail, for the log.
TEST(TransportError, eachTransportFailureReadsAsTheSentenceOfItsCause) {
    struct Case {
        int code;
        const char* sentence;
    };
    const Case cases[] = {
        {6, "Serverul nu a putut fi găsit; verifică legătura la internet."},      // could not resolve host
        {7, "Serverul nu poate fi contactat; verifică legătura la internet."},     // could not connect
        {28, "Serverul nu a răspuns sau a trimis datele prea încet."},             // timed out
        {35, "Conexiunea securizată cu serverul nu a putut fi verificată."},       // TLS handshake
        {60, "Conexiunea securizată cu serverul nu a putut fi verificată."},       // peer certificate
        {56, "Legătura cu serverul s-a întrerupt."},                               // receive failure
        {18, "Legătura cu serverul s-a întrerupt."},                               // partial file
        {23, "Datele primite nu au putut fi scrise pe disc."},                     // write error
        {27, "Nu este destulă memorie."},
        {1, "Schimbul de date cu serverul a eșuat."},                             // unsupported protocol
    };
    for (const auto& c : cases) {
        // Each construction also logs its details.
        const TransportError e(c.code, "libcurl's own text");
        EXPECT_STREQ(e.what(), c.sentence) << c.code;
        EXPECT_EQ(e.details(), "libcurl's own text");
        EXPECT_EQ(e.curlCode(), c.code);
    }
}

TEST_F(DownloadTest, APostSendsItsBodyWithOneHeaderAndReportsAnyStatus) {
    const auto c = client();
    // Non-ASCII text and an ampersand show that the body goes out byte for byte.
    const std::string body = R"({"a":"ă & b"})";
    EXPECT_EQ(c.post(server.url("/status/200"), body, "application/json", 5s), 200);
    const auto r = server.lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/status/200");
    EXPECT_EQ(r.body, body);
    EXPECT_NE(r.head.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << r.head;
    // post() suppresses Accept and Expect, and adds no credentials.
    for (const char* absent : {"\r\nAccept:", "\r\nExpect:", "\r\nAuthorization:"})
        EXPECT_EQ(r.head.find(absent), std::string::npos) << absent << r.head;
    for (int status : {201, 204, 404, 500}) EXPECT_EQ(c.post(server.url("/status/" + std::to_string(status)), body, "application/json", 5s), status);
    // The 302 is returned to the caller, and only the first address is requested.
    EXPECT_EQ(c.post(server.url("/to-https"), body, "application/json", 5s), 302) << "a redirect is not followed";
    EXPECT_EQ(server.lastRequest().path, "/to-https");
}

TEST_F(DownloadTest, APostRefusesPlainHttpAndEndsAtItsTimeout) {
    const auto c = client();
    EXPECT_EQ(failureOf([&] { c.post(server.url("/status/200", "http"), "{}", "application/json", 5s); }),
              Failure::insecureURL);
    EXPECT_EQ(server.requests(), 0);
    try {
        // The 300 ms bound ends the exchange well before /hang's second of silence.
        c.post(server.url("/hang"), "{}", "application/json", 300ms);
        ADD_FAILURE() << "a silent server answered";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.curlCode(), 28);
    }
    // Default options use the system's certificates, which do not include the test root.
    UpdateDownload::Options untrusted;  // the server's certificate is not trusted
    EXPECT_THROW(UpdateDownload(untrusted).post(server.url("/status/200"), "{}", "application/json", 5s), TransportError);
}

TEST_F(DownloadTest, TransportFailuresPassThrough) {
    UpdateDownload::Options o;  // no test root: the server's certificate is not trusted
    o.temporaryFolder = downloads;
    // A TLS failure passes through as TransportError, and download() leaves no file.
    EXPECT_THROW(UpdateDownload(o).data(server.url("/status/200")), TransportError);
    EXPECT_THROW(UpdateDownload(o).download(server.url("/status/200")), TransportError);
    EXPECT_TRUE(downloadsEmpty());
}

}  // namespace
}  // namespace orvane
