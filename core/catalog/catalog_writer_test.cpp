/*
 * Tests CatalogWriter::apply against catalogs that CatalogBuilder creates in temporary
 * directories. They check write and not-found counts, progress reports, backup names and archives,
 * and that tables outside the written set stay exactly as they were. Helpers dump tables as text,
 * read the settings texts, count backups and unzip a backup's catalog copy, so each test can
 * compare the catalog before and after a write. Failure tests check the WriteError kind, cause and
 * messages. Tests that fork a child and kill it with SIGKILL check that a write lands whole or not
 * at all, and that backups stay whole.
 */
#include "core/catalog/catalog_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <csignal>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "core/base/defaults.h"
#include "core/catalog/before_settings.h"
#include "core/catalog/catalog_backups.h"
#include "testing/catalog_builder.h"
#include "testing/temp_dir.h"
#include "testing/test_data_dir.h"

namespace orvane::CatalogWriter {
namespace {

namespace fs = std::filesystem;
using testing::CatalogBuilder;
using Clock = std::chrono::system_clock;

class CatalogWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::freshDataDir();
        setUserDefaults(std::make_shared<FileDefaults>());
    }
    // Draining at teardown finishes the backups that apply started; later tests show that after
    // draining, the uncompressed copy apply returned has been replaced by a .zip of the same stem.
    void TearDown() override { drainBackups(); }

    // A catalog of `count` photos with realistic settings and a history step each.
    std::vector<std::string> build(const fs::path& file, int count, bool wal = false, std::size_t bytes = 4096) {
        CatalogBuilder::Options options;
        options.wal = wal;
        CatalogBuilder b(file, options);
        b.begin();
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            CatalogBuilder::Photo p;
            p.baseName = "IMG_" + std::to_string(1000 + i);
            // Odd indices go to a subfolder, so a batch spans two folders: i = 1 gives
            // 2024/Nunta/IMG_1001.
            p.folder = i % 2 ? "2024/Nunta/" : "2024/";
            // Seeding with i + 1 gives each photo a distinct, repeatable text of about `bytes`
            // bytes.
            p.settings = testing::realisticDevelopText(static_cast<std::uint64_t>(i + 1), bytes);
            const auto ids = b.photo(p);
            // This history step's text is what the writer is expected to store as the
            // before-settings text (see the check on column 5 in the first test).
            b.historyStep(ids.image, "Import", 700000000 + i, testing::realisticDevelopText(static_cast<std::uint64_t>(i + 1), 600, false));
            // Paths use the builder's default root and extension; tests below write such paths out
            // by hand, e.g. /Photos/2024/IMG_1059.cr3.
            paths.push_back(p.root + p.folder + p.baseName + "." + p.extension);
        }
        b.commit();
        return paths;
    }
};

// Exposure and temperature vary with i (i = 3 gives +0.13 and 5003), so every written photo gets a
// different merged text and digest.
Attributes attributesFor(int i) {
    return {{"Exposure2012", "+0." + std::to_string(10 + i)}, {"WhiteBalance", "Custom"}, {"Temperature", std::to_string(5000 + i)},
            {"HasSettings", "True"}};
}

// Every row of a table as text, in rowid order, leaving out the named columns.
std::string dump(const Sqlite::Connection& db, const std::string& table, const std::set<std::string>& skip = {}) {
    // Values are read through blob, which makes SQLite render numbers as text, so every column can
    // be compared as a string. Each row comes out as name=value; pairs followed by a newline.
    auto q = db.prepare("select * from " + table + " order by rowid");
    std::ostringstream out;
    while (q.step() == Sqlite::Step::row) {
        for (int c = 0; c < q.columnCount(); ++c) {
            // Skipping columns by name lets a test compare only the columns the writer must leave
            // alone.
            if (skip.count(sqlite3_column_name(q.handle(), c))) continue;
            out << sqlite3_column_name(q.handle(), c) << '=' << (q.isNull(c) ? "NULL" : std::string(*q.blob(c))) << ';';
        }
        out << '\n';
    }
    return out.str();
}

