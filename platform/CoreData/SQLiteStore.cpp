/*
 * Keeps the records of an object model in one SQLite file, with a table for each root entity whose
 * sub-entities share it and are told apart by Z_ENT. Opening lays out the columns in memory, then
 * creates or migrates the tables in one write transaction. Fetches turn a predicate and sort
 * descriptors into SQL, run it on a connection borrowed from a small pool and decode rows into
 * values in property order. Saves run one at a time on a single writer connection, where they
 * number new records, apply cascades and recount stored to-many counts before the commit.
 */
#include "SQLiteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <unordered_set>

#include "Device.h"
#include "NSData.h"
#include "NSDate.h"
#include "ManagedObjectReference.h"
#include "NSManagedObject.h"
#include "NSManagedObjectID.h"
#include "NSPersistentStoreCoordinator.h"
#include "NSPredicate.h"
#include "NSSortDescriptor.h"
#include "NSString.h"

// ---- shared numbers ----

namespace StoreValues {
namespace {
constexpr long long kLow = -1, kHigh = 255;
}
// Small values come from a table built on first use, so decoding many rows does not allocate an
// object for each count. The offset is kLow: 7 is at index 7 - (-1) = 8, while 256 lies past the
// end and gets an object of its own.
std::shared_ptr<NSNumber> integer(long long value) {
    static const std::vector<std::shared_ptr<NSNumber>> table = [] {
        std::vector<std::shared_ptr<NSNumber>> t;
        for (long long v = kLow; v <= kHigh; ++v) t.push_back(NSNumber::make(v));
        return t;
    }();
    if (value >= kLow && value <= kHigh) return table[static_cast<size_t>(value - kLow)];
    return NSNumber::make(value);
}
// Both objects are made once and shared, so a column of flags costs no allocation per row.
std::shared_ptr<NSNumber> boolean(bool value) {
    static const std::shared_ptr<NSNumber> yes = NSNumber::make(true), no = NSNumber::make(false);
    return value ? yes : no;
}
}  // namespace StoreValues

// ---- connections ----

namespace {
// Milliseconds. Atomic because the setter can run while other threads open connections or take
// them from the pool.
std::atomic<int> busyTimeoutMs{5000};

// Page caches grow page by page as pages are read, without the block of twenty pages each cache
// (every connection, and every temporary table of an "IN (...)" list) would start with. Set
// before SQLite starts, which is before the first store is opened in this process.
struct PageCacheSetUp {
    // sqlite3_config takes effect only before the library is initialised, hence a static object
    // whose constructor runs at load time and not a call inside the opening code.
    PageCacheSetUp() { sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); }
} pageCacheSetUp;

// SQLite hands over a pointer and a length with no promise of a closing zero, so the strings are
// built from both. The three collations call the same NSString functions as
// NSSortDescriptor::compareTexts, which keeps texts sorted by the store in the same order as texts
// sorted in memory.
int collateCompare(void*, int n1, const void* a, int n2, const void* b) {
    return NSString::compare(std::string(static_cast<const char*>(a), static_cast<size_t>(n1)),
                             std::string(static_cast<const char*>(b), static_cast<size_t>(n2)));
}
int collateCaseInsensitive(void*, int n1, const void* a, int n2, const void* b) {
    return NSString::caseInsensitiveCompare(std::string(static_cast<const char*>(a), static_cast<size_t>(n1)),
                                            std::string(static_cast<const char*>(b), static_cast<size_t>(n2)));
}
int collateLocalized(void*, int n1, const void* a, int n2, const void* b) {
    return NSString::localizedCaseInsensitiveCompare(std::string(static_cast<const char*>(a), static_cast<size_t>(n1)),
                                                     std::string(static_cast<const char*>(b), static_cast<size_t>(n2)));
}

// These names must match the ones registered in openConnection; an ORDER BY that names a collation
// unknown to the connection fails to prepare.
const char* collationName(NSSortDescriptor::Comparison comparison) {
    switch (comparison) {
    case NSSortDescriptor::Comparison::Compare: return "NSCOMPARE";
    case NSSortDescriptor::Comparison::CaseInsensitive: return "NSCASEINSENSITIVE";
    case NSSortDescriptor::Comparison::LocalizedCaseInsensitive: return "NSLOCALIZED";
    }
    return "BINARY";
}

// The quotes make SQLite read the name as an identifier even when it is also a keyword, such as
// ORDER or GROUP.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The type goes into CREATE TABLE and is compared with the file's type on migration, so a changed
// case here makes older stores fail to migrate. A relationship is an INTEGER on both sides: a
// to-one column holds the destination's key, a to-many column holds the number of members.
const char* columnType(const NSEntityDescription::Property& p) {
    if (p.relationship) return "INTEGER";
    switch (p.attribute->attributeType()) {
    case NSAttributeType::Integer16:
    case NSAttributeType::Integer32:
    case NSAttributeType::Integer64:
    case NSAttributeType::Boolean: return "INTEGER";
    case NSAttributeType::Double:
    case NSAttributeType::Float:
    case NSAttributeType::Date: return "REAL";
    case NSAttributeType::String: return "TEXT";
    case NSAttributeType::Binary: return "BLOB";
    }
    return "BLOB";
}

// The single concrete entity a to-one relationship can lead to, or nil when the destination
// has several (the table then keeps the destination's entity number beside its key).
NSEntityDescription* soleDestination(const NSRelationshipDescription* r) {
    NSEntityDescription* only = nullptr;
    int concrete = 0;
    for (NSEntityDescription* e : r->destinationEntity()->selfAndSubentities())
        if (!e->isAbstract()) {
            only = e;
            ++concrete;
        }
    // A destination with no concrete entity at all is returned itself, so that nil means one thing
    // to the callers: several candidates, and therefore an extra _ENT column.
    if (concrete == 0) return r->destinationEntity();
    return concrete == 1 ? only : nullptr;
}

// The entity that declares a property (the first, from the root down, that has it).
NSEntityDescription* declaringEntity(NSEntityDescription* entity, const std::string& name) {
    // The walk goes upward and keeps overwriting found, so the hit nearest the root wins. If no
    // ancestor has the property, the entity passed in comes back.
    NSEntityDescription* found = entity;
    for (NSEntityDescription* e = entity; e; e = e->superentity())
        if (e->propertyNamed(name)) found = e;
    return found;
}

// The longest "IN (...)" list put into one statement; forChunks splits longer lists of keys.
constexpr size_t kChunk = 500;
}  // namespace

// One SQLite handle with its prepared statements, keyed by their exact SQL text. It is opened with
// SQLITE_OPEN_NOMUTEX, so just one thread at a time may use it: the writer under writerMutex_
// during a save, a reader by whoever took it out of the pool.
struct SQLiteStore::Connection {
    sqlite3* db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
    ~Connection() {
        // Statements are finalized before the close; otherwise sqlite3_close_v2 would leave the
        // handle alive, waiting for them.
        for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
        if (db) sqlite3_close_v2(db);
    }
    // A prepared statement, reset and without bindings; nullptr with rc set on failure.
    sqlite3_stmt* prepare(const std::string& sql, int* rc) {
        // A cached statement must be reset before new values can be bound, and clearing its
        // bindings keeps a value of the previous use from standing in for a parameter that is not
        // bound this time.
        auto it = statements.find(sql);
        if (it != statements.end()) {
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            *rc = SQLITE_OK;
            return it->second;
        }
        // The persistent flag tells SQLite that the statement will be kept for long, so it avoids
        // the connection's small pool of fast memory for it.
        sqlite3_stmt* statement = nullptr;
        *rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (*rc != SQLITE_OK) {
            if (statement) sqlite3_finalize(statement);
            return nullptr;
        }
        // The map owns the statement from here on. Callers reset it when they are done but must
        // not finalize it.
        statements.emplace(sql, statement);
        return statement;
    }
    // For statements whose rows do not matter. The error text stays on the handle, where the
    // callers read it with sqlite3_errmsg.
    int exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
};

// The layout of one table, worked out from the model alone before the file is opened. Nothing in
// it changes after setUp, so readers and the writer can use it without a lock.
struct SQLiteStore::Table {
    NSEntityDescription* root = nullptr;
    std::string name;
    struct Column {
        std::string name;
        std::string type;
        // Points into the entity's own property list, which therefore has to stay unchanged for as
        // long as the store uses it.
        const NSEntityDescription::Property* property = nullptr;   // of the declaring entity
        bool entityColumn = false;                                // the destination's entity number of a to-one
    };
    // The order here is also the order of the SELECT list, so entry 0 is read at result column 2.
    std::vector<Column> columns;   // after Z_PK and Z_ENT
    // Where one property of an entity lies in the table. A to-one has either entityColumn or
    // destination set: the first when the entity number is stored in each row, the second when the
    // model leaves just one choice.
    struct SlotColumn {
        int column = -1;         // index into columns
        int entityColumn = -1;
        NSEntityDescription* destination = nullptr;   // for a to-one without an entity column
    };
    // For each entity of the family, one entry per property, at the same index as in properties().
    std::unordered_map<const NSEntityDescription*, std::vector<SlotColumn>> layout;
    // Also tells deleteInStore whether a to-one has an _ENT column beside it.
    std::unordered_map<std::string, int> columnIndex;
};

// Works for the whole process, not for one store. Connections take the value up when they are
// opened, when they leave the pool and at the start of a save. 2.5 seconds become 2500; parts of a
// millisecond are cut off.
void SQLiteStore::setBusyTimeout(double seconds) { busyTimeoutMs = static_cast<int>(seconds * 1000); }

// Defined after Connection and Table because a unique_ptr needs the complete type to destroy what
// it holds.
SQLiteStore::~SQLiteStore() = default;

