/*
 * Checks the SQLite wrapper in two ways: pure functions (file URL encoding, result code to failure
 * cause) against tables of cases, and statements against a real database file in a temporary
 * folder. The database tests follow one path: open with flags, exec the schema, prepare, bind,
 * step or run, then read columns. The failure test expects prepare, run and open each to throw
 * SqliteError carrying SQLite's own message and primary code.
 */
#include "core/catalog/sqlite.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace orvane::Sqlite {
namespace {

TEST(SqliteFileUrl, percentEncodesWhatAUrlPathCannotHold) {
    struct Case {
        const char* name;
        std::string path;
        std::string url;
    };
    const Case cases[] = {
        {"plain", "/home/ana/Pictures/Lightroom/Cat.lrcat", "file:///home/ana/Pictures/Lightroom/Cat.lrcat"},
        {"space", "/home/ana/My Photos/Cat 2.lrcat", "file:///home/ana/My%20Photos/Cat%202.lrcat"},
        {"query and fragment marks", "/a/?b#c.lrcat", "file:///a/%3Fb%23c.lrcat"},
        {"percent", "/a/100%.lrcat", "file:///a/100%25.lrcat"},
        {"sub-delimiters kept", "/a/b&c=d;e+f,g(1)'x'!$*:@~.lrcat", "file:///a/b&c=d;e+f,g(1)'x'!$*:@~.lrcat"},
        {"non-ASCII as UTF-8 bytes", "/Poze/Nuntă.lrcat", "file:///Poze/Nunt%C4%83.lrcat"},
        {"brackets and quotes", "/a/[x]\"y\"{z}|\\^`<>.lrcat", "file:///a/%5Bx%5D%22y%22%7Bz%7D%7C%5C%5E%60%3C%3E.lrcat"},
    };
    // Each case's name is streamed into a failure, so a broken row is named rather than only its
    // URL.
    for (const auto& c : cases) EXPECT_EQ(fileUrl(c.path), c.url) << c.name;
    // The encoded path comes first and "?immutable=1" is appended after it, so the only raw query
    // mark in the result is the added one.
    EXPECT_EQ(immutableUri("/a b/c.lrcat"), "file:///a%20b/c.lrcat?immutable=1");
}

// SQLite's result codes come down to the causes the user reads: a lock is another program's, not
// damage; where SQLite only says "I/O error" or "cannot open", the system's errno tells more.
TEST(SqliteError, resultCodesComeDownToTheirCause) {
    struct Case {
        int code;
        int systemErrno;
        FailureCause cause;
    };
    // An extended code such as SQLITE_BUSY_SNAPSHOT must map like its primary code, and the same
    // code can give different causes by errno: SQLITE_READONLY with 0 or EROFS, SQLITE_CANTOPEN
    // with 0 or EACCES.
    const Case cases[] = {
        {SQLITE_BUSY, 0, FailureCause::inUse},
        {SQLITE_LOCKED, 0, FailureCause::inUse},
        {SQLITE_BUSY_SNAPSHOT, 0, FailureCause::inUse},
        {SQLITE_FULL, 0, FailureCause::diskFull},
        {SQLITE_TOOBIG, 0, FailureCause::tooLarge},
        {SQLITE_PERM, 0, FailureCause::noPermission},
        {SQLITE_READONLY, 0, FailureCause::noPermission},
        {SQLITE_READONLY, EROFS, FailureCause::readOnlyDisk},
        {SQLITE_CORRUPT, 0, FailureCause::damaged},
        {SQLITE_NOTADB, 0, FailureCause::damaged},
        {SQLITE_IOERR_READ, 0, FailureCause::ioError},
        {SQLITE_IOERR_WRITE, ENOSPC, FailureCause::diskFull},
        {SQLITE_IOERR_WRITE, EFBIG, FailureCause::tooLarge},
        {SQLITE_CANTOPEN, 0, FailureCause::missing},
        {SQLITE_CANTOPEN, EACCES, FailureCause::noPermission},
        {SQLITE_NOMEM, 0, FailureCause::outOfMemory},
        {SQLITE_ERROR, 0, FailureCause::other},
    };
    // Both the static causeOf and the instance cause() are checked, so the constructor must keep
    // the full extended code and the errno it was given.
    for (const auto& c : cases) {
        EXPECT_EQ(SqliteError::causeOf(c.code, c.systemErrno), c.cause) << c.code << " " << c.systemErrno;
        EXPECT_EQ(SqliteError(c.code, "x", c.systemErrno).cause(), c.cause) << c.code;
    }
}

TEST(SqliteStatement, bindsParametersAndStepsToDone) {
    testing::TempDir dir;
    // SQLITE_OPEN_CREATE lets open make the file in the empty temporary folder.
    const auto db = Connection::open((dir / "x.db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.exec("create table t (a, b, c)");
    // bind returns the statement, so calls chain on the temporary before run steps it to its end.
    // The text holding a quote and a semicolon is a bound value, stored as data and never parsed
    // as SQL.
    db.prepare("insert into t values (?1, ?2, ?3)").bind(1, std::int64_t{7}).bind(2, "it's; drop table t").bindNull(3).run();
    auto q = db.prepare("select a, b, c from t");
    // ASSERT stops the test when no row comes, since the column reads below would then mean
    // nothing.
    ASSERT_EQ(q.step(), Step::row);
    EXPECT_EQ(q.int64(0), 7);
    EXPECT_EQ(q.text(1), std::optional<std::string_view>("it's; drop table t"));
    // A NULL column comes back as nullopt, not as empty text.
    EXPECT_EQ(q.text(2), std::nullopt);
    // Only one row was inserted, so the second step reports done.
    EXPECT_EQ(q.step(), Step::done);
}

TEST(SqliteStatement, failuresCarrySqlitesMessageAndCode) {
    testing::TempDir dir;
    const auto db = Connection::open((dir / "x.db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The unique constraint lets the later prepare succeed while its run fails.
    db.exec("create table t (a unique)");
    db.exec("insert into t values (1)");
    try {
        (void)db.prepare("select a from nowhere");
        FAIL() << "prepared a statement on a missing table";
    } catch (const SqliteError& e) {
        // what() is SQLite's message exactly, with nothing added in front.
        EXPECT_EQ(std::string(e.what()), "no such table: nowhere");
        EXPECT_EQ(e.code(), SQLITE_ERROR);
    }
    auto insert = db.prepare("insert into t values (1)");
    try {
        insert.run();
        FAIL() << "a constraint failure passed";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
    }
    // Without SQLITE_OPEN_CREATE a file that does not exist cannot be opened, so open throws.
    EXPECT_THROW(Connection::open((dir / "missing.db").string(), SQLITE_OPEN_READWRITE), SqliteError);
}

}  // namespace
}  // namespace orvane::Sqlite