// Every table, found through sqlite_master, is mapped to its full dump; two maps compare equal
// only if every table and row matches.
std::map<std::string, std::string> dumpAll(const fs::path& file) {
    const auto db = Sqlite::Connection::open(file.string(), SQLITE_OPEN_READONLY);
    std::vector<std::string> tables;
    auto q = db.prepare("select name from sqlite_master where type = 'table' order by name");
    while (q.step() == Sqlite::Step::row) tables.emplace_back(*q.text(0));
    std::map<std::string, std::string> out;
    for (const auto& t : tables) out[t] = dump(db, t);
    return out;
}

// Settings texts in id order, with nullopt for a NULL text, so a photo without settings can be
// told apart from an empty text.
std::vector<std::optional<std::string>> texts(const fs::path& file) {
    const auto db = Sqlite::Connection::open(file.string(), SQLITE_OPEN_READONLY);
    auto q = db.prepare("select text from Adobe_imageDevelopSettings order by id_local");
    std::vector<std::optional<std::string>> out;
    while (q.step() == Sqlite::Step::row) out.push_back(q.text(0) ? std::optional<std::string>(*q.text(0)) : std::nullopt);
    return out;
}

// Backups under a backup name: archives and uncompressed copies.
std::size_t backupCount() {
    // A missing backup directory leaves the iterator empty through the error_code, giving 0.
    std::size_t count = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(backupDirectory(), ec)) {
        const auto extension = e.path().extension();
        // Names starting with '.' are not counted, so leftovers such as the .unfinished- files of
        // an interrupted copy never count as backups.
        count += e.path().filename().string().front() != '.' && (extension == ".zip" || extension == ".lrcat");
    }
    return count;
}