std::shared_ptr<NSError> SQLiteStore::errorFor(int code, const std::string& message) const {
    // An extended result code carries its primary code in the low byte. For example 267, a special
    // case of corruption, masked with 0xff gives 11, SQLITE_CORRUPT, and is reported as a corrupt
    // file. The full code is still put into the user info.
    int primary = code & 0xff;
    long long cocoa = (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? NSFileReadCorruptFileError : NSSQLiteError;
    auto info = NSDictionary::make();
    info->setObject(NSStr(message), NSLocalizedDescriptionKey);
    info->setObject(StoreValues::integer(code), NSSQLiteErrorDomain);
    info->setObject(NSStr(devicePath_), NSPersistentStoreFilePathKey);
    info->setObject(NSStr(sqlite3_errstr(code)), "reason");
    return std::make_shared<NSError>(NSCocoaErrorDomain, cocoa, info);
}

std::unique_ptr<SQLiteStore::Connection> SQLiteStore::openConnection(std::shared_ptr<NSError>* error) {
    auto connection = std::make_unique<Connection>();
    int rc = sqlite3_open_v2(hostPath_.c_str(), &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // SQLite normally supplies a handle even when opening fails, and its message says more
        // than the bare code. Returning then destroys the Connection, which closes that handle.
        std::string message = connection->db ? sqlite3_errmsg(connection->db) : sqlite3_errstr(rc);
        if (error) *error = errorFor(rc, "The store at " + devicePath_ + " could not be opened: " + message);
        return nullptr;
    }
    // With extended codes on, rc names the precise cause, which errorFor passes on.
    sqlite3_extended_result_codes(connection->db, 1);
    sqlite3_busy_timeout(connection->db, busyTimeoutMs.load());
    // Collations belong to a connection and not to the file, so the writer and the readers alike
    // need them before an ORDER BY can name one.
    sqlite3_create_collation_v2(connection->db, "NSCOMPARE", SQLITE_UTF8, nullptr, collateCompare, nullptr);
    sqlite3_create_collation_v2(connection->db, "NSCASEINSENSITIVE", SQLITE_UTF8, nullptr, collateCaseInsensitive, nullptr);
    sqlite3_create_collation_v2(connection->db, "NSLOCALIZED", SQLITE_UTF8, nullptr, collateLocalized, nullptr);
    return connection;
}

std::shared_ptr<SQLiteStore> SQLiteStore::open(const std::shared_ptr<NSManagedObjectModel>& model, const std::string& devicePath,
                                               bool migrate, std::shared_ptr<NSError>* error) {
    std::shared_ptr<SQLiteStore> store(new SQLiteStore());
    store->model_ = model;
    store->devicePath_ = devicePath;
    // The host path is used to open the file; messages and user info carry the device path.
    store->hostPath_ = Device::shared().hostPath(devicePath);
    if (!store->setUp(migrate, error)) return nullptr;
    return store;
}

// Lays out the tables in memory, opens the writer and then, under one write lock, checks or
// creates the metadata, numbers the entities and brings the tables in line with the model. A
// failure on the way rolls back, so no half-made migration stays in the file, and leaves the store
// without a writer.
bool SQLiteStore::setUp(bool migrate, std::shared_ptr<NSError>* error) {
    // The tables the model needs.
    for (NSEntityDescription* root : model_->rootEntities()) {
        auto table = std::make_unique<Table>();
        table->root = root;
        table->name = root->tableName();
        for (NSEntityDescription* e : root->selfAndSubentities()) {
            for (const auto& p : e->properties()) {
                // A column that an earlier entity of the family has laid out is not added again;
                // the property kept for it is the one met first.
                if (table->columnIndex.count(p.column)) continue;
                Table::Column c;
                c.name = p.column;
                c.type = columnType(p);
                c.property = &p;
                table->columnIndex[c.name] = static_cast<int>(table->columns.size());
                table->columns.push_back(c);
                // The key alone does not tell which of several entities the destination is, so
                // column X gets a companion X_ENT that holds the entity number.
                if (p.isToOne() && !soleDestination(p.relationship)) {
                    Table::Column ec;
                    ec.name = p.column + "_ENT";
                    ec.type = "INTEGER";
                    ec.property = &p;
                    ec.entityColumn = true;
                    table->columnIndex[ec.name] = static_cast<int>(table->columns.size());
                    table->columns.push_back(ec);
                }
            }
        }
        // Every property gets a slot here, in the order of properties(). decodeRow and planFor
        // walk both lists with the same index, so skipping or reordering an entry would move
        // values into the wrong columns.
        for (NSEntityDescription* e : root->selfAndSubentities()) {
            std::vector<Table::SlotColumn> slots;
            for (const auto& p : e->properties()) {
                Table::SlotColumn s;
                s.column = table->columnIndex[p.column];
                if (p.isToOne()) {
                    s.destination = soleDestination(p.relationship);
                    if (!s.destination) s.entityColumn = table->columnIndex[p.column + "_ENT"];
                }
                slots.push_back(s);
            }
            table->layout[e] = std::move(slots);
        }
        // The rest of the code finds a table as tables_[entity->tableIndex()], so the order of
        // rootEntities() has to agree with those indexes.
        tables_.push_back(std::move(table));
    }

    writer_ = openConnection(error);
    if (!writer_) return false;
    Connection& w = *writer_;
    // The message is fetched first, because the ROLLBACK is a call on the same handle and would
    // replace it. Outside a transaction the ROLLBACK merely returns an error, which is ignored.
    // writer_ is reset last, since w refers to it.
    auto fail = [&](int rc, const std::string& what) {
        std::string message = sqlite3_errmsg(w.db);
        w.exec("ROLLBACK");
        if (error) *error = errorFor(rc, "The store at " + devicePath_ + " could not be opened (" + what + "): " + message);
        writer_.reset();
        return false;
    };
    // For refusals decided here from the content of the file, where SQLite itself reports no
    // error. The caller picks the Cocoa code.
    auto failModel = [&](long long code, const std::string& message) {
        w.exec("ROLLBACK");
        if (error) {
            auto info = NSDictionary::make();
            info->setObject(NSStr(message), NSLocalizedDescriptionKey);
            info->setObject(NSStr(devicePath_), NSPersistentStoreFilePathKey);
            *error = std::make_shared<NSError>(NSCocoaErrorDomain, code, info);
        }
        writer_.reset();
        return false;
    };

    // The journal mode reads the file's header first: a file that is no database fails here.
    {
        int rc = 0;
        sqlite3_stmt* s = w.prepare("PRAGMA journal_mode=WAL", &rc);
        if (!s) return fail(rc, "reading the header");
        rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) return fail(rc, "setting the journal");
        sqlite3_reset(s);
    }
    // Under WAL this level syncs at checkpoints and not at each commit: a power cut may cost the
    // latest saves but leaves the database consistent.
    if (int rc = w.exec("PRAGMA synchronous=NORMAL"); rc != SQLITE_OK) return fail(rc, "setting the journal");
    // IMMEDIATE takes the write lock now. A second process that opens the same new file waits
    // here, and then finds the tables already made instead of creating them as well.
    if (int rc = w.exec("BEGIN IMMEDIATE"); rc != SQLITE_OK) return fail(rc, "locking the store");

    std::set<std::string> existing;
    {
        int rc = 0;
        sqlite3_stmt* s = w.prepare("SELECT name FROM sqlite_master WHERE type = 'table'", &rc);
        if (!s) return fail(rc, "reading the schema");
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) existing.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        // The loop also ends on an error, and SQLITE_DONE is the sign that the list of tables is
        // complete. A list cut short could make a filled store look new.
        if (rc != SQLITE_DONE) return fail(rc, "reading the schema");
    }
    // A key that is not there is no error: the value is cleared and SQLITE_OK returned, so the
    // comparisons that follow decide what its absence means.
    auto metadata = [&](const std::string& key, std::string* value) -> int {
        int rc = 0;
        sqlite3_stmt* s = w.prepare("SELECT Z_VALUE FROM Z_METADATA WHERE Z_KEY = ?", &rc);
        if (!s) return rc;
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            *value = t ? reinterpret_cast<const char*>(t) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            value->clear();
            rc = SQLITE_OK;
        }
        sqlite3_reset(s);
        return rc;
    };
    // A finished INSERT answers SQLITE_DONE; it is turned into SQLITE_OK so that callers test for
    // one success code.
    auto setMetadata = [&](const std::string& key, const std::string& value) -> int {
        int rc = 0;
        sqlite3_stmt* s = w.prepare("INSERT OR REPLACE INTO Z_METADATA (Z_KEY, Z_VALUE) VALUES (?, ?)", &rc);
        if (!s) return rc;
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };

    // Opening creates the file when there is none, so a new store and an empty file look the same
    // here and both are filled from the model.
    bool fresh = existing.empty();
    if (!fresh) {
        if (!existing.count("Z_METADATA") || !existing.count("Z_PRIMARYKEY"))
            return failModel(NSPersistentStoreIncompatibleVersionHashError,
                             "The store at " + devicePath_ + " holds no model this build can read.");
        std::string name, hash;
        if (int rc = metadata("model", &name); rc != SQLITE_OK) return fail(rc, "reading the metadata");
        if (int rc = metadata("versionHash", &hash); rc != SQLITE_OK) return fail(rc, "reading the metadata");
        // migrate does not help against another model name. It only allows a different version
        // hash under the same name.
        if (name != model_->name())
            return failModel(NSPersistentStoreIncompatibleVersionHashError,
                             "The store at " + devicePath_ + " holds the model \"" + name + "\", not \"" + model_->name() + "\".");
        if (hash != model_->versionHash() && !migrate)
            return failModel(NSPersistentStoreIncompatibleVersionHashError,
                             "The store at " + devicePath_ + " was made by another version of the model.");
    } else {
        // A key has one row, which lets setMetadata replace it. In the table made next, Z_NAME is
        // unique, so an entity name can have one number only.
        if (int rc = w.exec("CREATE TABLE Z_METADATA (Z_KEY TEXT PRIMARY KEY, Z_VALUE TEXT)"); rc != SQLITE_OK)
            return fail(rc, "creating the store");
        if (int rc = w.exec("CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME TEXT UNIQUE, Z_ROOT TEXT)"); rc != SQLITE_OK)
            return fail(rc, "creating the store");
    }

    // Entity numbers: kept ones by name, new ones after the highest.
    {
        int rc = 0;
        // Rows refer to these numbers in Z_ENT, so a number once given has to stay with its name.
        // With 1 and 2 in the file, a new entity gets 3, wherever it stands in the model. Entities
        // that have left the model still count towards the highest, so their numbers are not given
        // out again.
        std::map<std::string, std::pair<long long, std::string>> stored;
        long long highest = 0;
        sqlite3_stmt* s = w.prepare("SELECT Z_ENT, Z_NAME, Z_ROOT FROM Z_PRIMARYKEY", &rc);
        if (!s) return fail(rc, "reading the entities");
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            long long code = sqlite3_column_int64(s, 0);
            stored[reinterpret_cast<const char*>(sqlite3_column_text(s, 1))] = {
                code, sqlite3_column_text(s, 2) ? reinterpret_cast<const char*>(sqlite3_column_text(s, 2)) : ""};
            highest = std::max(highest, code);
        }
        if (rc != SQLITE_DONE) return fail(rc, "reading the entities");
        for (const auto& e : model_->entities()) {
            auto it = stored.find(e->name());
            long long code;
            if (it != stored.end()) {
                // An entity's rows live in the table of its root. If the model now puts it under
                // another root, the rows would have to move between tables, which this migration
                // does not do.
                if (it->second.second != e->rootEntity()->name())
                    return failModel(NSMigrationError, "The store at " + devicePath_ + " keeps " + e->name() +
                                                           " in another table; it cannot be migrated.");
                code = it->second.first;
            } else {
                code = ++highest;
                sqlite3_stmt* insert = w.prepare("INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_ROOT) VALUES (?, ?, ?)", &rc);
                if (!insert) return fail(rc, "writing the entities");
                sqlite3_bind_int64(insert, 1, code);
                sqlite3_bind_text(insert, 2, e->name().c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 3, e->rootEntity()->name().c_str(), -1, SQLITE_TRANSIENT);
                rc = sqlite3_step(insert);
                sqlite3_reset(insert);
                if (rc != SQLITE_DONE) return fail(rc, "writing the entities");
            }
            // One map serves writing Z_ENT, the other reading it. Numbers of entities that are in
            // the file but not in the model enter neither.
            codes_[e.get()] = static_cast<int>(code);
            entitiesByCode_[code] = e.get();
        }
    }

    std::string storedHash;
    if (!fresh)
        if (int rc = metadata("versionHash", &storedHash); rc != SQLITE_OK) return fail(rc, "reading the metadata");
    // With an equal hash all work on the schema is skipped. A change to the rules below, such as a
    // new kind of index, therefore reaches an existing store only when the model's hash changes
    // too.
    if (fresh || storedHash != model_->versionHash()) {
        // Tables and columns: made when missing; a column of another type cannot be migrated.
        for (auto& table : tables_) {
            std::vector<std::string> countColumnsAdded;
            if (!existing.count(table->name)) {
                std::string sql = "CREATE TABLE " + quoted(table->name) + " (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER";
                for (auto& c : table->columns) sql += ", " + quoted(c.name) + " " + c.type;
                sql += ")";
                if (int rc = w.exec(sql); rc != SQLITE_OK) return fail(rc, "creating a table");
            } else {
                std::map<std::string, std::string> have;
                int rc = 0;
                sqlite3_stmt* s = w.prepare("PRAGMA table_info(" + quoted(table->name) + ")", &rc);
                if (!s) return fail(rc, "reading a table");
                while ((rc = sqlite3_step(s)) == SQLITE_ROW)
                    have[reinterpret_cast<const char*>(sqlite3_column_text(s, 1))] =
                        sqlite3_column_text(s, 2) ? reinterpret_cast<const char*>(sqlite3_column_text(s, 2)) : "";
                if (rc != SQLITE_DONE) return fail(rc, "reading a table");
                // Only the model's columns are looked up. Columns the model no longer has stay in
                // the file and are not read.
                for (auto& c : table->columns) {
                    auto it = have.find(c.name);
                    if (it == have.end()) {
                        std::string sql = "ALTER TABLE " + quoted(table->name) + " ADD COLUMN " + quoted(c.name) + " " + c.type;
                        if (int arc = w.exec(sql); arc != SQLITE_OK) return fail(arc, "migrating a table");
                        // ADD COLUMN leaves NULL in the rows that exist, so a new count has to be
                        // worked out from the data further down.
                        if (c.property->isToMany()) countColumnsAdded.push_back(c.name);
                    } else if (it->second != c.type) {
                        return failModel(NSMigrationError, "The store at " + devicePath_ + " keeps " + c.name + " as " + it->second +
                                                               ", not " + c.type + "; it cannot be migrated.");
                    }
                }
            }
            for (auto& c : table->columns) {
                // Only attributes the model marks as indexed pass. Relationship columns have no
                // attribute and are dealt with in the next loop.
                if (c.entityColumn || !c.property->attribute || !c.property->attribute->isIndexed()) continue;
                std::string sql = "CREATE INDEX IF NOT EXISTS " + quoted(table->name + "_" + c.name + "_INDEX") + " ON " +
                                  quoted(table->name) + " (" + quoted(c.name) + ")";
                if (int rc = w.exec(sql); rc != SQLITE_OK) return fail(rc, "creating an index");
            }
            for (auto& c : table->columns) {
                if (c.entityColumn || !c.property->isToOne()) continue;
                NSRelationshipDescription* inverse = c.property->relationship->inverseRelationship();
                // When the other side is to-many, this column is what its members are listed and
                // counted by, so it is worth an index. Rows with NULL are left out to keep it
                // small; a search by = or IN cannot match them, so SQLite can still use the
                // partial index for those searches.
                if (!inverse || !inverse->isToMany()) continue;
                std::string sql = "CREATE INDEX IF NOT EXISTS " + quoted(table->name + "_" + c.name + "_INDEX") + " ON " +
                                  quoted(table->name) + " (" + quoted(c.name) + ") WHERE " + quoted(c.name) + " IS NOT NULL";
                if (int rc = w.exec(sql); rc != SQLITE_OK) return fail(rc, "creating an index");
            }
            // A count column added to records that exist already starts from their real count.
            for (const auto& name : countColumnsAdded) {
                const auto* p = table->columns[static_cast<size_t>(table->columnIndex[name])].property;
                NSRelationshipDescription* inverse = p->relationship->inverseRelationship();
                NSEntityDescription* source = inverse->entity();
                const auto* ip = source->propertyNamed(inverse->name());
                // Counts the rows whose to-one column holds this row's key: if three records point
                // at key 12, row 12 gets 3, and a row nobody points at gets 0.
                std::string sql = "UPDATE " + quoted(table->name) + " SET " + quoted(name) + " = (SELECT COUNT(*) FROM " +
                                  quoted(source->tableName()) + " s WHERE s." + quoted(ip->column) + " = " + quoted(table->name) +
                                  ".Z_PK)";
                if (int rc = w.exec(sql); rc != SQLITE_OK) return fail(rc, "migrating a table");
            }
        }
        // Written in the same transaction as the tables, so a file cannot end up with the new hash
        // and the old columns, which would make the next opening skip the migration.
        if (int rc = setMetadata("model", model_->name()); rc != SQLITE_OK) return fail(rc, "writing the metadata");
        if (int rc = setMetadata("versionHash", model_->versionHash()); rc != SQLITE_OK) return fail(rc, "writing the metadata");
    }
    if (int rc = w.exec("COMMIT"); rc != SQLITE_OK) return fail(rc, "writing the store");
    // The first reader, opened with the store.
    std::shared_ptr<NSError> ignored;
    // A failure here does not fail the opening: a null connection is dropped by giveBackReader,
    // and the next fetch finds the pool empty and tries again with its own error.
    giveBackReader(openReader(&ignored));
    return true;
}

