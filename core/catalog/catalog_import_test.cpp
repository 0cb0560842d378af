/*
 * Tests for analyze and importCatalog against catalogs built on disk: counting what a catalog
 * offers, narrowing counts to selected paths, copying the write-ahead log, rolling back a killed
 * writer's hot journal, retrying when the source changes, and giving up after three attempts. Most
 * tests call freshDataDir first, so checks on Store::catalogs() see only their own imports. The
 * ImportHooks replace the real pause, so retries run without waiting. They also let a test change
 * a source file right after it is copied.
 */
#include "core/catalog/catalog_import.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "core/catalog/catalog.h"
#include "core/catalog/sqlite.h"

#include "core/store/store.h"
#include "testing/catalog_builder.h"
#include "testing/dng_writer.h"
#include "testing/temp_dir.h"
#include "testing/test_data_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using orvane::testing::CatalogBuilder;
using orvane::testing::DevelopText;
using orvane::testing::TempDir;
using orvane::testing::writeText;

// Develop settings for an edited photo; the exposure argument varies per photo so each record's
// settings differ.
std::string editedText(double exposure) {
    return DevelopText().number("Exposure2012", exposure).number("Temperature", 5200).number("Tint", 2).str();
}

// The catalog path plus the raw paths of the ten usable photos in creation order, so tests can
// pick a selection by index.
struct Built {
    fs::path catalog;
    std::vector<std::string> usablePaths;
};

// Ten usable photos: 3 with missing raw files, 4 with smart previews (one of them among the missing),
// plus an unedited photo and a black and white one that are not usable.
Built tenUsable(const TempDir& dir, bool wal = false) {
    Built out;
    out.catalog = dir / "User" / "Nunta.lrcat";
    fs::create_directories(out.catalog.parent_path());
    CatalogBuilder b(out.catalog, CatalogBuilder::Options{.wal = wal});
    const std::string root = (dir / "raws").string() + "/";
    for (int i = 0; i < 10; ++i) {
        const std::string base = "IMG_" + std::to_string(i);
        auto ids = b.photo({.root = root, .folder = "2024/", .baseName = base, .extension = "NEF",
                            .settings = editedText(0.1 * (i + 1))});
        const std::string path = root + "2024/" + base + ".NEF";
        out.usablePaths.push_back(path);
        // Only photos 3 to 9 get a raw file, so 0, 1 and 2 are the three missing ones.
        if (i >= 3) writeText(path, "raw");
        // Photos 2 to 5 get smart previews: four in all, and photo 2 is also missing its raw.
        if (i >= 2 && i < 6) writeText(orvane::testing::writeCatalogSmartPreview(out.catalog, ids.fileID, {}), "");
    }
    b.photo({.root = root, .folder = "2024/", .baseName = "plain", .extension = "NEF", .settings = DevelopText().str()});
    b.photo({.root = root, .folder = "2024/", .baseName = "bw", .extension = "NEF",
             .settings = DevelopText().number("Exposure2012", 1).number("Temperature", 5000).boolean("ConvertToGrayscale", true).str()});
    // A WAL catalog is left open, so its "-wal" and "-shm" files stay beside it for the copy.
    if (!wal) b.close();
    return out;
}

TEST(CatalogImport, countsWhatACatalogOffers) {
    orvane::testing::freshDataDir();
    TempDir dir;
    auto built = tenUsable(dir);
    auto stats = Catalog::analyze(built.catalog);
    ASSERT_TRUE(stats);
    // Twelve records are the ten edited photos plus "plain" and "bw"; the edited count of 10
    // leaves both of those out.
    EXPECT_EQ(stats->photos, 12);
    EXPECT_EQ(stats->edited, 10);
    EXPECT_EQ(stats->valid, 7);
    EXPECT_EQ(stats->previews, 4);
    EXPECT_EQ(stats->rawMissing(), 3);

    auto t = Catalog::importCatalog(built.catalog);
    EXPECT_EQ(t.name, "Nunta");
    EXPECT_EQ(t.source, built.catalog.string());
    EXPECT_EQ(t.photos, 12);
    // Usable is selected minus missing: 10 - 3 = 7.
    EXPECT_EQ(t.usable, 7);
    EXPECT_EQ(t.rawMissing, 3);
    EXPECT_EQ(t.previews, 4);
    EXPECT_FALSE(t.onlyPaths);
    EXPECT_EQ(t.dir(), Store::catalogs() / t.id.text());
    EXPECT_TRUE(fs::exists(t.lrcat()));
    // The source was closed without WAL, so no log exists to copy.
    EXPECT_FALSE(fs::exists(t.dir() / "catalog.lrcat-wal"));
    // The copy keeps the source's bytes; opening it and checking its integrity leaves them
    // unchanged.
    EXPECT_EQ(Catalog::sha256(t.lrcat()), Catalog::sha256(built.catalog));

    EXPECT_FALSE(Catalog::analyze(dir / "missing.lrcat"));
    CatalogBuilder empty(dir / "empty.lrcat");
    empty.close();
    // A missing file makes read throw, so analyze returns nullopt, while an empty catalog gives
    // all-zero counts.
    EXPECT_EQ(Catalog::analyze(dir / "empty.lrcat"), CatalogStats{});
}