// The catalog copy inside a backup archive, written to `into`.
fs::path unzipBackup(const fs::path& archive, const fs::path& into) {
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!z) throw std::runtime_error("cannot open " + archive.string());
    // The entry sits under a folder named after the archive stem: Foo-1.zip holds
    // Foo-1/Foo-1.lrcat, written out as into/Foo-1.lrcat. If the entry is missing, content stays
    // empty and an empty file is written.
    const std::string name = archive.stem().string() + ".lrcat";
    const std::string entry = archive.stem().string() + "/" + name;
    zip_stat_t st;
    std::string content;
    if (zip_stat(z, entry.c_str(), 0, &st) == 0) {
        content.resize(static_cast<std::size_t>(st.size));
        if (zip_file_t* f = zip_fopen(z, entry.c_str(), 0)) {
            zip_fread(f, content.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    testing::writeText(into / name, content);
    return into / name;
}

std::string integrity(const fs::path& file) {
    const auto db = Sqlite::Connection::open(file.string(), SQLITE_OPEN_READWRITE);
    auto q = db.prepare("pragma integrity_check");
    return q.step() == Sqlite::Step::row ? std::string(*q.text(0)) : "";
}

// Sixty photos: 57 are matched by exact path and three are not, because of a different case in the
// name, a name that is not in the catalog, or a lower-case extension. This shows that path lookup
// is exact.
TEST_F(CatalogWriterTest, writesSixtyPhotosAndNothingElse) {
    testing::TempDir dir;
    const auto file = dir / "Nunta.lrcat";
    const auto paths = build(file, 60);
    // The settings columns apply may change; every other column of those rows must stay the same.
    const std::set<std::string> written = {"text", "digest", "hasDevelopAdjustmentsEx", "whiteBalance", "hasMasks",
                                           "beforeSettingsIDCache"};
    std::string settingsRows;
    std::int64_t counter = 0;
    {
        const auto db = Sqlite::Connection::open(file.string(), SQLITE_OPEN_READWRITE);
        // Photo 3 holds only a subject correction of ours.
        const auto text = testing::DevelopText()
                              .number("Exposure2012", 0)
                              .list("MaskGroupBasedCorrections",
                                    {testing::DevelopText().text("CorrectionName", "Vendrel – Subiect").number("LocalExposure2012", 0)})
                              .str();
        // Offset 3 is the fourth row in id order, the photo edits[3] addresses.
        db.prepare("update Adobe_imageDevelopSettings set text = ?1 where id_local = "
                   "(select id_local from Adobe_imageDevelopSettings order by id_local limit 1 offset 3)")
            .bind(1, text)
            .run();
        settingsRows = dump(db, "Adobe_imageDevelopSettings", written);
        // The entity counter is read before the write so its growth can be checked against the
        // rows added.
        auto c = db.prepare("select cast(value as integer) from Adobe_variablesTable where name = 'Adobe_entityIDCounter'");
        if (c.step() == Sqlite::Step::row) counter = c.int64(0);
    }
    const auto before = dumpAll(file);
    const auto oldTexts = texts(file);

    std::vector<Edit> edits;
    // The first 57 paths exactly as the builder stored them.
    for (int i = 0; i < 57; ++i) edits.push_back({paths[static_cast<std::size_t>(i)], attributesFor(i), {}, std::nullopt});
    edits.push_back({"/Photos/2024/img_1057.CR3", attributesFor(57), {}, std::nullopt});  // case differs
    edits.push_back({"/Photos/2024/Lipsă.CR3", attributesFor(58), {}, std::nullopt});
    edits.push_back({"/Photos/2024/IMG_1059.cr3", attributesFor(59), {}, std::nullopt});
    // The mask request takes our subject correction out of photo 3.
    TeethMask::Spec removeSubject;
    removeSubject.subject = TeethMask::Spec::Part<SkinRegion>::remove();
    edits[3].masks = removeSubject;
    // Photo 4 also gets a tone curve; the request itself must come back unchanged after apply.
    edits[4].curves = {{"ToneCurvePV2012", {{0, 5}, {255, 250}}}};
    // Three flagged paths are in the catalog and one is not.
    const std::set<std::string> flagged = {paths[1], paths[7], paths[30], "/Photos/2024/Lipsă.CR3"};

    std::vector<std::pair<std::string, double>> reports;
    const auto now = Clock::now();
    // false: a lock file beside the catalog stops the write (the next test passes true to go on
    // anyway).
    const auto outcome = apply(edits, file, now, false, flagged,
                               [&](const std::string& m, double f) { reports.emplace_back(m, f); });
    EXPECT_EQ(outcome.written, 57);
    EXPECT_EQ(outcome.notFound, 3);
    // The uncompressed backup is named after the catalog's series and the stamp of `now`.
    EXPECT_EQ(outcome.backup, backupDirectory() / (backupSeries(file) + "-" + backupStamp(now) + ".lrcat"));
    // One report when the backup starts and one when writing starts, then one every 25 edits of
    // the 60 in the batch. For example, 0.45 + 0.5 × 25 / 60 ≈ 0.658. There is no final report at
    // the end.
    const std::vector<std::pair<std::string, double>> expected = {
        {"Se face copia de siguranță a catalogului…", 0.35},
        {"Se scriu fotografiile în catalog…", 0.45},
        {"Se scriu fotografiile în catalog…", 0.45 + 0.5 * 25 / 60},
        {"Se scriu fotografiile în catalog…", 0.45 + 0.5 * 50 / 60}};
    EXPECT_EQ(reports, expected);

    const auto after = dumpAll(file);
    // The five skipped tables are the ones the writer is expected to touch; every other table must
    // dump the same.
    for (const auto& [table, rows] : before) {
        if (table == "Adobe_imageDevelopSettings" || table == "Adobe_imageDevelopBeforeSettings" ||
            table == "Adobe_variablesTable" || table == "AgLibraryKeyword" || table == "AgLibraryKeywordImage")
            continue;
        EXPECT_EQ(after.at(table), rows) << table;
    }

    const auto db = Sqlite::Connection::open(file.string(), SQLITE_OPEN_READONLY);
    // Only the written columns of the settings rows changed.
    EXPECT_EQ(dump(db, "Adobe_imageDevelopSettings", written), settingsRows);
    // The left join brings each photo's before-settings row, if any. Column 6 checks that the
    // settings row's cache points at that row.
    auto q = db.prepare(
        "select s.text, s.digest, s.hasDevelopAdjustmentsEx, s.whiteBalance, s.hasMasks, b.beforeText, "
        "s.beforeSettingsIDCache = b.id_local from Adobe_imageDevelopSettings s left join "
        "Adobe_imageDevelopBeforeSettings b on b.developSettings = s.id_local order by s.id_local");
    std::size_t i = 0;
    std::set<std::string> digests;
    while (q.step() == Sqlite::Step::row) {
        SCOPED_TRACE("photo " + std::to_string(i));
        const std::string text(*q.text(0));
        if (i < 57) {
            const auto& e = edits[i];
            // The stored text is exactly what merge makes of the old text and the same request.
            EXPECT_EQ(text, CatalogWriter::merge(*oldTexts[i], e.attributes, e.curves, e.masks));
            EXPECT_TRUE(std::regex_match(std::string(*q.text(1)), std::regex("[0-9a-f]{32}")));
            digests.insert(std::string(*q.text(1)));
            EXPECT_EQ(q.int64(2), 1);
            EXPECT_EQ(q.text(3), std::optional<std::string_view>("Custom"));
            // Photo 3 loses its only mask, so hasMasks drops to 0.
            EXPECT_EQ(q.int64(4), i == 3 ? 0 : 1);
            // The before text is the text of the photo's history step written by build.
            EXPECT_EQ(q.text(5), std::optional<std::string_view>(testing::realisticDevelopText(i + 1, 600, false)));
            EXPECT_EQ(q.int64(6), 1);
        } else {
            // The three photos not found keep their text and get no before-settings row.
            EXPECT_EQ(text, *oldTexts[i]);
            EXPECT_TRUE(q.isNull(5));
        }
        ++i;
    }
    EXPECT_EQ(i, 60u);
    // 57 distinct digests: each written text hashes differently.
    EXPECT_EQ(digests.size(), 57u);
    EXPECT_EQ(edits[4].curves.size(), 1u);

    // The review keyword: one keyword, three links (the flagged path that is not in the catalog tags nothing).
    auto k = db.prepare(
        "select count(*) from AgLibraryKeywordImage ki join AgLibraryKeyword k on k.id_local = ki.tag "
        "where k.name = 'Vendrel: de verificat'");
    ASSERT_EQ(k.step(), Sqlite::Step::row);
    // Links for paths 1, 7 and 30; the flagged path that is not in the catalog adds none.
    EXPECT_EQ(k.int64(0), 3);
    // Entity counter: 57 before-settings rows, one keyword, three links.
    auto c = db.prepare("select cast(value as integer) from Adobe_variablesTable where name = 'Adobe_entityIDCounter'");
    ASSERT_EQ(c.step(), Sqlite::Step::row);
    // 57 before rows + 1 keyword + 3 links = 61 new entity ids.
    EXPECT_EQ(c.int64(0), counter + 57 + 1 + 3);
}

TEST_F(CatalogWriterTest, oneUnreadableTextRollsTheWholeBatchBack) {
    testing::TempDir dir;
    const auto file = dir / "Foto.lrcat";
    auto paths = build(file, 12);
    {
        const auto db = Sqlite::Connection::open(file.string(), SQLITE_OPEN_READWRITE);
        // The settings row at offset 8 gets a text that merge is expected to reject.
        db.prepare("update Adobe_imageDevelopSettings set text = 's = { A = 1 } -- note' where rowid = "
                   "(select id_local from Adobe_imageDevelopSettings order by id_local limit 1 offset 8)")
            .run();
    }
    const auto before = dumpAll(file);
    std::vector<Edit> edits;
    for (int i = 0; i < 12; ++i) edits.push_back({paths[static_cast<std::size_t>(i)], attributesFor(i), {}, std::nullopt});
    try {
        // Flagged paths are passed too, so keyword rows would also have been written had the batch
        // not rolled back.
        apply(edits, file, Clock::now(), false, {paths[0], paths[1]});
        FAIL() << "no error";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.kind(), WriteError::Kind::notWritable);
        EXPECT_EQ(e.detail(), "Setări Develop nerecunoscute pentru " + paths[8] + "; tranzacția a fost anulată.");
    }
    // Nothing is left of the first eight photos written before the failure.
    EXPECT_EQ(dumpAll(file), before);
    EXPECT_EQ(integrity(file), "ok");
}

TEST_F(CatalogWriterTest, aLockOrDamageStopsTheWriteAndATakenBackupNameDoesNot) {
    testing::TempDir dir;
    const auto file = dir / "Foto.lrcat";
    const auto paths = build(file, 40);
    const std::vector<Edit> edits = {{paths[0], attributesFor(0), {}, std::nullopt}};

    // A lock file beside the catalog must stop the write before any backup is taken (checked by
    // the missing backup directory).
    testing::writeLockFile(file);
    try {
        apply(edits, file, Clock::now(), false, {});
        FAIL() << "no error";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.kind(), WriteError::Kind::lightroomOpen);
    }
    EXPECT_FALSE(fs::exists(backupDirectory()));
    // A stale lock the user chose to ignore.
    const auto now = Clock::now();
    // true goes on despite the lock file.
    const auto first = apply(edits, file, now, true, {});
    EXPECT_EQ(first.written, 1);
    // A second write within the same second takes the next second's backup name.
    const auto second = apply(edits, file, now, true, {});
    EXPECT_EQ(second.written, 1);
    EXPECT_EQ(second.backup, backupDirectory() / (backupSeries(file) + "-" + backupStamp(now + std::chrono::seconds(1)) + ".lrcat"));
    fs::remove(file.string() + ".lock");
    drainBackups();

    // A damaged page: the integrity check answers with a problem and nothing is written.
    testing::corruptPage(file, testing::pagesOf(file, "Adobe_images", true).front());
    const auto damaged = testing::readText(file);
    try {
        apply(edits, file, now + std::chrono::seconds(2), false, {});
        FAIL() << "no error";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.kind(), WriteError::Kind::integrity);
        EXPECT_FALSE(e.detail().empty());
    }
    EXPECT_EQ(testing::readText(file), damaged);
    // Still only the two backups from the writes above.
    EXPECT_EQ(backupCount(), 2u);  // no backup of a damaged catalog

    // Not a database at all: no answer from the check is no pass.
    const auto foreign = dir / "Altul.lrcat";
    // 8192 bytes of text: SQLite cannot read it as a database, and the file must stay untouched.
    testing::writeText(foreign, std::string(8192, 'x'));
    try {
        apply(edits, foreign, now, false, {});
        FAIL() << "no error";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.kind(), WriteError::Kind::integrity);
        EXPECT_EQ(e.detail(), "file is not a database");
        EXPECT_EQ(e.errorDescription(), "Verificarea catalogului a eșuat: fișierul este deteriorat.");
    }
    EXPECT_EQ(testing::readText(foreign), std::string(8192, 'x'));
}