// 0 stands for an entity the store does not know. Numbers are given out from 1, so it is not
// mistaken for a real one.
int SQLiteStore::codeOf(const NSEntityDescription* entity) const {
    auto it = codes_.find(entity);
    return it == codes_.end() ? 0 : it->second;
}

NSEntityDescription* SQLiteStore::entityOfCode(long long code) const {
    auto it = entitiesByCode_.find(code);
    return it == entitiesByCode_.end() ? nullptr : it->second;
}

std::unique_ptr<SQLiteStore::Connection> SQLiteStore::takeReader(std::shared_ptr<NSError>* error) {
    {
        // The lock covers the pool alone. When no reader is idle, the new one is opened after the
        // lock is released, so a slow opening does not hold up other threads.
        std::lock_guard<std::mutex> lock(readersMutex_);
        if (!readers_.empty()) {
            auto c = std::move(readers_.back());
            readers_.pop_back();
            // The timeout may have changed while the connection lay in the pool.
            sqlite3_busy_timeout(c->db, busyTimeoutMs.load());
            return c;
        }
    }
    return openReader(error);
}

std::unique_ptr<SQLiteStore::Connection> SQLiteStore::openReader(std::shared_ptr<NSError>* error) {
    // The negative number below counts in KiB, so -64 is a budget of 64 KiB and not 64 pages.
    auto connection = openConnection(error);
    // Readers keep a small cache (and the sorter of an ordered fetch the same budget, beyond
    // which it works through a temporary file): a long list costs little memory.
    if (connection) connection->exec("PRAGMA cache_size=-64");
    return connection;
}

void SQLiteStore::giveBackReader(std::unique_ptr<Connection> connection) {
    if (!connection) return;
    std::lock_guard<std::mutex> lock(readersMutex_);
    // Four limits the idle readers, not those in use. A connection that finds the pool full is
    // closed when the parameter is destroyed.
    if (readers_.size() < 4) readers_.push_back(std::move(connection));
}

// ---- reading ----

