#pragma once
// Digests of whole files and of bytes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace orvane {

// SHA-256 of a file, read in blocks of 8 MiB; throws std::system_error when it cannot be read.
std::array<std::uint8_t, 32> sha256File(const std::filesystem::path& file);

// SHA-256 of bytes in memory.
std::array<std::uint8_t, 32> sha256Bytes(std::string_view bytes);

}  // namespace orvane