TEST_F(CatalogWriterTest, anEmptyBatchStillBacksUpAndChecks) {
    testing::TempDir dir;
    const auto file = dir / "Foto.lrcat";
    build(file, 3);
    std::vector<std::string> messages;
    // An empty batch still backs up but reports nothing about writing photos.
    const auto outcome = apply({}, file, Clock::now(), false, {}, [&](const std::string& m, double) { messages.push_back(m); });
    EXPECT_EQ(outcome.written, 0);
    EXPECT_EQ(outcome.notFound, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Se face copia de siguranță a catalogului…"});
    drainBackups();
    // After draining, the uncompressed copy is gone and only its .zip remains.
    EXPECT_FALSE(fs::exists(outcome.backup));
    EXPECT_TRUE(fs::exists(backupDirectory() / (outcome.backup.stem().string() + ".zip")));
}

// Another program holding the catalog is no damage: the user reads that it is in use.
TEST_F(CatalogWriterTest, aBusyCatalogIsNotWritten) {
    testing::TempDir dir;
    const auto file = dir / "Foto.lrcat";
    const auto paths = build(file, 2);
    const auto oldTexts = texts(file);
    const std::vector<Edit> edits = {{paths[0], attributesFor(0), {}, std::nullopt}};
    // Another writer: the transaction cannot start (no busy timeout). A lock that also stops readers
    // (a rollback-journal catalog being written) leaves the integrity check without an answer.
    auto when = Clock::now();
    // begin immediate keeps a write lock on the catalog; begin exclusive in rollback-journal mode
    // also blocks readers, so the integrity check itself gets the busy error.
    for (const char* lock : {"begin immediate", "begin exclusive"}) {
        // Each failed attempt can take a backup, so each needs its own stamp.
        when += std::chrono::seconds(5);  // a fresh backup name each time
        SCOPED_TRACE(lock);
        const auto other = Sqlite::Connection::open(file.string(), SQLITE_OPEN_READWRITE);
        other.exec(lock);
        try {
            apply(edits, file, when, false, {});
            FAIL() << "no error";
        } catch (const WriteError& e) {
            EXPECT_EQ(e.kind(), WriteError::Kind::notWritable);
            EXPECT_EQ(e.cause(), FailureCause::inUse);
            EXPECT_EQ(e.errorDescription(), "Catalogul nu se poate scrie: fișierul este folosit de alt program.");
            EXPECT_EQ(e.detail(), "database is locked");
        }
        // Releases the lock before the next kind is tried; the other connection closes at the end
        // of the iteration.
        other.exec("rollback");
    }
    EXPECT_EQ(texts(file), oldTexts);
}

// A writer killed outright leaves the catalog whole, with all of its batch or none of it: once from
// inside the transaction, once from outside at about the time it commits.
TEST_F(CatalogWriterTest, aKilledWriterLeavesAllOrNothing) {
    // false: rollback journal, and the child kills itself from inside the progress callback. true:
    // WAL, and the parent kills it about 15 ms after the child signals it is near the end.
    for (const bool fromOutside : {false, true}) {
        SCOPED_TRACE(fromOutside ? "killed from outside, WAL" : "killed inside the transaction, rollback journal");
        testing::TempDir dir;
        const auto file = dir / "Mare.lrcat";
        // 1500 photos with 6000-byte texts make the write long enough to be cut short.
        const auto paths = build(file, 1500, fromOutside, 6000);
        const auto oldTexts = texts(file);
        std::vector<Edit> edits;
        for (int i = 0; i < 1500; ++i) edits.push_back({paths[static_cast<std::size_t>(i)], attributesFor(i), {}, std::nullopt});

        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            apply(edits, file, Clock::now(), false, {}, [&](const std::string&, double f) {
                // Reports below 0.9 are ignored; for example, 1350 of 1500 edits gives 0.45 + 0.5
                // × 1350 / 1500 = 0.9.
                if (f < 0.9) return;
                if (!fromOutside) ::raise(SIGKILL);
                const char ready = 'r';
                (void)!::write(pipeFds[1], &ready, 1);
            });
            ::pause();  // wait for the kill after a finished write as well
            ::_exit(3);
        }
        ::close(pipeFds[1]);
        char ready = 0;
        // The parent waits for the pipe only in the outside case; in the inside case the child
        // kills itself.
        if (fromOutside && ::read(pipeFds[0], &ready, 1) == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            ::kill(child, SIGKILL);
        }
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        EXPECT_EQ(integrity(file), "ok");
        const auto now = texts(file);
        // A catalog with only part of the batch would match neither the old texts nor the fully
        // merged ones.
        const bool none = now == oldTexts;
        bool all = now.size() == oldTexts.size();
        for (std::size_t i = 0; all && i < now.size(); ++i)
            all = now[i] == CatalogWriter::merge(*oldTexts[i], edits[i].attributes, {}, std::nullopt);
        EXPECT_TRUE(none || all);
        if (!fromOutside) {
            // A kill before commit must leave no change at all.
            EXPECT_TRUE(none);
        }
    }
}