namespace {
// Texts and blobs are bound as SQLITE_STATIC, which means SQLite keeps the pointer and copies
// nothing. The object behind value must stay alive and unchanged until the statement is reset and
// its binding replaced or cleared.
void bindValue(sqlite3_stmt* s, int index, const id& value) {
    if (!value) {
        sqlite3_bind_null(s, index);
    } else if (auto text = dynamic_cast<const NSString*>(value.get())) {
        sqlite3_bind_text(s, index, text->string().data(), static_cast<int>(text->string().size()), SQLITE_STATIC);
    } else if (auto number = dynamic_cast<const NSNumber*>(value.get())) {
        // Real numbers and integers are bound by their kind, so a large integer does not lose
        // digits by passing through a double.
        if (number->kind() == NSNumber::Kind::Real)
            sqlite3_bind_double(s, index, number->doubleValue());
        else
            sqlite3_bind_int64(s, index, number->longLongValue());
    } else if (auto date = dynamic_cast<const NSDate*>(value.get())) {
        sqlite3_bind_double(s, index, date->timeIntervalSinceReferenceDate());
    } else if (auto data = dynamic_cast<const NSData*>(value.get())) {
        sqlite3_bind_blob(s, index, data->bytes().data(), static_cast<int>(data->length()), SQLITE_STATIC);
    } else if (auto oid = dynamic_cast<const NSManagedObjectID*>(value.get())) {
        // A record id is stored and compared by its key alone; which table the key belongs to
        // follows from the column.
        sqlite3_bind_int64(s, index, oid->primaryKey());
    } else {
        // An object of another class is bound as NULL, and a comparison with NULL is not true in
        // SQL, so it matches no row.
        sqlite3_bind_null(s, index);
    }
}
}  // namespace

// Runs one statement to its end and calls onRow while the statement stands on each row, so the
// callback must read what it needs before it returns. The callback must not run the same SQL on
// the same connection: prepare would hand back this very statement and reset it.
bool SQLiteStore::run(Connection& connection, const std::string& sql, const std::vector<id>& params,
                      const std::function<void(sqlite3_stmt*)>& onRow, std::shared_ptr<NSError>* error) const {
    int rc = 0;
    sqlite3_stmt* s = connection.prepare(sql, &rc);
    if (!s) {
        if (error) *error = errorFor(rc, "The store could not be read: " + std::string(sqlite3_errmsg(connection.db)));
        return false;
    }
    // SQLite numbers parameters from 1, so params[0] goes to the first question mark.
    for (size_t i = 0; i < params.size(); ++i) bindValue(s, static_cast<int>(i + 1), params[i]);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        if (onRow) onRow(s);
    bool ok = rc == SQLITE_DONE;
    if (!ok && error) *error = errorFor(rc, "The store could not be read: " + std::string(sqlite3_errmsg(connection.db)));
    // A statement left open would hold its read transaction and keep the WAL file from being
    // cleared. Clearing the bindings drops the pointers into params, whose objects may go as soon
    // as the caller returns.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return ok;
}

// decodeRow reads by position and counts on this order: key, entity number, then the columns as
// the table lists them.
std::string SQLiteStore::selectList(const Table& table, const char* alias) const {
    std::string list = std::string(alias) + ".Z_PK, " + alias + ".Z_ENT";
    for (auto& c : table.columns) list += ", " + std::string(alias) + "." + quoted(c.name);
    return list;
}

// Limits rows to an entity, with or without its sub-entities: numbers 2 and 3 give "t0.Z_ENT IN
// (2, 3)". For a root with its sub-entities the text is empty, and callers have to leave out their
// WHERE or AND then.
std::string SQLiteStore::familyCondition(NSEntityDescription* entity, bool subentities, const char* alias) const {
    std::vector<NSEntityDescription*> family;
    if (subentities)
        family = entity->selfAndSubentities();
    else
        family = {entity};
    // The whole table: no condition.
    if (subentities && entity == entity->rootEntity()) return "";
    std::string list;
    for (NSEntityDescription* e : family) {
        if (!list.empty()) list += ", ";
        list += std::to_string(codeOf(e));
    }
    return std::string(alias) + ".Z_ENT IN (" + list + ")";
}

void SQLiteStore::decodeRow(sqlite3_stmt* s, const Table& table, Row& row) const {
    row.pk = sqlite3_column_int64(s, 0);
    row.entity = entityOfCode(sqlite3_column_int64(s, 1));
    // A row whose number the model does not know, or that belongs to another table, is read as the
    // root entity. The layout lookup below then finds slots that fit this table.
    if (!row.entity || row.entity->rootEntity() != table.root) row.entity = table.root;
    const auto& props = row.entity->properties();
    const auto& slots = table.layout.at(row.entity);
    // A new array of shared pointers starts out as nil, which is why NULL columns can simply be
    // skipped in the loop.
    row.values.reset(new id[props.size()]);
    for (size_t i = 0; i < props.size(); ++i) {
        const auto& p = props[i];
        // Two more than the column's index, for Z_PK and Z_ENT: column 0 is result 2, column 5 is
        // result 7.
        int col = slots[i].column + 2;
        int type = sqlite3_column_type(s, col);
        if (type == SQLITE_NULL) continue;
        if (p.isToMany()) {
            // The slot of a to-many holds the number of members, not the members; selectMembers
            // reads those.
            row.values[i] = StoreValues::integer(sqlite3_column_int64(s, col));
        } else if (p.isToOne()) {
            NSEntityDescription* destination = slots[i].destination;
            // The single possible entity comes first, then the number stored in the row, and last
            // the entity the relationship declares, so a reference has an entity even if the
            // stored number is unknown.
            if (!destination) destination = entityOfCode(sqlite3_column_int64(s, slots[i].entityColumn + 2));
            if (!destination) destination = p.relationship->destinationEntity();
            row.values[i] = std::make_shared<ManagedObjectReference>(destination, sqlite3_column_int64(s, col));
        } else {
            switch (p.attribute->attributeType()) {
            case NSAttributeType::Boolean: row.values[i] = StoreValues::boolean(sqlite3_column_int64(s, col) != 0); break;
            case NSAttributeType::Integer16:
            case NSAttributeType::Integer32:
            case NSAttributeType::Integer64: row.values[i] = StoreValues::integer(sqlite3_column_int64(s, col)); break;
            case NSAttributeType::Double:
            case NSAttributeType::Float: row.values[i] = NSNumber::make(sqlite3_column_double(s, col)); break;
            case NSAttributeType::String: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
                // The length comes from SQLite and not from a closing zero, so a text with a zero
                // character inside is read whole. The text is fetched before its length, since
                // fetching it may convert the value.
                row.values[i] = NSStr(std::string(t, static_cast<size_t>(sqlite3_column_bytes(s, col))));
                break;
            }
            case NSAttributeType::Date: row.values[i] = std::make_shared<NSDate>(sqlite3_column_double(s, col)); break;
            case NSAttributeType::Binary:
                row.values[i] = NSData::make(sqlite3_column_blob(s, col), static_cast<size_t>(sqlite3_column_bytes(s, col)));
                break;
            }
        }
    }
}

// Each comparison becomes a term in parentheses, joined by AND, and its value goes to params.
// Values have to be pushed in the order in which the question marks appear, since they are bound
// by position. Without a predicate the result is empty and params is left alone.
std::string SQLiteStore::whereClause(NSEntityDescription* entity, const std::shared_ptr<NSPredicate>& predicate,
                                     std::vector<id>& params, const char* alias) const {
    if (!predicate) return "";
    std::string sql;
    auto opText = [](NSPredicate::Op op) {
        switch (op) {
        case NSPredicate::Op::Equal: return "=";
        case NSPredicate::Op::NotEqual: return "<>";
        case NSPredicate::Op::Less: return "<";
        case NSPredicate::Op::LessOrEqual: return "<=";
        case NSPredicate::Op::Greater: return ">";
        case NSPredicate::Op::GreaterOrEqual: return ">=";
        }
        return "=";
    };
    // The code after a call relies on the exception leaving the function: it goes on to use p and
    // oid without another test.
    auto unsupported = [&](const std::string& why) {
        NSException::raise(NSInvalidArgumentException,
                           "unsupported predicate " + predicate->predicateFormat() + " on entity " + entity->name() + ": " + why);
    };
    for (const auto& c : predicate->comparisons()) {
        std::string term;
        std::string keyPath;
        for (size_t i = 0; i < c.keyPath.size(); ++i) keyPath += (i ? "." : "") + c.keyPath[i];
        bool equality = c.op == NSPredicate::Op::Equal || c.op == NSPredicate::Op::NotEqual;
        // "= NULL" is not true for any row in SQL, so nil needs its own form. An ordering such as
        // < against nil raises.
        auto nullTest = [&](const std::string& column) {
            if (!equality) unsupported("nil compares only with == or !=");
            return column + (c.op == NSPredicate::Op::Equal ? " IS NULL" : " IS NOT NULL");
        };
        // Accepts a record or its id and answers whether it is a saved record of this store. When
        // it is not, no row here can equal it, so the callers write a constant in place of a
        // comparison: 0 for == and 1 for !=.
        auto recordKey = [&](const id& value, long long* pk) -> bool {
            std::shared_ptr<NSManagedObjectID> oid = cast<NSManagedObjectID>(value);
            if (auto object = cast<NSManagedObject>(value)) oid = object->objectID();
            if (!oid) unsupported("a record or a record id is needed");
            *pk = oid->primaryKey();
            return oid->storeKey() == key() && !oid->isTemporaryID() && oid->entity();
        };
        if (c.keyPath.size() == 1 && c.keyPath[0] == "self") {
            if (!equality) unsupported("self compares only with == or !=");
            long long pk = 0;
            if (!c.value) {
                term = c.op == NSPredicate::Op::Equal ? "0" : "1";
            } else if (!recordKey(c.value, &pk)) {
                term = c.op == NSPredicate::Op::Equal ? "0" : "1";
            } else {
                params.push_back(StoreValues::integer(pk));
                term = std::string(alias) + ".Z_PK " + opText(c.op) + " ?";
            }
        } else {
            const NSEntityDescription::Property* p = entity->propertyNamed(c.keyPath[0]);
            // Rows of entities that lack such a property hold NULL in its column, so a comparison
            // with a value leaves them out.
            if (!p) {
                // A property of a sub-entity of the fetched entity is a column of the same table.
                for (NSEntityDescription* sub : entity->selfAndSubentities())
                    if ((p = sub->propertyNamed(c.keyPath[0]))) break;
            }
            if (!p) unsupported("keypath " + keyPath + " not found in entity " + entity->name());
            std::string column = std::string(alias) + "." + quoted(p->column);
            if (c.keyPath.size() == 2 && c.keyPath[1] == "@count") {
                if (!p->isToMany()) unsupported("@count needs a to-many relationship");
                params.push_back(c.value);
                // The column can be NULL in rows of an entity without this relationship, since an
                // insert sets just the counts of its own entity. Reading NULL as 0 lets "@count ==
                // 0" find those rows.
                term = "COALESCE(" + column + ", 0) " + opText(c.op) + " ?";
            } else if (c.keyPath.size() != 1) {
                unsupported("key paths across relationships are not supported");
            } else if (p->isToMany()) {
                unsupported("a to-many relationship compares only by @count");
            } else if (p->isToOne()) {
                long long pk = 0;
                if (!c.value) {
                    term = nullTest(column);
                } else {
                    if (!equality) unsupported("a relationship compares only with == or !=");
                    if (!recordKey(c.value, &pk)) {
                        term = c.op == NSPredicate::Op::Equal ? "0" : "1";
                    } else {
                        params.push_back(StoreValues::integer(pk));
                        term = column + " " + opText(c.op) + " ?";
                    }
                }
            } else if (!c.value) {
                term = nullTest(column);
            } else {
                // Where the column is NULL the SQL comparison is not true, so a row without a
                // value matches neither == nor != against a given value.
                params.push_back(c.value);
                term = column + " " + opText(c.op) + " ?";
            }
        }
        if (!sql.empty()) sql += " AND ";
        sql += "(" + term + ")";
    }
    return sql;
}

