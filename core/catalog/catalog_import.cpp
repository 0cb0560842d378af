#include "core/catalog/catalog_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/catalog/sqlite.h"
#include "core/photo/smart_preview.h"
#include "core/store/store.h"

namespace orvane::Catalog {

namespace fs = std::filesystem;

std::optional<CatalogStats> analyze(const fs::path& catalog) {
    std::vector<CatalogPhoto> photos;
    try {
        photos = read(catalog, true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    CatalogStats s;
    s.photos = static_cast<std::int64_t>(photos.size());
    for (const auto& p : photos) {
        if (!p.usable()) continue;
        ++s.edited;
        std::error_code ec;
        if (fs::exists(p.path, ec)) ++s.valid;
        if (p.fileID && SmartPreview::path(catalog, *p.fileID)) ++s.previews;
    }
    return s;
}

namespace {
struct CopiedFile {
    fs::path source;
    std::string name;  // as the checksum error names it
    std::array<std::uint8_t, 32> digest;
};

// The catalog file and its companions, the file first: a rollback journal only ever covers pages
// written after it, so a copy of the file then of its journal rolls back whole.
constexpr std::array<const char*, 4> companions = {"", "-journal", "-wal", "-shm"};

// One attempt: copy and verify every file, then check that no source moved on meanwhile, so the files
// are one consistent snapshot. The copy is then opened as SQLite opens it (a killed writer's journal
// rolled back, the log's commits applied) and must pass the integrity check. Returns the photos read
// from the copy.
std::vector<CatalogPhoto> attempt(const fs::path& source, const fs::path& dest, const ImportHooks& hooks) {
    std::vector<CopiedFile> copied;
    for (const char* suffix : companions) {
        fs::path from = source;
        from += suffix;
        fs::path to = dest / "catalog.lrcat";
        to += suffix;
        std::error_code ec;
        fs::remove(to, ec);
        if (!fs::exists(from, ec)) continue;
        fs::copy_file(from, to);
        if (hooks.afterCopy) hooks.afterCopy(from);
        const auto sourceDigest = sha256(from);
        const auto copyDigest = sha256(to);
        const std::string name = source.filename().string() + suffix;
        if (sourceDigest != copyDigest) throw CatalogError::checksum(name);
        copied.push_back({from, name, sourceDigest});
    }
    for (const auto& c : copied) {
        std::error_code ec;
        if (!fs::exists(c.source, ec) || sha256(c.source) != c.digest) throw CatalogError::checksum(c.name);
    }
    // A companion that appeared after its turn would make the copy an inconsistent set as well.
    for (const char* suffix : companions) {
        fs::path from = source;
        from += suffix;
        std::error_code ec;
        const bool wasCopied = std::any_of(copied.begin(), copied.end(), [&](const CopiedFile& c) { return c.source == from; });
        if (!wasCopied && fs::exists(from, ec)) throw CatalogError::checksum(source.filename().string() + suffix);
    }
    const fs::path copy = dest / "catalog.lrcat";
    try {
        const auto db = Sqlite::Connection::open(copy.string(), SQLITE_OPEN_READWRITE);
        const std::string answer = Sqlite::integrityCheck(db);
        if (answer != "ok") throw CatalogError::sqlite("integrity check: " + answer, FailureCause::damaged);
    } catch (const Sqlite::SqliteError& e) {
        throw CatalogError::sqlite(e.what(), e.cause());
    }
    return read(copy, false);
}
}  // namespace

TrainingCatalog importCatalog(const fs::path& catalog, const std::optional<std::set<std::string>>& only,
                              const ImportHooks& hooks) {
    const Uuid id = Uuid::random();
    const fs::path dest = Store::catalogs() / id.text();
    try {
        fs::create_directories(dest);
    } catch (const std::system_error& e) {
        throw CatalogError::copy(e.what(), causeOfErrno(e.code().value()));
    }

    std::vector<CatalogPhoto> photos;
    for (int n = 1;; ++n) {
        try {
            try {
                photos = attempt(catalog, dest, hooks);
            } catch (const std::system_error& e) {
                // The file system's own text (English, with paths) is for the log.
                throw CatalogError::copy(e.what(), causeOfErrno(e.code().value()));
            }
            break;
        } catch (...) {
            if (n == 3) {
                std::error_code ec;
                fs::remove_all(dest, ec);
                throw;
            }
            const auto pause = std::chrono::milliseconds(1500);
            if (hooks.sleep)
                hooks.sleep(pause);
            else
                std::this_thread::sleep_for(pause);
        }
    }

    std::int64_t selected = 0, missing = 0, previews = 0;
    for (const auto& p : photos) {
        if (!p.usable() || (only && !only->count(p.path))) continue;
        ++selected;
        std::error_code ec;
        if (!fs::exists(p.path, ec)) ++missing;
        // Smart previews stay beside the user's catalog, never beside the copy.
        if (p.fileID && SmartPreview::path(catalog, *p.fileID)) ++previews;
    }
    TrainingCatalog t;
    t.id = id;
    t.name = catalog.stem().string();
    t.source = catalog.string();
    t.imported = std::chrono::system_clock::now();
    t.photos = static_cast<std::int64_t>(photos.size());
    t.usable = selected - missing;
    t.rawMissing = missing;
    t.previews = previews;
    if (only) t.onlyPaths = std::vector<std::string>(only->begin(), only->end());
    return t;
}

}  // namespace orvane::Catalog