// A writer killed inside its transaction leaves a hot journal (rollback journal) or uncommitted
// frames in the log (WAL). The next write's backup is the catalog as it was before that write: whole,
// without the killed write's changes.
TEST_F(CatalogWriterTest, theWriteAfterAKilledWriterBacksUpTheRolledBackCatalog) {
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL" : "rollback journal");
        // A fresh data directory per run, so the backup count covers only this run's two writes.
        testing::freshDataDir();
        testing::TempDir dir;
        const auto file = dir / "Mare.lrcat";
        const auto paths = build(file, 1500, wal, 6000);
        const auto before = dumpAll(file);
        const auto bytesBefore = testing::readText(file);
        std::vector<Edit> edits;
        for (int i = 0; i < 1500; ++i) edits.push_back({paths[static_cast<std::size_t>(i)], attributesFor(i), {}, std::nullopt});

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            apply(edits, file, Clock::now(), false, {}, [](const std::string&, double f) {
                if (f >= 0.9) ::raise(SIGKILL);
            });
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (wal) {
            // The killed WAL writer left frames in the log.
            ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
        } else {
            // The killed write had already spilled into the file: a plain copy of it would be damaged.
            ASSERT_GT(fs::file_size(file.string() + "-journal"), 0u);
            ASSERT_NE(testing::readText(file), bytesBefore);
        }

        // The next write must back up the catalog as SQLite sees it after rolling back the killed
        // write, not the raw file bytes.
        const auto outcome = apply({edits[0], edits[1]}, file, Clock::now(), false, {});
        EXPECT_EQ(outcome.written, 2);
        drainBackups();
        testing::TempDir out;
        const auto archive = backupDirectory() / (outcome.backup.stem().string() + ".zip");
        const auto restored = unzipBackup(archive, out.path());
        EXPECT_EQ(integrity(restored), "ok");
        EXPECT_TRUE(dumpAll(restored) == before);
        // The killed writer's own backup was whole before it wrote anything, and is kept as such.
        EXPECT_EQ(backupCount(), 2u);
        for (const auto& e : fs::directory_iterator(backupDirectory())) {
            if (e.path() == archive) continue;
            // The killed writer's backup was taken before it changed anything, so it also matches
            // the original.
            EXPECT_TRUE(dumpAll(unzipBackup(e.path(), out.path())) == before) << e.path();
        }
    }
}