TEST(CatalogImport, onlySelectedPathsCount) {
    orvane::testing::freshDataDir();
    TempDir dir;
    auto built = tenUsable(dir);
    // An empty selection still reads every record into photos, but no usable photo passes the
    // filter.
    auto none = Catalog::importCatalog(built.catalog, std::set<std::string>{});
    EXPECT_EQ(none.photos, 12);
    EXPECT_EQ(none.usable, 0);
    EXPECT_EQ(none.rawMissing, 0);
    EXPECT_EQ(none.previews, 0);
    ASSERT_TRUE(none.onlyPaths);
    EXPECT_TRUE(none.onlyPaths->empty());

    // Path 2 has no raw but has a preview, path 5 has both, and "/other" matches nothing: selected
    // 2, missing 1, usable 1, previews 2.
    auto some = Catalog::importCatalog(built.catalog, std::set<std::string>{built.usablePaths[2], built.usablePaths[5], "/other"});
    EXPECT_EQ(some.usable, 1);
    EXPECT_EQ(some.rawMissing, 1);
    EXPECT_EQ(some.previews, 2);
    EXPECT_NE(some.id, none.id);  // every import is its own copy
}

TEST(CatalogImport, copiesAndVerifiesTheWriteAheadLog) {
    orvane::testing::freshDataDir();
    TempDir dir;
    fs::path catalog = dir / "Live.lrcat";
    CatalogBuilder b(catalog, CatalogBuilder::Options{.wal = true});
    b.photo({.settings = editedText(0.5)});
    ASSERT_TRUE(fs::exists(dir / "Live.lrcat-wal"));
    std::vector<std::string> copied;
    Catalog::ImportHooks hooks;
    hooks.afterCopy = [&](const fs::path& source) { copied.push_back(source.filename().string()); };
    auto t = Catalog::importCatalog(catalog, std::nullopt, hooks);
    // The order follows the companion list; no "-journal" exists in WAL mode, so no afterCopy call
    // is made for it.
    EXPECT_EQ(copied, (std::vector<std::string>{"Live.lrcat", "Live.lrcat-wal", "Live.lrcat-shm"}));
    EXPECT_EQ(t.photos, 1);  // the photo lives only in the log until a checkpoint
}

// A writer killed mid-transaction left a hot journal and uncommitted pages in the catalog file. The
// private copy takes the journal along and rolls it back: it holds the committed catalog, passes the
// integrity check, and the user's files stay as they were.
TEST(CatalogImport, aKilledWritersHotJournalIsImportedAsTheCommittedCatalog) {
    orvane::testing::freshDataDir();
    TempDir dir;
    const fs::path catalog = dir / "User" / "Lightroom Catalog.lrcat";
    fs::create_directories(catalog.parent_path());
    {
        CatalogBuilder b(catalog);
        b.begin();
        for (int i = 0; i < 300; ++i)
            b.photo({.baseName = "IMG_" + std::to_string(i),
                     .settings = orvane::testing::realisticDevelopText(static_cast<std::uint64_t>(i + 1), 3000)});
        b.commit();
    }
    // The committed state, read before the kill, is what the copy must reproduce.
    const auto before = Catalog::read(catalog, false);
    const std::string bytesBefore = orvane::testing::readText(catalog);
    ASSERT_TRUE(orvane::testing::killWriterMidTransaction(
        catalog, "update Adobe_imageDevelopSettings set text = 's = { Exposure2012 = 4.5 }'; delete from Adobe_images where id_local % 2 = 0;"));
    const fs::path journal = catalog.string() + "-journal";
    // Preconditions: a hot journal exists and the catalog file already holds uncommitted pages, so
    // the import really has a rollback to do.
    ASSERT_GT(fs::file_size(journal), 0u);
    ASSERT_NE(orvane::testing::readText(catalog), bytesBefore);
    const std::string catalogBytes = orvane::testing::readText(catalog), journalBytes = orvane::testing::readText(journal);

    const auto t = Catalog::importCatalog(catalog);
    EXPECT_EQ(t.photos, 300);
    // The copy rolls back to the committed catalog: all 300 photos, none of the update or deletes.
    EXPECT_EQ(Catalog::read(t.lrcat(), false), before);
    {
        const auto copy = Sqlite::Connection::open(t.lrcat().string(), SQLITE_OPEN_READONLY);
        EXPECT_EQ(Sqlite::integrityCheck(copy), "ok");
    }
    EXPECT_FALSE(fs::exists(t.lrcat().string() + "-journal")) << "rolled back in the copy";
    // Both source files keep their bytes, because rollback happened only in the private copy.
    EXPECT_EQ(orvane::testing::readText(catalog), catalogBytes);
    EXPECT_EQ(orvane::testing::readText(journal), journalBytes);
}

