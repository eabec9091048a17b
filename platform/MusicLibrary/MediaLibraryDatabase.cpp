/*
 * Opens a SQLite file as a music library and runs statements on it. Both ways of opening end with
 * the check for the library's tables, so a caller never receives a handle to some other database.
 * The object owns the connection and closes it when destroyed, which works only because each
 * method finalizes its statement before returning. Text passed to execute() runs as it stands,
 * while run() and queryInteger() bind their values separately.
 */
#include "MediaLibraryDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "MediaLibrarySchema.h"

namespace {
// All four tables must be there; a count of 3 is refused. This is also the first real read of the
// file, since SQLite opens lazily and reports foreign content only when a statement needs it.
bool hasLibraryTables(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    const char* sql =
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('item', 'item_extra', 'item_search', 'item_stats')";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    bool found = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 4;
    sqlite3_finalize(statement);
    return found;
}

sqlite3* openFile(const std::string& hostPath, int flags) {
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOMUTEX drops SQLite's own lock on the connection, so two threads must not use
    // one library at the same time.
    if (sqlite3_open_v2(hostPath.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed all
        // the same.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, MediaLibraryDatabase::kBusyTimeoutMs);
    return db;
}
}  // namespace

const std::string& MediaLibraryDatabase::schema() {
    static const std::string text = kMediaLibrarySchema;
    return text;
}

std::unique_ptr<MediaLibraryDatabase> MediaLibraryDatabase::open(const std::string& hostPath, bool writable) {
    struct stat info {};
    // A missing file, a folder or a device ends here, before SQLite touches the path. Links are
    // followed.
    if (::stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    sqlite3* db = openFile(hostPath, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    if (!db) return nullptr;
    if (!hasLibraryTables(db)) {   // also what a file that is not SQLite answers
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<MediaLibraryDatabase>(new MediaLibraryDatabase(db));
}

std::unique_ptr<MediaLibraryDatabase> MediaLibraryDatabase::openOrCreate(const std::string& hostPath, std::string& error) {
    sqlite3* db = openFile(hostPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db) {
        error = "cannot open " + hostPath;
        return nullptr;
    }
    // From here the object owns the connection, so each early return below closes it.
    std::unique_ptr<MediaLibraryDatabase> library(new MediaLibraryDatabase(db));
    // The chain stops at the first failure, with error already filled by execute(). The journal
    // mode is set before the schema, so the tables are written under it.
    if (!library->execute("PRAGMA journal_mode=WAL", error) || !library->execute("PRAGMA synchronous=NORMAL", error) ||
        !library->execute(schema(), error))
        return nullptr;
    if (!hasLibraryTables(db)) {
        error = "not a music library";
        return nullptr;
    }
    return library;
}

MediaLibraryDatabase::~MediaLibraryDatabase() { sqlite3_close(db_); }

// Runs each statement in the text in turn and stops at the first that fails; rows are dropped.
bool MediaLibraryDatabase::execute(const std::string& sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    // SQLite may leave message null, for instance when memory runs out, so the connection's own
    // text stands in. Freeing null does nothing.
    error = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
}

namespace {
bool bindAll(sqlite3_stmt* statement, const std::vector<MediaLibraryDatabase::Value>& values) {
    // SQLite numbers parameters from 1, so the first value goes to index 1.
    int index = 1;
    for (const auto& value : values) {
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(value)) rc = sqlite3_bind_null(statement, index);
        else if (auto* i = std::get_if<int64_t>(&value)) rc = sqlite3_bind_int64(statement, index, *i);
        else if (auto* d = std::get_if<double>(&value)) rc = sqlite3_bind_double(statement, index, *d);
        else {
            const auto& text = std::get<std::string>(value);
            // The length is passed, so zero bytes inside the text do not end it; SQLITE_TRANSIENT
            // makes SQLite copy the text.
            rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) return false;
        ++index;
    }
    return true;
}
}  // namespace

// Runs only the first statement in sql and steps it once. A returned row counts as success but is
// not read.
bool MediaLibraryDatabase::run(const std::string& sql, const std::vector<Value>& values, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    bool ok = bindAll(statement, values);
    int rc = ok ? sqlite3_step(statement) : SQLITE_MISUSE;
    ok = ok && (rc == SQLITE_DONE || rc == SQLITE_ROW);
    // Read before sqlite3_finalize, which may change the connection's error text.
    if (!ok) error = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    return ok;
}

// nullopt stands for a failure as well as for no row, while a NULL in the first column comes back
// as 0.
std::optional<int64_t> MediaLibraryDatabase::queryInteger(const std::string& sql, const std::vector<Value>& values) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return std::nullopt;
    std::optional<int64_t> result;
    if (bindAll(statement, values) && sqlite3_step(statement) == SQLITE_ROW) result = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return result;
}

// Belongs to this connection and is 0 before its first insert; read it before another insert
// replaces it.
int64_t MediaLibraryDatabase::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