std::string SQLiteStore::selectSQL(NSEntityDescription* entity, bool subentities, const std::shared_ptr<NSPredicate>& predicate,
                                   const std::vector<std::shared_ptr<NSSortDescriptor>>& sort, size_t limit,
                                   std::vector<id>& params) const {
    const Table& table = *tables_[entity->tableIndex()];
    std::string joins, order;
    // Keyed by the to-one's column, so two sort keys through the same relationship share one join:
    // "id3tag.album" and then another key of id3tag both use j1.
    std::map<std::string, std::string> joinAliases;
    // Looks in the entity first and then in its sub-entities, whose columns are in the same table.
    // The same lookup serves the destination of a to-one step.
    auto findProperty = [](NSEntityDescription* e, const std::string& name) -> const NSEntityDescription::Property* {
        if (auto p = e->propertyNamed(name)) return p;
        for (NSEntityDescription* sub : e->selfAndSubentities())
            if (auto p = sub->propertyNamed(name)) return p;
        return nullptr;
    };
    for (const auto& d : sort) {
        const auto& path = d->keyPathComponents();
        std::string column;
        const NSEntityDescription::Property* p = findProperty(entity, path[0]);
        if (!p) NSException::raise(NSInvalidArgumentException, "keypath " + d->key() + " not found in entity " + entity->name());
        if (path.size() == 1) {
            if (p->relationship) NSException::raise(NSInvalidArgumentException, "cannot sort by the relationship " + d->key());
            column = "t0." + quoted(p->column);
        } else if (path.size() == 2 && p->isToOne()) {
            NSEntityDescription* destination = p->relationship->destinationEntity();
            const NSEntityDescription::Property* q = findProperty(destination, path[1]);
            if (!q || q->relationship)
                NSException::raise(NSInvalidArgumentException, "keypath " + d->key() + " not found in entity " + entity->name());
            auto it = joinAliases.find(p->column);
            if (it == joinAliases.end()) {
                std::string alias = "j" + std::to_string(joinAliases.size() + 1);
                it = joinAliases.emplace(p->column, alias).first;
                // LEFT JOIN keeps records whose to-one is empty; an inner join would drop them
                // from the fetch because of its sort order. Their sort value is NULL, which SQLite
                // puts first when ascending, just as NSSortDescriptor puts nil before other
                // values.
                joins += " LEFT JOIN " + quoted(destination->tableName()) + " " + alias + " ON t0." + quoted(p->column) + " = " +
                         alias + ".Z_PK";
            }
            column = it->second + "." + quoted(q->column);
        } else {
            NSException::raise(NSInvalidArgumentException, "cannot sort by " + d->key() + ": only one to-one step is supported");
        }
        if (!order.empty()) order += ", ";
        // The collation affects texts only; SQLite compares numbers by value whatever collation is
        // named.
        order += column + " COLLATE " + collationName(d->comparison()) + (d->ascending() ? " ASC" : " DESC");
    }
    // Joins and ORDER BY contain no question marks, so the values this call pushes are the
    // complete list in the right order.
    std::string where = fetchCondition(entity, subentities, predicate, params);
    std::string sql = "SELECT " + selectList(table, "t0") + " FROM " + quoted(table.name) + " t0" + joins;
    if (!where.empty()) sql += " WHERE " + where;
    // The key as last criterion makes the order complete: rows with equal sort values come out in
    // the same order in each fetch, which matters when a limit cuts between them.
    sql += " ORDER BY " + (order.empty() ? std::string() : order + ", ") + "t0.Z_PK";
    // A limit of 0 means no limit.
    if (limit) sql += " LIMIT " + std::to_string(limit);
    return sql;
}

// Shared by select and count, so both pick the same rows for the same request. The alias is fixed:
// the caller's FROM has to call the table t0.
std::string SQLiteStore::fetchCondition(NSEntityDescription* entity, bool subentities, const std::shared_ptr<NSPredicate>& predicate,
                                        std::vector<id>& params) const {
    std::string where = familyCondition(entity, subentities, "t0");
    std::string predicateSQL = whereClause(entity, predicate, params, "t0");
    if (!predicateSQL.empty()) where = where.empty() ? predicateSQL : where + " AND " + predicateSQL;
    return where;
}

// The connection belongs to this call while work runs. If work throws, the connection is closed
// during unwinding and not put back, so no half-run statement gets into the pool.
bool SQLiteStore::withReader(std::shared_ptr<NSError>* error, const std::function<bool(Connection&)>& work) {
    auto connection = takeReader(error);
    if (!connection) return false;
    bool ok = work(*connection);
    giveBackReader(std::move(connection));
    return ok;
}

bool SQLiteStore::select(NSEntityDescription* entity, bool subentities, const std::shared_ptr<NSPredicate>& predicate,
                         const std::vector<std::shared_ptr<NSSortDescriptor>>& sort, size_t limit, const RowVisitor& visit,
                         std::shared_ptr<NSError>* error) {
    const Table& table = *tables_[entity->tableIndex()];
    // Has to outlive the run, because bound texts point into these objects.
    std::vector<id> params;
    // Built before a reader is taken, so a predicate that cannot be translated raises while no
    // connection is out.
    std::string sql = selectSQL(entity, subentities, predicate, sort, limit, params);
    return withReader(error, [&](Connection& connection) {
        return run(connection, sql, params, [&](sqlite3_stmt* s) {
            // The row exists for the length of this callback; a visitor has to copy or move out
            // what it wants to keep.
            Row row;
            decodeRow(s, table, row);
            visit(row);
        }, error);
    });
}

bool SQLiteStore::count(NSEntityDescription* entity, bool subentities, const std::shared_ptr<NSPredicate>& predicate,
                        long long* count, std::shared_ptr<NSError>* error) {
    const Table& table = *tables_[entity->tableIndex()];
    std::vector<id> params;
    std::string where = fetchCondition(entity, subentities, predicate, params);
    std::string sql = "SELECT COUNT(*) FROM " + quoted(table.name) + " t0";
    if (!where.empty()) sql += " WHERE " + where;
    // The result is zeroed once a reader is at hand. If none could be opened, the caller's
    // variable keeps its old value.
    return withReader(error, [&](Connection& connection) {
        *count = 0;
        return run(connection, sql, params, [&](sqlite3_stmt* s) { *count = sqlite3_column_int64(s, 0); }, error);
    });
}

namespace {
// Chunks of keys for "IN (...)" lists of a few fixed lengths (the last key repeated to fill),
// so that a handful of prepared statements serve every length.
template <class F> bool forChunks(const std::vector<long long>& keys, F&& body) {
    // The first size that holds what is left is chosen, and the longest if none does. 10 keys take
    // 32 places, 22 of them filled with the last key; 1200 keys give three lists of 500, the third
    // with 200 real keys. Repeats in an IN list do not repeat rows.
    static const size_t sizes[] = {1, 8, 32, 128, kChunk};
    size_t at = 0;
    while (at < keys.size()) {
        size_t left = keys.size() - at;
        size_t size = kChunk;
        for (size_t s : sizes)
            if (s >= left) {
                size = s;
                break;
            }
        std::vector<id> params;
        params.reserve(size);
        for (size_t i = 0; i < size; ++i) params.push_back(StoreValues::integer(keys[std::min(at + i, keys.size() - 1)]));
        std::string marks;
        for (size_t i = 0; i < size; ++i) marks += i ? ",?" : "?";
        if (!body(marks, params)) return false;
        // Moves on by the real keys and not by the filled places, so the loop ends exactly at the
        // last key.
        at += std::min(size, left);
    }
    return true;
}
}  // namespace