// A write killed while it copies the catalog leaves no backup under a backup name and nothing that
// counts; the next write clears what it left and keeps one whole backup.
TEST_F(CatalogWriterTest, aCopyKilledHalfwayIsNeverABackup) {
    testing::TempDir dir;
    const auto file = dir / "Mare.lrcat";
    // 3000 photos with 6000-byte texts make the copy slow enough to be killed while it runs.
    const auto paths = build(file, 3000, false, 6000);
    const auto before = dumpAll(file);
    const std::vector<Edit> edits = {{paths[0], attributesFor(0), {}, std::nullopt}};
    // True once a non-empty .unfinished- file exists, meaning the copy has started writing.
    const auto unfinishedCopy = [] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(backupDirectory(), ec))
            if (e.path().filename().string().rfind(".unfinished-", 0) == 0 && e.file_size(ec) > 0) return true;
        return false;
    };
    // The copy takes a moment; the rare run where it ends before the kill lands is tried again.
    bool killedInTheCopy = false;
    for (int attempt = 0; attempt < 5 && !killedInTheCopy; ++attempt) {
        testing::freshDataDir();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                apply(edits, file, Clock::now(), false, {}, [](const std::string&, double f) {
                    // At 0.45 the copy is done and writing starts; stopping here makes a finished
                    // copy visible to the parent through WUNTRACED, instead of the child running
                    // on.
                    if (f >= 0.45) ::raise(SIGSTOP);  // copied: wait here to be killed
                });
            } catch (...) {
            }
            ::_exit(3);
        }
        while (!unfinishedCopy() && ::waitpid(child, nullptr, WNOHANG | WUNTRACED) == 0) std::this_thread::yield();
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The attempt counts only if no backup exists yet, meaning the kill came during the copy.
        killedInTheCopy = backupCount() == 0;
    }
    ASSERT_TRUE(killedInTheCopy);
    EXPECT_EQ(backupSize(), 0);  // what it left is no backup
    EXPECT_TRUE(dumpAll(file) == before);

    // This write must clear the leftovers and keep only its own archive.
    const auto outcome = apply(edits, file, Clock::now(), false, {});
    drainBackups();
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(backupDirectory())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{outcome.backup.stem().string() + ".zip"});
    testing::TempDir out;
    const auto restored = unzipBackup(backupDirectory() / (outcome.backup.stem().string() + ".zip"), out.path());
    EXPECT_EQ(integrity(restored), "ok");
    EXPECT_TRUE(dumpAll(restored) == before);
}

}  // namespace
}  // namespace orvane::CatalogWriter

