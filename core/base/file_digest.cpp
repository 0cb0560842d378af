/*
 * Computes SHA-256 digests with OpenSSL's EVP interface, either by streaming a file through a
 * fixed buffer with POSIX reads or in one call over bytes in memory.
 */
#include "core/base/file_digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace orvane {

std::array<std::uint8_t, 32> sha256File(const std::filesystem::path& file) {
    // O_CLOEXEC keeps the descriptor from passing to programs started while it is open.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "nu se poate deschide " + file.string());
    // Closes the descriptor on every way out, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw std::system_error(std::make_error_code(std::errc::not_enough_memory), "SHA-256");
    constexpr std::size_t kBlock = 8 * 1024 * 1024;
    std::vector<unsigned char> buf(kBlock);
    for (;;) {
        // A read interrupted by a signal is retried; zero means end of file, so an empty file
        // gives the digest of no bytes.
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "citirea a eșuat pentru " + file.string());
        }
        if (n == 0) break;
        EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<std::size_t>(n));
    }
    std::array<std::uint8_t, 32> out{};
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), out.data(), &len);
    return out;
}

std::array<std::uint8_t, 32> sha256Bytes(std::string_view bytes) {
    std::array<std::uint8_t, 32> out{};
    unsigned int len = 0;
    // Failure throws std::runtime_error, not std::system_error, so errorText shows its text as is.
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256");
    return out;
}

}  // namespace orvane
