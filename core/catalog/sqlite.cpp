/*
 * Wraps the SQLite C API: Connection owns an sqlite3 handle and Statement owns a prepared
 * statement, together with its connection's handle so it can read error details. Each failing call
 * throws SqliteError with the extended code, a message and the system errno, and causeOf sorts
 * these codes into FailureCause values. integrityCheck treats a missing answer as damage. fileUrl
 * and immutableUri build percent-encoded file URIs for paths.
 */
#include "core/catalog/sqlite.h"

#include <cerrno>
#include <climits>
#include <utility>

namespace orvane::Sqlite {

namespace {

std::string messageOf(sqlite3* db, int rc) {
    // With no handle, for example when open could not allocate one, only the code itself can be
    // described.
    if (db) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// The error of the connection's last call, with the system's errno behind it.
SqliteError errorOf(sqlite3* db, int rc) {
    return SqliteError(db ? sqlite3_extended_errcode(db) : rc, messageOf(db, rc), db ? sqlite3_system_errno(db) : 0);
}

}  // namespace

FailureCause SqliteError::causeOf(int code, int systemErrno) {
    // The low byte is the primary code: SQLITE_IOERR_WRITE (778) & 0xFF gives 10, SQLITE_IOERR.
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return FailureCause::inUse;
        case SQLITE_FULL: return FailureCause::diskFull;
        case SQLITE_TOOBIG: return FailureCause::tooLarge;
        case SQLITE_PERM:
        case SQLITE_AUTH: return FailureCause::noPermission;
        // EROFS means the filesystem itself is read-only; any other read-only error is taken as
        // missing permission.
        case SQLITE_READONLY: return systemErrno == EROFS ? FailureCause::readOnlyDisk : FailureCause::noPermission;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT: return FailureCause::damaged;
        case SQLITE_NOMEM: return FailureCause::outOfMemory;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN: {
            // The system errno, when it names a known cause, is more specific than SQLite's I/O
            // code.
            if (systemErrno != 0 && causeOfErrno(systemErrno) != FailureCause::other) return causeOfErrno(systemErrno);
            if ((code & 0xFF) == SQLITE_CANTOPEN) return FailureCause::missing;
            return FailureCause::ioError;
        }
        default: return FailureCause::other;
    }
}

Connection Connection::open(const std::string& name, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails; the error is read from it before
        // it is closed.
        SqliteError error = errorOf(db, rc);
        sqlite3_close(db);
        throw error;
    }
    return Connection(db);
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        sqlite3_close(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    // Statements are finalised by their own destructors first; close_v2 would defer otherwise.
    sqlite3_close_v2(db_);
}

Statement Connection::prepare(std::string_view sql) const {
    // SQLite takes the length as an int.
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) throw SqliteError(SQLITE_TOOBIG, "statement too long");
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw errorOf(db_, rc);
    }
    // SQL that holds only whitespace or comments prepares with SQLITE_OK and no statement.
    if (!stmt) throw SqliteError(SQLITE_MISUSE, "empty statement");
    return Statement(stmt, db_);
}

void Connection::exec(const std::string& sql) const {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // sqlite3_exec's own message is preferred; otherwise the connection's message is used.
        std::string message = error ? error : messageOf(db_, rc);
        sqlite3_free(error);
        throw SqliteError(sqlite3_extended_errcode(db_), message, sqlite3_system_errno(db_));
    }
}

void Connection::busyTimeout(int milliseconds) const { sqlite3_busy_timeout(db_, milliseconds); }

// SQLITE_MISUSE is only described when there is no handle.
std::string Connection::errorMessage() const { return messageOf(db_, SQLITE_MISUSE); }

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        // Only the statement handle moves; the connection pointer is copied.
        db_ = other.db_;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) throw errorOf(db_, rc);
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
    check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
    return text ? bind(index, std::string_view(*text)) : bindNull(index);
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
    check(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index) {
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

Step Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return Step::row;
    if (rc == SQLITE_DONE) return Step::done;
    throw errorOf(db_, rc);
}

// Steps until done, discarding any rows.
void Statement::run() {
    while (step() == Step::row) {
    }
}

void Statement::reset() {
    // The result of reset repeats the last step's error, which step() already reported.
    sqlite3_reset(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::optional<std::string_view> Statement::text(int column) const {
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    if (!p) {
        // NULL, or an allocation failure while converting: tell them apart.
        if (sqlite3_column_type(stmt_, column) != SQLITE_NULL) throw SqliteError(SQLITE_NOMEM, "out of memory");
        return std::nullopt;
    }
    const int n = sqlite3_column_bytes(stmt_, column);
    // The view points into SQLite's buffer and stays valid only until the next step, reset or
    // finalize on this statement.
    return std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
}

std::optional<std::string_view> Statement::blob(int column) const {
    const void* p = sqlite3_column_blob(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    if (!p) {
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
        // A zero-length blob comes back as a null pointer with zero bytes; this is an empty value,
        // not NULL.
        if (n == 0) return std::string_view();
        throw SqliteError(SQLITE_NOMEM, "out of memory");
    }
    return std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n));
}

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string integrityCheck(const Connection& db) {
    auto check = db.prepare("pragma integrity_check");
    // No row, or a NULL answer, is reported as damage, so silence can never pass as "ok".
    if (check.step() != Step::row) throw SqliteError(SQLITE_CORRUPT, "integrity_check gave no answer");
    const auto answer = check.text(0);
    if (!answer) throw SqliteError(SQLITE_CORRUPT, "integrity_check gave no answer");
    return std::string(*answer);
}

std::string fileUrl(const std::string& absolutePath) {
    // Unreserved characters, the path separator and the sub-delimiters a file URL keeps as they are;
    // everything else, every byte of a multi-byte character included, is percent-encoded.
    static constexpr std::string_view keep = "-._~!$&'()*+,;=:@/";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    // Room for about half of the bytes to grow to three characters.
    out.reserve(out.size() + absolutePath.size() * 3 / 2);
    for (const char ch : absolutePath) {
        const auto c = static_cast<unsigned char>(ch);
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || keep.find(ch) != std::string_view::npos) {
            out.push_back(ch);
        } else {
            // For example, a space (0x20) becomes %20, and a two-byte UTF-8 character becomes two
            // %XX groups.
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

// immutable=1 is SQLite's URI parameter for a file that will not change, so it is opened without
// locking; the name works only where URI filenames are enabled.
std::string immutableUri(const std::string& absolutePath) { return fileUrl(absolutePath) + "?immutable=1"; }

}  // namespace orvane::Sqlite