TEST(CatalogImport, aSourceChangedDuringTheCopyIsRetried) {
    orvane::testing::freshDataDir();
    TempDir dir;
    auto built = tenUsable(dir);
    std::vector<std::chrono::milliseconds> pauses;
    int copies = 0;
    Catalog::ImportHooks hooks;
    hooks.sleep = [&](std::chrono::milliseconds d) { pauses.push_back(d); };
    hooks.afterCopy = [&](const fs::path& source) {
        // Lightroom writes to the catalog right after the first copy: only the first attempt sees it.
        if (++copies == 1) {
            Sqlite::Connection db = Sqlite::Connection::open(source.string(), SQLITE_OPEN_READWRITE);
            db.exec("update Adobe_variablesTable set value = value + 1");
        }
    };
    auto t = Catalog::importCatalog(built.catalog, std::nullopt, hooks);
    // Exactly one pause of 1500 ms: the first attempt's source recheck finds the main file's
    // digest changed, and the second attempt succeeds.
    EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1500)}));
    // The final copy matches the source as it stands after the write.
    EXPECT_EQ(Catalog::sha256(t.lrcat()), Catalog::sha256(built.catalog));
}

TEST(CatalogImport, threeFailuresRemoveTheFolderAndReport) {
    orvane::testing::freshDataDir();
    TempDir dir;
    // This file copies fine but fails when opened as SQLite, so every attempt fails and three
    // attempts give two pauses.
    writeText(dir / "fake.lrcat", "not a catalog at all");
    int pauses = 0;
    Catalog::ImportHooks hooks;
    hooks.sleep = [&](std::chrono::milliseconds) { ++pauses; };
    try {
        Catalog::importCatalog(dir / "fake.lrcat", std::nullopt, hooks);
        FAIL();
    } catch (const CatalogError& e) {
        EXPECT_EQ(e.kind(), CatalogError::Kind::sqlite);
        // The user-facing message carries a fixed prefix before the SQLite detail.
        EXPECT_EQ(std::string(e.what()).rfind("Catalogul nu se poate citi: ", 0), 0u);
    }
    EXPECT_EQ(pauses, 2);
    // After the last failure the new catalog folder is removed, so the store holds no entries.
    EXPECT_TRUE(Store::entries(Store::catalogs()).empty());

    // A source that never settles fails with the checksum error naming the file.
    auto built = tenUsable(dir);
    int writes = 0;
    hooks.afterCopy = [&](const fs::path& source) {
        // Lightroom keeps changing its shared-memory file while it is copied.
        if (source == built.catalog || source.string() == built.catalog.string() + "-shm")
            writeText(built.catalog.string() + "-shm", "changed " + std::to_string(++writes));
    };
    try {
        Catalog::importCatalog(built.catalog, std::nullopt, hooks);
        FAIL();
    } catch (const CatalogError& e) {
        EXPECT_EQ(e.kind(), CatalogError::Kind::checksum);
        EXPECT_EQ(e.detail(), "Nunta.lrcat-shm");
    }
    EXPECT_TRUE(Store::entries(Store::catalogs()).empty());
}

TEST(CatalogImport, sha256ReadsInBlocks) {
    TempDir dir;
    writeText(dir / "empty", "");
    auto hex = [](const std::array<std::uint8_t, 32>& d) {
        std::string s;
        char buf[3];
        for (auto b : d) {
            std::snprintf(buf, sizeof buf, "%02x", b);
            s += buf;
        }
        return s;
    };
    // The well-known SHA-256 of empty input.
    EXPECT_EQ(hex(Catalog::sha256(dir / "empty")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Exactly one full 8 MiB block is compared with OpenSSL's one-shot digest, testing the case
    // where a read fills a whole block.
    writeText(dir / "block", std::string(8 * 1024 * 1024, 'a'));
    const std::string block(8 * 1024 * 1024, 'a');
    std::array<std::uint8_t, 32> whole{};
    SHA256(reinterpret_cast<const unsigned char*>(block.data()), block.size(), whole.data());
    EXPECT_EQ(Catalog::sha256(dir / "block"), whole);
}

}  // namespace
}  // namespace orvane