bool SQLiteStore::selectByKeys(NSEntityDescription* tableEntity, const std::vector<long long>& pks, const RowVisitor& visit,
                               std::shared_ptr<NSError>* error) {
    // No keys is a success without rows; no connection is taken.
    if (pks.empty()) return true;
    const Table& table = *tables_[tableEntity->tableIndex()];
    // Spans all chunks: a key listed twice may fall into two of them and bring its row back, and
    // the visitor still sees it once. Keys without a row are passed over in silence, and rows do
    // not come in the order of the keys.
    std::unordered_set<long long> seen;
    return withReader(error, [&](Connection& connection) {
        return forChunks(pks, [&](const std::string& marks, const std::vector<id>& params) {
            std::string sql = "SELECT " + selectList(table, "t0") + " FROM " + quoted(table.name) + " t0 WHERE t0.Z_PK IN (" + marks + ")";
            return run(connection, sql, params, [&](sqlite3_stmt* s) {
                if (!seen.insert(sqlite3_column_int64(s, 0)).second) return;
                Row row;
                decodeRow(s, table, row);
                visit(row);
            }, error);
        });
    });
}

bool SQLiteStore::selectMembers(const NSRelationshipDescription* toMany, const std::vector<long long>& ownerPks,
                                const RowVisitor& visit, std::shared_ptr<NSError>* error) {
    if (ownerPks.empty()) return true;
    // Membership is stored on the member's side, in its to-one column, so the relationship needs
    // an inverse here. One call serves many owners, and their members come mixed; the visitor
    // tells them apart by the to-one value in the row.
    NSRelationshipDescription* inverse = toMany->inverseRelationship();
    NSEntityDescription* destination = toMany->destinationEntity();
    const Table& table = *tables_[destination->tableIndex()];
    // The column is taken from the entity that declares the inverse, the topmost one that has it.
    const auto* p = declaringEntity(inverse->entity(), inverse->name())->propertyNamed(inverse->name());
    std::string family = familyCondition(destination, true, "t0");
    return withReader(error, [&](Connection& connection) {
        return forChunks(ownerPks, [&](const std::string& marks, const std::vector<id>& params) {
            std::string sql = "SELECT " + selectList(table, "t0") + " FROM " + quoted(table.name) + " t0 WHERE t0." + quoted(p->column) +
                              " IN (" + marks + ")" + (family.empty() ? "" : " AND " + family);
            return run(connection, sql, params, [&](sqlite3_stmt* s) {
                Row row;
                decodeRow(s, table, row);
                visit(row);
            }, error);
        });
    });
}

// ---- writing ----

bool SQLiteStore::deleteInStore(Connection& w, NSEntityDescription* entity, const std::string& keys, const std::vector<id>& params,
                                const NSRelationshipDescription* via, int depth, Affected& affected, std::shared_ptr<NSError>* error) {
    // The order below is fixed: list the keys, apply the delete rules, delete the rows. keys is a
    // SELECT of one column of record numbers. Nothing is rolled back here; on false the caller has
    // to do that.
    auto failed = [&](const std::string& what) {
        if (error)
            *error = NSError::make(NSCocoaErrorDomain, NSPersistentStoreSaveError,
                                   "The store could not be saved (" + what + "): " + sqlite3_errmsg(w.db));
        return false;
    };
    // A chain of cascades this long only comes from a cycle in the model.
    if (depth > 8) {
        if (error) *error = NSError::make(NSCocoaErrorDomain, NSPersistentStoreSaveError, "The delete rules cascade in a cycle.");
        return false;
    }
    // The numbers of the records to delete, kept aside while the rules are applied.
    std::string doomed = "temp." + quoted("Z_DOOMED_" + std::to_string(depth));
    // Each depth has a list of its own, because a nested delete fills its list while the outer one
    // is still in use. The temporary tables stay with the connection after use, so they are
    // emptied and not just created.
    if (w.exec("CREATE TEMP TABLE IF NOT EXISTS " + doomed + " (pk INTEGER PRIMARY KEY)") != SQLITE_OK ||
        w.exec("DELETE FROM " + doomed) != SQLITE_OK)
        return failed("listing records to delete");
    // Two doomed records can lead to the same target, so a repeated number is ignored instead of
    // failing on the primary key.
    if (!run(w, "INSERT OR IGNORE INTO " + doomed + " " + keys, params, {}, nullptr)) return failed("listing records to delete");
    std::string inDoomed = " IN (SELECT pk FROM " + doomed + ")";
    const std::string& table = entity->tableName();
    // "column = NULL", and its destination's entity number where the table keeps one.
    auto nulled = [&](NSEntityDescription* in, const std::string& column) {
        // Key and entity number are cleared together, so no row is left with an entity number but
        // no key.
        std::string set = quoted(column) + " = NULL";
        if (tables_[in->tableIndex()]->columnIndex.count(column + "_ENT")) set += ", " + quoted(column + "_ENT") + " = NULL";
        return set;
    };

    // A relationship found on several entities of the family is handled once.
    std::set<const NSRelationshipDescription*> seen;
    for (NSEntityDescription* e : entity->selfAndSubentities())
        for (const auto& p : e->properties()) {
            const NSRelationshipDescription* r = p.relationship;
            if (!r || !seen.insert(r).second) continue;
            NSRelationshipDescription* inverse = r->inverseRelationship();
            // The records this delete came from go too: nothing to keep in step there.
            if (via && inverse == via) continue;
            NSEntityDescription* destination = r->destinationEntity();
            const auto* ip = inverse ? destination->propertyNamed(inverse->name()) : nullptr;
            std::string family = familyCondition(e, true, "s");
            std::string own = " FROM " + quoted(table) + " s WHERE s.Z_PK" + inDoomed + (family.empty() ? "" : " AND " + family);
            if (p.isToOne()) {
                // The targets are read from the doomed rows themselves. That is why those rows
                // stay in the table until all rules have been applied.
                std::string targets = "SELECT s." + quoted(p.column) + own + " AND s." + quoted(p.column) + " IS NOT NULL";
                if (r->deleteRule() == NSDeleteRule::Cascade) {
                    if (!deleteInStore(w, destination, targets, {}, r, depth + 1, affected, error)) return false;
                } else if (r->deleteRule() == NSDeleteRule::Nullify && ip && inverse->isToMany()) {
                    // The target lives on with fewer members. It is only noted here, and save
                    // recounts it at the end, when the rows are gone.
                    bool ok = run(w, "SELECT DISTINCT s." + quoted(p.column) + own + " AND s." + quoted(p.column) + " IS NOT NULL", {},
                                  [&](sqlite3_stmt* st) { affected.insert({inverse, sqlite3_column_int64(st, 0)}); }, nullptr);
                    if (!ok) return failed("reading relationships");
                } else if (r->deleteRule() == NSDeleteRule::Nullify && ip) {
                    // One-to-one: the other side's column that points at a doomed record is
                    // emptied. No count is involved.
                    if (!run(w, "UPDATE " + quoted(destination->tableName()) + " SET " + nulled(destination, ip->column) + " WHERE " +
                                    quoted(ip->column) + inDoomed, {}, {}, nullptr))
                        return failed("nullifying relationships");
                }
            } else if (ip) {
                std::string dfamily = familyCondition(destination, true, "d");
                // Members are found from their side, by a to-one that points at a doomed record,
                // and limited to the destination's entities because other entities may share the
                // table.
                std::string members = "SELECT d.Z_PK FROM " + quoted(destination->tableName()) + " d WHERE d." + quoted(ip->column) +
                                      inDoomed + (dfamily.empty() ? "" : " AND " + dfamily);
                if (r->deleteRule() == NSDeleteRule::Cascade) {
                    if (!deleteInStore(w, destination, members, {}, r, depth + 1, affected, error)) return false;
                } else if (r->deleteRule() == NSDeleteRule::Nullify) {
                    // The members stay and lose their owner. The owner is being deleted, so there
                    // is no count to note.
                    if (!run(w, "UPDATE " + quoted(destination->tableName()) + " SET " + nulled(destination, ip->column) +
                                    " WHERE Z_PK IN (" + members + ")", {}, {}, nullptr))
                        return failed("nullifying relationships");
                }
            }
        }
    if (!run(w, "DELETE FROM " + quoted(table) + " WHERE Z_PK" + inDoomed, {}, {}, nullptr)) return failed("deleting");
    return true;
}

// Maps the keys of unsaved records to their index, by array when the keys lie close together. 1000
// keys from -1000 to -1 span 999, within 4 * 1000 + 1024, and use an array; the two keys -1 and
// -1000000 span 999999, above 1032, and use the hash map. Without keys both are empty and find
// returns -1.
void SQLiteStore::TemporaryKeys::build(const std::vector<long long>& keys) {
    dense_.clear();
    sparse_.clear();
    if (keys.empty()) return;
    long long low = keys[0], high = keys[0];
    for (long long k : keys) {
        low = std::min(low, k);
        high = std::max(high, k);
    }
    low_ = low;
    isDense_ = static_cast<unsigned long long>(high - low) <= 4 * keys.size() + 1024;
    if (isDense_) {
        dense_.assign(static_cast<size_t>(high - low + 1), -1);
        for (size_t i = 0; i < keys.size(); ++i) dense_[static_cast<size_t>(keys[i] - low)] = static_cast<long>(i);
    } else {
        sparse_.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) sparse_[keys[i]] = static_cast<long>(i);
    }
}

long SQLiteStore::TemporaryKeys::find(long long key) const {
    if (isDense_) {
        // The range is tested before the index is used. Gaps inside the array hold -1 as well, so
        // both cases look the same to the caller.
        if (key < low_ || key - low_ >= static_cast<long long>(dense_.size())) return -1;
        return dense_[static_cast<size_t>(key - low_)];
    }
    auto it = sparse_.find(key);
    return it == sparse_.end() ? -1 : it->second;
}

