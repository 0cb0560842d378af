/*
 * Tests for Catalog::read against real SQLite files: most tests build a catalog with
 * CatalogBuilder, close or keep open the builder's connection, then compare what the reader
 * returns with a hand-built list of expected photos. buildMixedCatalog and buildLargeCatalog
 * produce both the catalog and that list, and expectSamePhotos does the comparison, including the
 * key order of each photo's extras. Each read-path test runs the immutable mode, the plain mode,
 * or both. The failure tests check the CatalogError kind, cause, user sentence and the raw SQLite
 * detail. The snapshot helper records every file in a folder before and after a read, so a read
 * that writes, creates or deletes any file shows up as a difference.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/catalog/catalog.h"
#include "core/catalog/sqlite.h"
#include "core/store/preset_keys.h"
#include "core/store/store.h"
#include "testing/catalog_builder.h"
#include "testing/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::CatalogBuilder;
using testing::DevelopText;

// Sets every key of Model::extraKeys() to 0 in that order, then overrides the given ones.
// SettingValues::set replaces in place, so the result keeps the extraKeys order that
// expectSamePhotos checks. For example, {{"Whites2012", 12}} gives all keys at 0 except Whites2012
// at 12. A key outside extraKeys would be appended and fail that order check.
SettingValues extrasWith(std::initializer_list<SettingValues::Entry> set) {
    SettingValues v;
    for (const auto& key : Model::extraKeys()) v.set(key, 0);
    for (const auto& [key, value] : set) v.set(key, value);
    return v;
}

// Builds the photo a read must return, with arguments in field order. blackAndWhite is passed as a
// plain bool, so the expected value is always engaged and the reader must set it for every master.
CatalogPhoto expected(std::string path, std::optional<double> exposure, std::optional<double> temperature,
                      std::optional<double> tint, bool edited, std::optional<double> cropAngle,
                      std::optional<std::string> captureTime, std::optional<std::string> fileID, SettingValues extras,
                      bool blackAndWhite) {
    CatalogPhoto p;
    p.path = std::move(path);
    p.exposure = exposure;
    p.temperature = temperature;
    p.tint = tint;
    p.edited = edited;
    p.cropAngle = cropAngle;
    p.captureTime = std::move(captureTime);
    p.fileID = std::move(fileID);
    p.extras = std::move(extras);
    p.blackAndWhite = blackAndWhite;
    return p;
}

// About twenty images covering what real catalogs hold: masters and virtual copies, every file format,
// missing settings rows and NULL path parts. Returns the photos a read must give, in row order.
std::vector<CatalogPhoto> buildMixedCatalog(CatalogBuilder& b) {
    std::vector<CatalogPhoto> want;
    const std::string root = "/home/ana/Poze/";

    // An edited raw with curves, a nested mask and a crop.
    auto edited = DevelopText()
                      .number("Exposure2012", 0.35)
                      .number("Contrast2012", 20)
                      .number("Highlights2012", -45)
                      .number("CropAngle", -1.25)
                      .number("Temperature", 5400)
                      .number("Tint", 3)
                      .curve("ToneCurvePV2012", {0, 0, 64, 58, 192, 200, 255, 255})
                      .list("MaskGroupBasedCorrections",
                            {DevelopText().number("LocalExposure2012", 0.4).text("CorrectionName", "Dinți")})
                      .text("WhiteBalance", "Custom");
    const auto a = b.photo({.root = root, .folder = "2024/Nunta/", .baseName = "IMG_0001", .extension = "CR3",
                            .captureTime = "2024-06-01T10:00:00.10", .settings = edited.str()});
    // Only Contrast2012 and Highlights2012 land in extras; exposure, temperature, tint and crop
    // angle go to their own fields. The mask's LocalExposure2012 of 0.4 does not replace the
    // top-level 0.35.
    want.push_back(expected(root + "2024/Nunta/IMG_0001.CR3", 0.35, 5400, 3, true, -1.25, "2024-06-01T10:00:00.10",
                            a.fileID, extrasWith({{"Contrast2012", 20}, {"Highlights2012", -45}}), false));
    // Its virtual copies are never returned.
    b.virtualCopy(a.file, "Copy 1", DevelopText().number("Exposure2012", 2).str());
    // No expected entry is pushed for either copy, even the one carrying grayscale settings.
    b.virtualCopy(a.file, "Alb-negru", DevelopText().boolean("ConvertToGrayscale", true).str());

    // "As Shot" only: not edited, no values.
    const auto asShot = b.photo({.root = root, .folder = "2024/Nunta/", .baseName = "IMG_0002", .extension = "CR3",
                                 .captureTime = "2024-06-01T10:00:05",
                                 .settings = DevelopText().text("WhiteBalance", "As Shot").boolean("AutoGrayscaleMix", true).str()});
    // White balance "As Shot" plus AutoGrayscaleMix give edited false, and blackAndWhite stays
    // false.
    want.push_back(expected(root + "2024/Nunta/IMG_0002.CR3", std::nullopt, std::nullopt, std::nullopt, false,
                            std::nullopt, "2024-06-01T10:00:05", asShot.fileID, extrasWith({}), false));

    // Black and white by the grayscale flag, and by the treatment.
    const auto bw = b.photo({.root = root, .folder = "2024/Nunta/", .baseName = "IMG_0003", .extension = "NEF",
                             .settings = DevelopText()
                                             .number("Exposure2012", 0.5)
                                             .number("Temperature", 5000)
                                             .boolean("ConvertToGrayscale", true)
                                             .number("Whites2012", 12)
                                             .str()});
    // Tint is absent from the text, so it stays nullopt while the other values are read.
    want.push_back(expected(root + "2024/Nunta/IMG_0003.NEF", 0.5, 5000, std::nullopt, true, std::nullopt,
                            std::nullopt, bw.fileID, extrasWith({{"Whites2012", 12}}), true));
    const auto treatment = b.photo({.root = root, .folder = "2024/Nunta/", .baseName = "IMG_0004", .extension = "CR3",
                                    .settings = DevelopText()
                                                    .number("Exposure2012", -0.2)
                                                    .number("Temperature", 4800)
                                                    .text("Treatment", "grayscale")
                                                    .str()});
    // A "grayscale" Treatment alone sets blackAndWhite, with no extras changed.
    want.push_back(expected(root + "2024/Nunta/IMG_0004.CR3", -0.2, 4800, std::nullopt, true, std::nullopt,
                            std::nullopt, treatment.fileID, extrasWith({}), true));

    // A JPG master is not a raw photo.
    b.photo({.root = root, .folder = "2024/Nunta/", .baseName = "IMG_0005", .extension = "JPG", .fileFormat = "JPG",
             .settings = DevelopText().number("Exposure2012", 1).str()});

    // A DNG master is.
    const auto dng = b.photo({.root = root, .folder = "2024/Botez/", .baseName = "DSC_0100", .extension = "dng",
                              .fileFormat = "DNG", .captureTime = "2024-07-10T12:00:00",
                              .settings = DevelopText()
                                              .number("Exposure2012", 1.1)
                                              .number("Temperature", 6100)
                                              .number("Tint", -7)
                                              .number("Vibrance", 15)
                                              .number("Saturation", -5)
                                              .number("Texture", 10)
                                              .number("Dehaze", 8)
                                              .str()});
    // The lower-case "dng" extension is kept as stored. The four extra values come through while
    // the JPG master just above is left out.
    want.push_back(expected(root + "2024/Botez/DSC_0100.dng", 1.1, 6100, -7, true, std::nullopt,
                            "2024-07-10T12:00:00", dng.fileID,
                            extrasWith({{"Vibrance", 15}, {"Saturation", -5}, {"Texture", 10}, {"Dehaze", 8}}), false));

    // No develop-settings row, and a row whose text is NULL.
    const auto bare = b.photo({.root = root, .folder = "2024/Botez/", .baseName = "DSC_0101", .extension = "ARW"});
    // A master with no settings row is still returned: not edited, no values, and extras filled
    // with zeros.
    want.push_back(expected(root + "2024/Botez/DSC_0101.ARW", std::nullopt, std::nullopt, std::nullopt, false,
                            std::nullopt, std::nullopt, bare.fileID, extrasWith({}), false));
    const auto nullText = b.photo({.root = root, .folder = "2024/Botez/", .baseName = "DSC_0102", .extension = "ARW"});
    // A settings row whose text is NULL must read the same as having no row.
    b.developSettings(nullText.image, std::nullopt);
    want.push_back(expected(root + "2024/Botez/DSC_0102.ARW", std::nullopt, std::nullopt, std::nullopt, false,
                            std::nullopt, std::nullopt, nullText.fileID, extrasWith({}), false));

    // Each NULL path part drops the row.
    const auto nullRoot = b.rootFolder(std::nullopt);
    // A NULL root path: no expected entry.
    b.image(b.file(b.folder(nullRoot, "x/"), "N1", "CR3"));
    const auto goodRoot = b.rootFolder("/mnt/disc/");
    // A NULL folder path under a valid root: no expected entry.
    b.image(b.file(b.folder(goodRoot, std::nullopt), "N2", "CR3"));
    // An empty folder path is not NULL, so images in this folder are kept, with the path being
    // root plus file name.
    const auto goodFolder = b.folder(goodRoot, "");
    // A NULL base name, then a NULL extension on the next line: both rows are dropped.
    b.image(b.file(goodFolder, std::nullopt, "CR3"));
    b.image(b.file(goodFolder, "N4", std::nullopt));

    // Neither file identifier nor capture time; an empty folder path; white balance only, not "As Shot".
    const auto noID = b.file(goodFolder, "N5", "RAF", std::nullopt, /*nullID=*/true);
    // The file has no identifier and no capture time, so both expected fields are nullopt.
    const auto noIDImage = b.image(noID);
    b.developSettings(noIDImage, DevelopText().text("WhiteBalance", "Daylight").number("Temperature", 5500).str());
    // A non-"As Shot" white balance counts as an edit even with no exposure, and the temperature
    // of 5500 is read.
    want.push_back(expected("/mnt/disc/N5.RAF", std::nullopt, 5500, std::nullopt, true, std::nullopt, std::nullopt,
                            std::nullopt, extrasWith({}), false));

    // Tone values too small to count, and CRLF lines that give no numbers.
    const auto tiny = b.photo({.root = "/mnt/disc/", .folder = "", .baseName = "N6", .extension = "CR2",
                               .settings = "s = { Exposure2012 = 1e-10,\nClarity2012 = -1e-9,\nTemperature = 4000 }"});
    // Values this small do not make the photo edited, yet exposure 1e-10 and Clarity2012 -1e-9 are
    // still reported as read.
    want.push_back(expected("/mnt/disc/N6.CR2", 1e-10, 4000, std::nullopt, false, std::nullopt, std::nullopt,
                            tiny.fileID, extrasWith({{"Clarity2012", -1e-9}}), false));
    const auto crlf = b.photo({.root = "/mnt/disc/", .folder = "", .baseName = "N7", .extension = "CR2",
                               .settings = "s = { Exposure2012 = 0.7,\r\nShadows2012 = 30,\r\nWhiteBalance = \"As Shot\" }"});
    // With CRLF line ends, neither 0.7 nor 30 is read, so every value is absent and extras are all
    // zero.
    want.push_back(expected("/mnt/disc/N7.CR2", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt,
                            std::nullopt, crlf.fileID, extrasWith({}), false));

    // A JPG virtual copy of a JPG, and a DNG virtual copy: neither is a master.
    const auto dngCopy = b.image(dng.file, "DNG", "Copy 2");
    // This copy has its own settings, and it must still not appear in the result.
    b.developSettings(dngCopy, DevelopText().number("Exposure2012", 3).str());

    // Folders with blanks and non-ASCII names come through as the catalog stores them.
    const auto unicode = b.photo({.root = "/home/ana/My Photos/", .folder = "Nuntă Ioana & Radu/",
                                  .baseName = "Ştefan 01", .extension = "CR3", .captureTime = "",
                                  .settings = DevelopText().number("Blacks2012", -8).str()});
    // An empty capture time comes back as "" rather than nullopt. Blacks2012 alone makes the photo
    // edited.
    want.push_back(expected("/home/ana/My Photos/Nuntă Ioana & Radu/Ştefan 01.CR3", std::nullopt, std::nullopt,
                            std::nullopt, true, std::nullopt, "", unicode.fileID, extrasWith({{"Blacks2012", -8}}),
                            false));
    // The order of push_backs above matches the order of the rows the builder inserted.
    return want;
}