namespace orvane::CatalogWriter {
namespace {

// Two catalogs of the same file name in different folders (Lightroom's default name is everyone's):
// writing one three times keeps the other's only backup.
TEST_F(CatalogWriterTest, sameNamedCatalogsKeepTheirOwnBackups) {
    testing::TempDir dir;
    const auto first = dir / "2023" / "Lightroom Catalog.lrcat";
    const auto second = dir / "2024" / "Lightroom Catalog.lrcat";
    for (const auto& file : {first, second}) {
        fs::create_directories(file.parent_path());
        build(file, 2);
    }
    const auto when = Clock::now();
    // An empty batch is enough to take a backup.
    const auto mine = apply({}, first, when, false, {}).backup;
    drainBackups();
    // Three writes an hour apart give the second catalog three differently stamped backups, and
    // the first catalog's single backup must survive them: four in all.
    for (int i = 1; i <= 3; ++i) (void)apply({}, second, when + std::chrono::hours(i), false, {});
    drainBackups();
    EXPECT_TRUE(fs::exists(backupDirectory() / (mine.stem().string() + ".zip")));
    EXPECT_EQ(backupCount(), 4u);
}

TEST_F(CatalogWriterTest, virtualCopiesAndPhotosWithoutTextAreNotFound) {
    testing::TempDir dir;
    const auto file = dir / "Foto.lrcat";
    {
        // A has a virtual copy with its own text. B has no settings text and an extra settings row
        // with a NULL text.
        CatalogBuilder b(file);
        CatalogBuilder::Photo p;
        p.baseName = "A";
        p.settings = "s = { Exposure2012 = 0 }";
        const auto a = b.photo(p);
        b.virtualCopy(a.file, "Copy 1", "s = { Exposure2012 = 5 }");
        p.baseName = "B";
        p.settings = std::nullopt;
        const auto bIds = b.photo(p);
        b.developSettings(bIds.image, std::nullopt);
    }
    // Only A's master row is written; B counts as not found even though it is flagged.
    const auto outcome = apply({{"/Photos/2024/A.CR3", {{"Exposure2012", "1"}}, {}, std::nullopt},
                                {"/Photos/2024/B.CR3", {{"Exposure2012", "1"}}, {}, std::nullopt}},
                               file, Clock::now(), false, {"/Photos/2024/B.CR3"});
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(outcome.notFound, 1);
    EXPECT_EQ(texts(file), (std::vector<std::optional<std::string>>{"s = { Exposure2012 = 1 }", "s = { Exposure2012 = 5 }",
                                                                    std::nullopt}));
}

}  // namespace
}  // namespace orvane::CatalogWriter
