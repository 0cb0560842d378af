#pragma once
// A user's catalog opened for reading at exactly its committed state, without ever opening the user's
// files for writing or taking their locks.
#include <filesystem>

#include "core/catalog/sqlite.h"

namespace orvane::Catalog {

// Whether a rollback journal or a write-ahead log with content lies beside the catalog: then the
// catalog file alone is not its committed state (a killed writer's pages, or commits still in the log).
bool hasPendingLog(const std::filesystem::path& catalog);

// A catalog alone is opened as an unchanging file ("immutable": no lock, nothing written). One with a
// journal or log beside it is copied with them into a private temporary folder and the copy opened
// normally, so that SQLite rolls a killed writer's journal back, or applies the log's commits, there.
// The copy is taken again when one of the files changed while it was made, and removed with the
// snapshot.
class Snapshot {
public:
    // Throws CatalogError (sqlite): the catalog cannot be opened, the copy cannot be made, or the
    // files kept changing while they were copied (another program writing: in use).
    explicit Snapshot(const std::filesystem::path& catalog);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    const Sqlite::Connection& db() const { return db_; }
    // True when the snapshot reads a private copy.
    bool isCopy() const { return !folder_.empty(); }

private:
    std::filesystem::path folder_;
    Sqlite::Connection db_;
};

}  // namespace orvane::Catalog