void expectSamePhotos(const std::vector<CatalogPhoto>& got, const std::vector<CatalogPhoto>& want) {
    // Sizes are checked first, so the loop below never indexes past either vector.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // On a mismatch, both photos are printed in their stored encoding, for diffing.
        EXPECT_EQ(got[i], want[i]) << i << ": " << Store::encode(got[i]) << "\nwanted " << Store::encode(want[i]);
        // SettingValues equality ignores order, so the exact key sequence is checked separately
        // against Model::extraKeys().
        ASSERT_TRUE(got[i].extras);
        std::vector<std::string> keys;
        for (const auto& [key, value] : *got[i].extras) keys.push_back(key);
        EXPECT_EQ(keys, Model::extraKeys()) << i;
    }
}

TEST(CatalogRead, mixedCatalogGivesExactlyTheMasterRawPhotos) {
    testing::TempDir dir;
    const auto file = dir / "Foto.lrcat";
    std::vector<CatalogPhoto> want;
    {
        // The builder lives in its own scope, so its connection is closed before the reads.
        CatalogBuilder b(file);
        want = buildMixedCatalog(b);
    }
    expectSamePhotos(Catalog::read(file, true), want);
    // The plain mode must give exactly the same photos as the immutable mode.
    expectSamePhotos(Catalog::read(file, false), want);
}

