/*
 * Finds which of the given paths the catalog records as exported. It looks for history steps named
 * "Export - …" on master photos (copyName is null, so virtual copies are left out) and rebuilds
 * each photo's path from root folder, folder, base name and extension. Only exact string matches
 * with the caller's set are returned. Any exception gives nullopt, which keeps "could not read"
 * apart from "nothing exported".
 */
#include "core/catalog/export_watch.h"

#include <optional>

#include "core/catalog/catalog_snapshot.h"
#include "core/catalog/sqlite.h"

namespace orvane::ExportWatch {

namespace {

// distinct: a photo exported several times appears once.
constexpr const char* kQuery =
    "select distinct rf.absolutePath || fo.pathFromRoot || f.baseName || '.' || f.extension\n"
    "from Adobe_libraryImageDevelopHistoryStep h\n"
    "join Adobe_images i on i.id_local = h.image\n"
    "join AgLibraryFile f on f.id_local = i.rootFile\n"
    "join AgLibraryFolder fo on fo.id_local = f.folder\n"
    "join AgLibraryRootFolder rf on rf.id_local = fo.rootFolder\n"
    "where h.name like 'Export - %' and i.copyName is null";

}  // namespace

std::optional<std::set<std::string>> exportedPaths(const std::filesystem::path& catalog,
                                                   const std::set<std::string>& among) {
    std::error_code ec;
    // If the existence check itself fails, the error_code leaves `locked` false and the snapshot
    // path is taken.
    const bool locked = std::filesystem::exists(catalog.string() + ".lock", ec);
    try {
        // While the editor has the catalog open its pages change under us: read through SQLite's
        // locking then, and at its committed state otherwise.
        std::optional<Catalog::Snapshot> snapshot;
        Sqlite::Connection own;
        if (locked) {
            own = Sqlite::Connection::open(catalog.string(), SQLITE_OPEN_READONLY);
        } else {
            snapshot.emplace(catalog);
        }
        // `own` stays unopened when the snapshot supplies the connection.
        const Sqlite::Connection& db = snapshot ? snapshot->db() : own;
        db.busyTimeout(kBusyTimeoutMs);
        auto statement = db.prepare(kQuery);
        std::set<std::string> out;
        while (statement.step() == Sqlite::Step::row) {
            const auto path = statement.text(0);
            if (!path) continue;
            // The caller's own string is inserted; it equals the catalog path byte for byte.
            if (auto it = among.find(std::string(*path)); it != among.end()) out.insert(*it);
        }
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace orvane::ExportWatch
