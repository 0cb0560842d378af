#include "core/catalog/catalog_snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/catalog/catalog_records.h"

namespace orvane::Catalog {

namespace fs = std::filesystem;

namespace {

// The files of one catalog, in the order they are copied: the database before its journal, whose
// records are on the disk before any page they cover is written into the database.
constexpr std::array<const char*, 3> parts = {"", "-journal", "-wal"};

// What tells a file changed: its identity, size and modification time. Absent when there is none.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    bool operator==(const FileState&) const = default;
};

std::optional<FileState> stateOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileState{st.st_dev, st.st_ino, st.st_size,
                     std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

fs::path partOf(const fs::path& catalog, const char* suffix) { return fs::path(catalog.string() + suffix); }

std::vector<std::optional<FileState>> statesOf(const fs::path& catalog) {
    std::vector<std::optional<FileState>> out;
    for (const char* suffix : parts) out.push_back(stateOf(partOf(catalog, suffix)));
    return out;
}

fs::path privateFolder() {
    std::string pattern = (fs::temp_directory_path() / "orvane-catalog-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))  // mode 0700
        throw fs::filesystem_error("mkdtemp", fs::path(pattern), std::error_code(errno, std::generic_category()));
    return pattern;
}

// One attempt: copies the parts that exist into `folder` as "catalog.lrcat…"; true when no source
// changed meanwhile.
bool copyOnce(const fs::path& catalog, const fs::path& folder) {
    const auto before = statesOf(catalog);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const fs::path to = folder / (std::string("catalog.lrcat") + parts[i]);
        std::error_code ec;
        fs::remove(to, ec);
        if (!before[i]) continue;
        fs::copy_file(partOf(catalog, parts[i]), to);
    }
    return statesOf(catalog) == before;
}

}  // namespace

bool hasPendingLog(const fs::path& catalog) {
    for (const char* suffix : {"-journal", "-wal"}) {
        const auto state = stateOf(partOf(catalog, suffix));
        if (state && state->size > 0) return true;
    }
    return false;
}

Snapshot::Snapshot(const fs::path& catalog) {
    std::error_code ec;
    fs::path absolute = fs::absolute(catalog, ec);
    if (ec) absolute = catalog;
    try {
        if (!hasPendingLog(absolute)) {
            db_ = Sqlite::Connection::open(Sqlite::immutableUri(absolute.string()), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
            return;
        }
    } catch (const Sqlite::SqliteError& e) {
        throw CatalogError::sqlite(e.what(), e.cause());
    }
    try {
        folder_ = privateFolder();
        bool steady = false;
        for (int attempt = 0; attempt < 3 && !steady; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            steady = copyOnce(absolute, folder_);
        }
        if (!steady) throw CatalogError::sqlite("the catalog changed while it was copied", FailureCause::inUse);
        // Read-write, so that the first read rolls the journal back (or replays the log) in the copy.
        db_ = Sqlite::Connection::open((folder_ / "catalog.lrcat").string(), SQLITE_OPEN_READWRITE);
        db_.exec("select count(*) from sqlite_master");
    } catch (...) {
        db_ = Sqlite::Connection();
        if (!folder_.empty()) fs::remove_all(folder_, ec);
        try {
            throw;
        } catch (const Sqlite::SqliteError& e) {
            throw CatalogError::sqlite(e.what(), e.cause());
        } catch (const std::system_error& e) {
            throw CatalogError::sqlite(e.what(), causeOfErrno(e.code().value()));
        }
    }
}

Snapshot::~Snapshot() {
    db_ = Sqlite::Connection();  // closed before its files go
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

}  // namespace orvane::Catalog