TEST(CatalogRead, emptyCatalogGivesNoPhotosAndNoFailure) {
    testing::TempDir dir;
    const auto file = dir / "Gol.lrcat";
    { CatalogBuilder b(file); }
    EXPECT_TRUE(Catalog::read(file, true).empty());
    EXPECT_TRUE(Catalog::read(file, false).empty());
}

// The user reads the cause in Romanian; SQLite's own text is the detail, for the log.
TEST(CatalogRead, filesThatAreNotCatalogsFailWithTheirCausesSentence) {
    testing::TempDir dir;
    // 4096 bytes of text, which SQLite cannot open as a database.
    testing::writeText(dir / "notes.lrcat", std::string(4096, 'x'));
    {
        // A valid SQLite database whose only table is not a catalog table.
        const auto db = Sqlite::Connection::open((dir / "other.db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        db.exec("create table t (a)");
    }
    struct Case {
        const char* name;
        fs::path file;
        std::string message;
        std::string detail;
    };
    // Each case pairs the user sentence with SQLite's own error text.
    const Case cases[] = {
        {"not a database", dir / "notes.lrcat", "Catalogul nu se poate citi: fișierul este deteriorat.",
         "file is not a database"},
        {"a database without the tables", dir / "other.db",
         "Catalogul nu se poate citi: nu are forma unui catalog Lightroom Classic.", "no such table: Adobe_images"},
        {"missing file", dir / "missing.lrcat", "Catalogul nu se poate citi: fișierul sau dosarul nu există.",
         "unable to open database file"},
    };
    for (const auto& c : cases) {
        // Both read modes must fail the same way on each file.
        for (const bool immutable : {true, false}) {
            try {
                (void)Catalog::read(c.file, immutable);
                ADD_FAILURE() << c.name << " read without failure";
            } catch (const CatalogError& e) {
                // All three causes are reported as SQLite failures, not as copy or checksum
                // errors.
                EXPECT_EQ(e.kind(), CatalogError::Kind::sqlite) << c.name;
                EXPECT_EQ(std::string(e.what()), c.message) << c.name << (immutable ? " immutable" : "");
                EXPECT_EQ(e.detail(), c.detail) << c.name;
            }
        }
    }
    EXPECT_FALSE(fs::exists(dir / "missing.lrcat"));  // reading never creates a file
}

TEST(CatalogRead, immutableReadDoesNotWaitForAWriterAndAPlainReadFailsInsteadOfReturningNothing) {
    testing::TempDir dir;
    const auto file = dir / "Deschis.lrcat";
    std::vector<CatalogPhoto> want;
    {
        CatalogBuilder b(file);
        want = buildMixedCatalog(b);
    }
    // Another program holds the write lock in the middle of a change, as Lightroom Classic does.
    const auto other = Sqlite::Connection::open(file.string(), SQLITE_OPEN_READWRITE);
    // The exclusive transaction holds the write lock until the rollback at the end.
    other.exec("begin exclusive");
    // This uncommitted change rewrites every settings row. The immutable read below must still
    // return the committed photos.
    other.exec("update Adobe_imageDevelopSettings set text = 'Exposure2012 = 9' where id_local > 0");

    // The lock is held until the end of the test: a read that waited for it could only fail.
    expectSamePhotos(Catalog::read(file, true), want);

    // The plain read has to report the file as in use by another program, not return an empty or
    // partial list.
    try {
        (void)Catalog::read(file, false);
        FAIL() << "a locked catalog read as if complete";
    } catch (const CatalogError& e) {
        EXPECT_EQ(std::string(e.what()), "Catalogul nu se poate citi: fișierul este folosit de alt program.");
        EXPECT_EQ(e.cause(), FailureCause::inUse);
    }
    // Releases the lock, leaving the catalog as committed.
    other.exec("rollback");
}

// Byte content and modification time of every file in a folder.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const fs::path& folder) {
    // Keyed by file name and not recursive. Comparing two snapshots catches changed bytes, changed
    // times, and added or removed files.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
    for (const auto& e : fs::directory_iterator(folder))
        out[e.path().filename().string()] = {testing::readText(e.path()), fs::last_write_time(e.path())};
    return out;
}

TEST(CatalogRead, immutableReadLeavesEveryFileOfAWalCatalogUntouched) {
    testing::TempDir dir;
    // A folder name that a URL must encode.
    const auto folder = dir / "Lightroom #2 ?100% Nuntă";
    const auto file = folder / "Foto.lrcat";
    // The builder stays open for the whole test, so the WAL and shared-memory files remain beside
    // the catalog.
    CatalogBuilder b(file, {.wal = true});
    const auto want = buildMixedCatalog(b);
    // A passive checkpoint copies frames into the main file without waiting for readers and leaves
    // the WAL file in place.
    b.connection().exec("pragma wal_checkpoint(passive)");
    // Adds a lock file next to the catalog so the snapshot covers it too.
    testing::writeLockFile(file);
    // These asserts make sure the snapshot actually includes the side files an immutable read must
    // not touch.
    ASSERT_TRUE(fs::exists(folder / "Foto.lrcat-wal"));
    ASSERT_TRUE(fs::exists(folder / "Foto.lrcat-shm"));
    ASSERT_TRUE(fs::exists(folder / "Foto.lrcat.lock"));

    const auto before = snapshot(folder);
    expectSamePhotos(Catalog::read(file, true), want);
    EXPECT_EQ(snapshot(folder), before);
}

TEST(CatalogRead, immutableReadWorksOnAReadOnlyCatalog) {
    // Root ignores file permissions, so the test would not show anything; it is skipped.
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
    testing::TempDir dir;
    const auto file = dir / "Arhiva.lrcat";
    std::vector<CatalogPhoto> want;
    {
        CatalogBuilder b(file);
        want = buildMixedCatalog(b);
    }
    // The catalog is made read-only, and the next line removes write access from its folder, so no
    // journal or side file could be created there.
    fs::permissions(file, fs::perms::owner_read);
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto before = snapshot(dir.path());
    expectSamePhotos(Catalog::read(file, true), want);
    EXPECT_EQ(snapshot(dir.path()), before);
    // Restores access so the temporary folder can be removed.
    fs::permissions(dir.path(), fs::perms::owner_all);
}

TEST(CatalogRead, corruptPageMetHalfwayFailsInsteadOfReturningTheRowsSoFar) {
    testing::TempDir dir;
    const auto file = dir / "Stricat.lrcat";
    {
        CatalogBuilder b(file);
        b.begin();
        // All 60 photos go into one transaction, so the settings table spans several leaf pages.
        for (int i = 0; i < 60; ++i)
            b.photo({.baseName = "IMG_" + std::to_string(1000 + i), .settings = testing::realisticDevelopText(i)});
        b.commit();
    }
    const auto leaves = testing::pagesOf(file, "Adobe_imageDevelopSettings", /*leavesOnly=*/true);
    // At least four leaves are needed so the corrupted one has readable pages before it. With 4
    // leaves, index 4/2 = 2 is corrupted.
    ASSERT_GE(leaves.size(), 4u);
    testing::corruptPage(file, leaves[leaves.size() / 2]);

    // The bare query does yield rows before it meets the page: a reader that stopped quietly would
    // hand back a short list.
    {
        // Runs the reader's own query directly to show that SQLite yields some rows before it
        // throws.
        const auto db = Sqlite::Connection::open(file.string(), SQLITE_OPEN_READONLY);
        auto q = db.prepare(Catalog::query());
        int rows = 0;
        EXPECT_THROW(
            {
                while (q.step() == Sqlite::Step::row) ++rows;
            },
            Sqlite::SqliteError);
        // Between 1 and 59 rows means the failure came halfway through, which is the case the
        // reader must not hide.
        EXPECT_GT(rows, 0);
        EXPECT_LT(rows, 60);
    }
    // Both modes must surface the corruption as a damaged-file error carrying SQLite's malformed
    // message.
    for (const bool immutable : {true, false}) {
        try {
            (void)Catalog::read(file, immutable);
            ADD_FAILURE() << "a corrupt catalog read as if complete";
        } catch (const CatalogError& e) {
            EXPECT_EQ(std::string(e.what()), "Catalogul nu se poate citi: fișierul este deteriorat.");
            EXPECT_EQ(e.detail(), "database disk image is malformed");
        }
    }
}

// Three hundred edited photos with realistic settings: a change to all of them spills out of a small
// page cache into the catalog file before it commits.
std::vector<CatalogPhoto> buildLargeCatalog(const fs::path& file) {
    {
        CatalogBuilder b(file);
        b.begin();
        // Seeds start at 1, and each photo gets realistic settings text built with the parameter
        // 3000.
        for (int i = 0; i < 300; ++i)
            b.photo({.baseName = "IMG_" + std::to_string(1000 + i),
                     .settings = testing::realisticDevelopText(static_cast<std::uint64_t>(i + 1), 3000)});
        b.commit();
    }
    // The plain read of the just-committed file is the baseline the killed-writer test compares
    // against.
    return Catalog::read(file, false);
}

// This statement has no where clause, so it rewrites the settings of every photo.
constexpr const char* killedChange =
    "update Adobe_imageDevelopSettings set text = 's = { Exposure2012 = 4.5, WhiteBalance = \"Custom\" }';";

// A writer killed in the middle of its transaction (ours, or Lightroom Classic crashing) leaves a hot
// journal beside pages it had already written into the catalog file. A reader sees the catalog as it
// was last committed, and leaves every file of the user as it found them.
TEST(CatalogRead, aKilledWritersHotJournalIsReadAsTheCommittedCatalog) {
    testing::TempDir dir;
    const auto file = dir / "Lightroom Catalog.lrcat";
    // The committed photos, read before any writer is killed.
    const auto before = buildLargeCatalog(file);
    const std::string bytesBefore = testing::readText(file);
    // The helper must succeed in killing the writer mid-transaction for the rest of the test to
    // mean anything.
    ASSERT_TRUE(testing::killWriterMidTransaction(file, killedChange));
    // A non-empty journal left behind is the hot journal.
    ASSERT_GT(fs::file_size(file.string() + "-journal"), 0u);
    // The file changed, so uncommitted pages really are inside the catalog file.
    ASSERT_NE(testing::readText(file), bytesBefore) << "the killed write had spilled into the file";

    const auto files = snapshot(dir.path());
    // The immutable read must return the committed state despite those pages. The next line checks
    // that the journal and catalog were neither rolled back nor altered.
    expectSamePhotos(Catalog::read(file, true), before);
    EXPECT_EQ(snapshot(dir.path()), files);
}

// While Lightroom Classic runs a WAL catalog, its latest commits live in the log until a checkpoint:
// they are part of the catalog and are read; a killed writer's uncommitted frames are not.
TEST(CatalogRead, aWalCatalogIsReadWithItsCommittedFramesOnly) {
    testing::TempDir dir;
    const auto file = dir / "Live.lrcat";
    // The builder is kept open and never checkpoints, so the catalog's contents so far sit only in
    // the WAL file.
    CatalogBuilder b(file, {.wal = true});
    const auto want = buildMixedCatalog(b);
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u) << "nothing checkpointed yet";
    {
        // The catalog file by itself does not hold them.
        const auto bare = Sqlite::Connection::open(Sqlite::immutableUri(file.string()), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        EXPECT_THROW((void)bare.prepare(Catalog::query()), Sqlite::SqliteError);
    }
    // Leaves uncommitted frames in the WAL on top of the committed ones.
    ASSERT_TRUE(testing::killWriterMidTransaction(file, killedChange));
    const auto files = snapshot(dir.path());
    // The read must include the committed WAL frames and skip the killed writer's frames.
    expectSamePhotos(Catalog::read(file, true), want);
    EXPECT_EQ(snapshot(dir.path()), files);
}

TEST(CatalogBuilderFixture, historyStepsEntityCounterAndLockFileLookLikeLightroomsOwn) {
    testing::TempDir dir;
    const auto file = dir / "Foto.lrcat";
    // Entity IDs start from 500 so the counter check below has a known lower bound.
    CatalogBuilder b(file, {.wal = true, .firstEntityID = 500});
    const auto ids = b.photo({.settings = testing::realisticDevelopText(1)});
    const std::string text = testing::realisticDevelopText(1);
    b.historyStep(ids.image, "Export - JPEG", 700000000.5, text);

    std::string blob;
    {
        // Reads back the stored history text as a blob, to check its layout byte by byte.
        auto q = b.connection().prepare("select text from Adobe_libraryImageDevelopHistoryStep");
        ASSERT_EQ(q.step(), Sqlite::Step::row);
        blob = std::string(q.blob(0).value());
    }
    ASSERT_GT(blob.size(), 6u);
    const auto u = [&](std::size_t i) { return static_cast<unsigned char>(blob[i]); };
    // The first four bytes hold the uncompressed text length, big-endian.
    EXPECT_EQ(std::uint32_t(u(0)) << 24 | u(1) << 16 | u(2) << 8 | u(3), text.size());
    // The two bytes after the length are checked for fixed values.
    EXPECT_EQ(u(4), 0x78);
    EXPECT_EQ(u(5), 0x9C);
    EXPECT_EQ(testing::decompressHistoryText(blob), text);
    // Dropping the last three bytes must make decompression fail rather than return partial text.
    EXPECT_EQ(testing::decompressHistoryText(blob.substr(0, blob.size() - 3)), std::nullopt);

    {
        // The builder's entity counter must equal the largest id_local across the four tables it
        // writes.
        auto maxID = b.connection().prepare(
            "select max(id) from (select max(id_local) id from Adobe_images union all select max(id_local) from "
            "AgLibraryFile union all select max(id_local) from Adobe_libraryImageDevelopHistoryStep union all "
            "select max(id_local) from Adobe_imageDevelopSettings)");
        ASSERT_EQ(maxID.step(), Sqlite::Step::row);
        EXPECT_EQ(b.entityCounter(), maxID.int64(0));
    }
    EXPECT_GT(b.entityCounter(), 500);

    EXPECT_TRUE(fs::exists(dir / "Foto.lrcat-wal"));
    // writeLockFile returns the path of the lock file it made, "<catalog>.lock".
    EXPECT_EQ(testing::writeLockFile(file), dir / "Foto.lrcat.lock");
    b.close();
    // Closing the builder must remove the WAL file.
    EXPECT_FALSE(fs::exists(dir / "Foto.lrcat-wal"));
}

}  // namespace
}  // namespace orvane