namespace {
// How one slot of a record is written.
struct BindStep {
    // Chosen once per plan, so that binding needs no class test per value. bind casts by this kind
    // without checking, so a slot has to hold the class its attribute type calls for.
    enum Kind : uint8_t { Integer, Real, Text, Date, Blob, ToOne } kind;
    size_t slot;
    bool entityColumn;
};
struct WritePlan {
    // Borrowed from the connection's statement cache; the plan must not finalize it.
    sqlite3_stmt* statement = nullptr;
    std::vector<BindStep> steps;
};
// Relationships are tested first because they have no attribute to ask. The default takes integers
// and Booleans, both bound as 64-bit integers.
BindStep::Kind kindOf(const NSEntityDescription::Property& p) {
    if (p.relationship) return BindStep::ToOne;
    switch (p.attribute->attributeType()) {
    case NSAttributeType::Double:
    case NSAttributeType::Float: return BindStep::Real;
    case NSAttributeType::String: return BindStep::Text;
    case NSAttributeType::Date: return BindStep::Date;
    case NSAttributeType::Binary: return BindStep::Blob;
    default: return BindStep::Integer;
    }
}
}  // namespace

// Numbers the new records, notes which owners lose or gain members, then deletes, inserts,
// updates, cascades and recounts, all in one transaction. The order matters: old owners have to be
// read before updates overwrite them, and counts are taken when all rows are in their final state.
bool SQLiteStore::save(const SaveRequest& request, SaveResult& result, std::shared_ptr<NSError>* error) {
    std::lock_guard<std::mutex> lock(writerMutex_);
    if (!writer_) {
        if (error) *error = errorFor(SQLITE_MISUSE, "The store is closed.");
        return false;
    }
    Connection& w = *writer_;
    result = SaveResult();
    int rc = SQLITE_OK;
    // The error keeps SQLite's code and text in its user info but carries the general save code.
    // result is emptied because the permanent keys in it belong to rows that were rolled back and
    // must not reach the records.
    auto fail = [&](int code, const std::string& what) {
        std::string message = sqlite3_errmsg(w.db);
        w.exec("ROLLBACK");
        if (error) {
            auto e = errorFor(code, "The store could not be saved (" + what + "): " + message);
            *error = std::make_shared<NSError>(NSCocoaErrorDomain, NSPersistentStoreSaveError, e->userInfo());
        }
        result = SaveResult();
        return false;
    };
    // For failures found by this code, where the handle has no message to offer.
    auto failWith = [&](const std::string& message) {
        w.exec("ROLLBACK");
        if (error) *error = NSError::make(NSCocoaErrorDomain, NSPersistentStoreSaveError, message);
        result = SaveResult();
        return false;
    };
    static const char* const kUnsavedDestination = "A record refers to a record of another context that has not been saved.";
    sqlite3_busy_timeout(w.db, busyTimeoutMs.load());
    // The write lock is taken before the highest keys are read, so no other process can insert
    // between reading them and using them.
    if ((rc = w.exec("BEGIN IMMEDIATE")) != SQLITE_OK) return fail(rc, "locking the store");

    // Numbers for the new records, after the highest of each table.
    std::vector<long long> next(tables_.size(), 0);
    std::vector<long long> temporary;
    temporary.reserve(request.inserts.size());
    result.permanentKeys.reserve(request.inserts.size());
    for (const auto& item : request.inserts) {
        size_t t = item.entity->tableIndex();
        // 0 means the table's highest key has not been read yet, as real keys start at 1. With a
        // highest key of 41 the first insert gets 42 and the next 43; in an empty table the first
        // gets 1. It is read before the deletes, so a key freed by this save is not reused in it.
        if (next[t] == 0) {
            long long highest = 0;
            if (!run(w, "SELECT COALESCE(MAX(Z_PK), 0) FROM " + quoted(tables_[t]->name), {},
                     [&](sqlite3_stmt* s) { highest = sqlite3_column_int64(s, 0); }, nullptr))
                return fail(sqlite3_errcode(w.db), "numbering records");
            next[t] = highest + 1;
        }
        temporary.push_back(item.pk);
        // permanentKeys[n] belongs to inserts[n]; the insert loop and keyOf rely on that.
        result.permanentKeys.push_back(next[t]++);
    }
    TemporaryKeys temporaries;
    temporaries.build(temporary);
    // A key above 0 is permanent and is used as it stands. Others belong to unsaved records and
    // are looked up among this request's inserts: if -3 is the first insert, it becomes
    // permanentKeys[0]. False means the record is not part of the request and so has no key to
    // store.
    auto keyOf = [&](const id& value, long long* pk) -> bool {
        auto ref = static_cast<const ManagedObjectReference*>(value.get());
        if (ref->pk > 0) {
            *pk = ref->pk;
            return true;
        }
        long at = temporaries.find(ref->pk);
        if (at < 0) return false;
        *pk = result.permanentKeys[static_cast<size_t>(at)];
        return true;
    };

    // The records whose counts change: (to-many relationship, destination number).
    std::set<std::pair<const NSRelationshipDescription*, long long>> affected;
    std::unordered_set<uint64_t> deleted;   // (table, number) of the deleted records
    // Packs two numbers into one: the table in the top 8 bits, the key below, so table 1 and key 5
    // give 2^56 + 5. Distinct results need fewer than 256 tables and keys below 2^56.
    auto tableKey = [](size_t table, long long pk) { return (static_cast<uint64_t>(table) << 56) ^ static_cast<uint64_t>(pk); };
    deleted.reserve(request.deletes.size());
    for (const auto& item : request.deletes) deleted.insert(tableKey(item.entity->tableIndex(), item.pk));
    std::unordered_map<const NSEntityDescription*, std::vector<std::pair<size_t, NSRelationshipDescription*>>> countedToOnes;
    auto toOnesOf = [&](NSEntityDescription* entity) -> const std::vector<std::pair<size_t, NSRelationshipDescription*>>& {
        // Worked out once per entity: the to-ones whose other side keeps a count. The returned
        // reference stays good when more entities are added, since unordered_map does not move its
        // elements.
        auto it = countedToOnes.find(entity);
        if (it != countedToOnes.end()) return it->second;
        std::vector<std::pair<size_t, NSRelationshipDescription*>> list;
        for (const auto& p : entity->properties())
            if (p.isToOne() && p.relationship->inverseRelationship() && p.relationship->inverseRelationship()->isToMany())
                list.push_back({p.slot, p.relationship->inverseRelationship()});
        return countedToOnes.emplace(entity, std::move(list)).first->second;
    };
    auto noteNew = [&](const SaveItem& item, bool onlyChanged) -> bool {
        if (!item.values) return true;
        for (auto& [slot, inverse] : toOnesOf(item.entity)) {
            // Inserts note each to-one that is set, updates only the changed ones. A to-one set to
            // nil has no new owner; the owner it leaves is read from the store below.
            if (!item.values[slot] || (onlyChanged && !(item.changed & (1ULL << slot)))) continue;
            long long pk = 0;
            if (!keyOf(item.values[slot], &pk)) return false;
            affected.insert({inverse, pk});
        }
        return true;
    };
    for (const auto& item : request.inserts)
        if (!noteNew(item, false)) return failWith(kUnsavedDestination);
    for (const auto& item : request.updates)
        if (!noteNew(item, true)) return failWith(kUnsavedDestination);
    // Old destinations as the store has them (the store is the truth; a context may be behind).
    {
        std::map<size_t, std::vector<long long>> byTable;
        for (const auto& item : request.deletes) byTable[item.entity->tableIndex()].push_back(item.pk);
        for (const auto& item : request.updates)
            for (auto& [slot, inverse] : toOnesOf(item.entity))
                if (item.changed & (1ULL << slot)) {
                    byTable[item.entity->tableIndex()].push_back(item.pk);
                    // One changed to-one is enough, because the query below reads all counted
                    // columns of the record. Owners that did not change may be noted too;
                    // recounting them gives the same number.
                    break;
                }
        for (auto& [t, keys] : byTable) {
            const Table& table = *tables_[t];
            std::vector<std::pair<int, NSRelationshipDescription*>> fkColumns;
            // Gathered for the table and not for an entity, since one chunk can hold keys of
            // several entities of the family.
            for (size_t c = 0; c < table.columns.size(); ++c) {
                const auto& column = table.columns[c];
                if (column.entityColumn || !column.property->isToOne()) continue;
                NSRelationshipDescription* inverse = column.property->relationship->inverseRelationship();
                if (inverse && inverse->isToMany()) fkColumns.push_back({static_cast<int>(c), inverse});
            }
            if (fkColumns.empty()) continue;
            std::string list;
            for (auto& [c, inverse] : fkColumns) list += ", " + quoted(table.columns[static_cast<size_t>(c)].name);
            bool ok = forChunks(keys, [&](const std::string& marks, const std::vector<id>& params) {
                return run(w, "SELECT Z_PK" + list + " FROM " + quoted(table.name) + " WHERE Z_PK IN (" + marks + ")", params,
                           [&](sqlite3_stmt* s) {
                               // Result 0 is Z_PK, so the column of fkColumns[0] is result 1.
                               for (size_t k = 0; k < fkColumns.size(); ++k)
                                   if (sqlite3_column_type(s, static_cast<int>(k + 1)) != SQLITE_NULL)
                                       affected.insert({fkColumns[k].second, sqlite3_column_int64(s, static_cast<int>(k + 1))});
                           }, nullptr);
            });
            if (!ok) return fail(sqlite3_errcode(w.db), "reading old relationships");
        }
    }

    // Deletes.
    for (const auto& item : request.deletes) {
        // Only the row itself is removed; what its delete rules mean for other records has to come
        // in the request as updates, deletes or cascades. A key that is already gone deletes
        // nothing and still ends in SQLITE_DONE, so it is no error.
        sqlite3_stmt* s = w.prepare("DELETE FROM " + quoted(item.entity->tableName()) + " WHERE Z_PK = ?", &rc);
        if (!s) return fail(rc, "deleting");
        sqlite3_bind_int64(s, 1, item.pk);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return fail(rc, "deleting");
    }

    // The statement and binding steps that write the given slots of an entity's records.
    auto planFor = [&](NSEntityDescription* entity, uint64_t mask, bool forUpdate, WritePlan& plan) -> bool {
        // Builds the SQL and the steps side by side, so that the question marks and the steps
        // agree in order. A to-one with an entity column takes two marks but one step. On failure
        // rc holds the reason for the caller.
        const Table& table = *tables_[entity->tableIndex()];
        const auto& props = entity->properties();
        const auto& slots = table.layout.at(entity);
        std::string columns, marks, counts, zeros;
        auto add = [&](const std::string& name) {
            if (forUpdate) {
                columns += (columns.empty() ? "" : ", ") + quoted(name) + " = ?";
            } else {
                columns += ", " + quoted(name);
                marks += ", ?";
            }
        };
        plan.steps.clear();
        for (size_t i = 0; i < props.size(); ++i) {
            if (props[i].isToMany()) {
                // An insert writes counts as the constant 0, without a parameter; an update leaves
                // them out altogether. The real numbers are set by the recount before the commit.
                if (!forUpdate) {
                    counts += ", " + quoted(table.columns[static_cast<size_t>(slots[i].column)].name);
                    zeros += ", 0";
                }
                continue;
            }
            // Bit i stands for property i: a mask of 5 selects properties 0 and 2.
            if (!(mask & (1ULL << i))) continue;
            add(table.columns[static_cast<size_t>(slots[i].column)].name);
            bool withEntity = slots[i].entityColumn >= 0;
            if (withEntity) add(table.columns[static_cast<size_t>(slots[i].entityColumn)].name);
            plan.steps.push_back({kindOf(props[i]), i, withEntity});
        }
        std::string sql = forUpdate ? "UPDATE " + quoted(table.name) + " SET " + columns + " WHERE Z_PK = ?"
                                    : "INSERT INTO " + quoted(table.name) + " (Z_PK, Z_ENT" + columns + counts + ") VALUES (?, ?" +
                                          marks + zeros + ")";
        plan.statement = w.prepare(sql, &rc);
        return plan.statement != nullptr;
    };
    // Binds the slots of the plan from index on; with nullsBound, the statement's parameters are
    // all NULL already (cleared) and nil values are skipped.
    auto bind = [&](const WritePlan& plan, int index, const SaveItem& item, bool nullsBound = false) -> int {
        // Returns the index after the last parameter used, which is where an update puts Z_PK, or
        // -1 when a to-one leads to an unsaved record outside the request. Texts and blobs are not
        // copied, so the item's values must live until the statement has run.
        sqlite3_stmt* s = plan.statement;
        for (const BindStep& step : plan.steps) {
            const id& value = item.values[step.slot];
            if (!value) {
                if (!nullsBound) {
                    sqlite3_bind_null(s, index);
                    if (step.entityColumn) sqlite3_bind_null(s, index + 1);
                }
                // The index moves on even when nothing is bound; otherwise the following values
                // would land in the wrong columns.
                index += step.entityColumn ? 2 : 1;
                continue;
            }
            switch (step.kind) {
            case BindStep::Integer: sqlite3_bind_int64(s, index++, static_cast<const NSNumber*>(value.get())->longLongValue()); break;
            case BindStep::Real: sqlite3_bind_double(s, index++, static_cast<const NSNumber*>(value.get())->doubleValue()); break;
            case BindStep::Text: {
                const std::string& t = static_cast<const NSString*>(value.get())->string();
                sqlite3_bind_text(s, index++, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
                break;
            }
            case BindStep::Date:
                sqlite3_bind_double(s, index++, static_cast<const NSDate*>(value.get())->timeIntervalSinceReferenceDate());
                break;
            case BindStep::Blob: {
                auto d = static_cast<const NSData*>(value.get());
                sqlite3_bind_blob(s, index++, d->bytes().data(), static_cast<int>(d->length()), SQLITE_STATIC);
                break;
            }
            case BindStep::ToOne: {
                long long pk = 0;
                if (!keyOf(value, &pk)) return -1;
                sqlite3_bind_int64(s, index++, pk);
                // The entity number follows the key directly, in the order in which planFor added
                // the two columns.
                if (step.entityColumn)
                    sqlite3_bind_int64(s, index++, codeOf(static_cast<const ManagedObjectReference*>(value.get())->entity));
                break;
            }
            }
        }
        return index;
    };

    // Inserts: every column of the entity; counts start at 0.
    std::unordered_map<const NSEntityDescription*, WritePlan> insertPlans;
    const NSEntityDescription* lastEntity = nullptr;
    WritePlan* plan = nullptr;
    for (size_t n = 0; n < request.inserts.size(); ++n) {
        const auto& item = request.inserts[n];
        // A run of inserts of one entity reuses the plan without a lookup. The pointer stays good
        // because unordered_map does not move its values when it grows.
        if (item.entity != lastEntity) {
            auto it = insertPlans.find(item.entity);
            if (it == insertPlans.end()) {
                it = insertPlans.emplace(item.entity, WritePlan()).first;
                // All bits set: an insert writes the whole record, not just the changed slots.
                if (!planFor(item.entity, ~0ULL, false, it->second)) return fail(rc, "inserting");
            }
            plan = &it->second;
            lastEntity = item.entity;
        }
        sqlite3_stmt* s = plan->statement;
        sqlite3_bind_int64(s, 1, result.permanentKeys[n]);
        sqlite3_bind_int64(s, 2, codeOf(item.entity));
        // Parameters 1 and 2 are the key and the entity number, so the values start at 3.
        // nullsBound holds because prepare and the clearing after each row leave no old values.
        if (bind(*plan, 3, item, true) < 0) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            return failWith(kUnsavedDestination);
        }
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        // Needed because bind skips nil values here: without the clearing, a record with no title
        // would be stored with the title of the record before it.
        sqlite3_clear_bindings(s);
        if (rc != SQLITE_DONE) return fail(rc, "inserting");
    }

    // Updates: the changed columns only.
    for (const auto& item : request.updates) {
        uint64_t mask = item.changed;
        const auto& props = item.entity->properties();
        for (size_t i = 0; i < props.size() && i < 64; ++i)
            if (props[i].isToMany()) mask &= ~(1ULL << i);
        // When only to-many slots changed there is no column to write, and an empty SET list would
        // not be valid SQL.
        if (!mask) continue;
        WritePlan update;
        // The plan is made for each record, but records with the same entity and mask yield the
        // same SQL and so share one prepared statement.
        if (!planFor(item.entity, mask, true, update)) return fail(rc, "updating");
        int index = bind(update, 1, item);
        if (index < 0) {
            sqlite3_reset(update.statement);
            return failWith(kUnsavedDestination);
        }
        // Z_PK is the last mark of the UPDATE: after two plain columns the index is 3.
        sqlite3_bind_int64(update.statement, index, item.pk);
        rc = sqlite3_step(update.statement);
        sqlite3_reset(update.statement);
        if (rc != SQLITE_DONE) return fail(rc, "updating");
    }

    // Members deleted in the store, with what hangs on them.
    for (const auto& cascade : request.cascades) {
        // Runs after the inserts and updates, so a member moved to another owner in this save no
        // longer matches and is spared, while one added to this owner is deleted with the rest.
        NSRelationshipDescription* inverse = cascade.toMany->inverseRelationship();
        NSEntityDescription* destination = cascade.toMany->destinationEntity();
        const auto* fk = destination->propertyNamed(inverse->name());
        std::string family = familyCondition(destination, true, "m");
        std::string keys = "SELECT m.Z_PK FROM " + quoted(destination->tableName()) + " m WHERE m." + quoted(fk->column) + " = ?" +
                           (family.empty() ? "" : " AND " + family);
        std::shared_ptr<NSError> cascadeError;
        // The relationship is passed as the way the delete came, so the members' link back to this
        // owner is not followed and the owner is not noted for a recount.
        if (!deleteInStore(w, destination, keys, {StoreValues::integer(cascade.ownerPk)}, cascade.toMany, 0, affected, &cascadeError)) {
            // The message was already read inside deleteInStore, so the rollback can no longer
            // replace it.
            w.exec("ROLLBACK");
            if (error) *error = cascadeError;
            result = SaveResult();
            return false;
        }
    }

    // Counts of the records whose to-many relationships changed.
    for (const auto& [toMany, pk] : affected) {
        NSEntityDescription* owner = toMany->entity();
        // Owners deleted by this request need no count. Owners removed by a cascade are not in
        // this set; for them the UPDATE finds no row and returns nothing.
        if (deleted.count(tableKey(owner->tableIndex(), pk))) continue;
        NSRelationshipDescription* inverse = toMany->inverseRelationship();
        const auto* countColumn = owner->propertyNamed(toMany->name());
        const auto* fk = declaringEntity(inverse->entity(), inverse->name())->propertyNamed(inverse->name());
        // ?1 stands for the owner's key in both places, so one binding serves. Counting the rows
        // afresh, instead of adding and subtracting, gives the right number even if other saves
        // changed the members meanwhile.
        std::string sql = "UPDATE " + quoted(owner->tableName()) + " SET " + quoted(countColumn->column) + " = (SELECT COUNT(*) FROM " +
                          quoted(inverse->entity()->tableName()) + " WHERE " + quoted(fk->column) + " = ?1) WHERE Z_PK = ?1 RETURNING Z_ENT, " +
                          quoted(countColumn->column);
        sqlite3_stmt* s = w.prepare(sql, &rc);
        if (!s) return fail(rc, "counting");
        sqlite3_bind_int64(s, 1, pk);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            NSEntityDescription* e = entityOfCode(sqlite3_column_int64(s, 0));
            // Reports the new count with the entity the row really has, which may be a sub-entity
            // of the owner. The slot comes from the owner's entity, so inherited properties have
            // to keep their slots in sub-entities.
            if (e) result.counts.push_back({e, pk, countColumn->slot, sqlite3_column_int64(s, 1)});
        }
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return fail(rc, "counting");
    }

    // The keys and counts in result become valid with this commit; if it fails, they are thrown
    // away like those of an earlier failure.
    if ((rc = w.exec("COMMIT")) != SQLITE_OK) return fail(rc, "committing");
    return true;
}
