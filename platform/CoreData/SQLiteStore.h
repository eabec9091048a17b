#pragma once
// The SQLite file behind a coordinator. Records of an entity hierarchy share one table
// (Z_PK, Z_ENT, one column per property of every entity of the hierarchy; a to-one
// relationship is the destination's Z_PK, a to-many relationship a count column kept by
// every save, so "@count" needs no look at the other table). Z_METADATA holds the model's
// name and version hash and Z_PRIMARYKEY the entity numbers.
//
// One writer connection and a pool of reader connections over a WAL journal: reads go on
// while a save is written, and a save is one transaction, so a process killed at any moment
// leaves the last complete save.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "NSError.h"
#include "NSManagedObjectModel.h"
#include "NSNumber.h"

class NSPredicate;
class NSSortDescriptor;
struct sqlite3;
struct sqlite3_stmt;

// Shared boxed numbers for flags and small integers (no allocation per value).
namespace StoreValues {
std::shared_ptr<NSNumber> integer(long long value);
std::shared_ptr<NSNumber> boolean(bool value);
}

class SQLiteStore {
public:
    // A row as read: the record's entity, its number and its slot values (attributes as
    // values, to-one relationships as ManagedObjectReferences, to-many relationships as the
    // count of the destination records).
    struct Row {
        NSEntityDescription* entity = nullptr;
        long long pk = 0;
        std::unique_ptr<id[]> values;
    };
    using RowVisitor = std::function<void(Row&)>;

    // One record of a save (to-one slots hold ManagedObjectReferences). values are its slots now; changed tells which slots an update
    // writes (bit per slot); oldValues are the slots as last read (for an update or a delete).
    struct SaveItem {
        NSEntityDescription* entity;
        long long pk;
        const id* values;
        const id* oldValues;
        uint64_t changed;
    };
    // The members of a to-many relationship of a deleted record, deleted in the store without
    // being read (and, by their own delete rules, what hangs on them).
    struct StoreCascade {
        const NSRelationshipDescription* toMany;
        long long ownerPk;
    };
    struct SaveRequest {
        std::vector<SaveItem> inserts, updates, deletes;
        std::vector<StoreCascade> cascades;   // carried out after the inserts and updates
    };
    struct CountChange {
        NSEntityDescription* entity;   // the destination record's entity (its table)
        long long pk;
        size_t slot;                   // the to-many relationship's slot
        long long count;
    };
    struct SaveResult {
        std::vector<long long> permanentKeys;   // of the inserts, in their order
        std::vector<CountChange> counts;
    };
    // The positions of records by their temporary numbers (a dense table when the numbers lie
    // close together, as the numbers of one context's new records do).
    class TemporaryKeys {
    public:
        void build(const std::vector<long long>& keys);
        long find(long long key) const;

    private:
        long long low_ = 0;
        std::vector<long> dense_;
        std::unordered_map<long long, long> sparse_;
        bool isDense_ = true;
    };

    // Opens or creates the store file (a device path). migrate lets a store of an older layout
    // gain new tables and columns. Nil with an error (see NSPersistentStoreCoordinator.h).
    static std::shared_ptr<SQLiteStore> open(const std::shared_ptr<NSManagedObjectModel>& model, const std::string& devicePath,
                                             bool migrate, std::shared_ptr<NSError>* error);
    ~SQLiteStore();
    SQLiteStore(const SQLiteStore&) = delete;
    SQLiteStore& operator=(const SQLiteStore&) = delete;

    const void* key() const { return this; }
    const std::string& devicePath() const { return devicePath_; }
    NSManagedObjectModel& model() const { return *model_; }

    // Records of an entity (with its sub-entities when asked) that match the predicate, in the
    // sort order (then by number). Raises NSInvalidArgumentException for a predicate or a sort
    // key the store cannot answer.
    bool select(NSEntityDescription* entity, bool subentities, const std::shared_ptr<NSPredicate>& predicate,
                const std::vector<std::shared_ptr<NSSortDescriptor>>& sort, size_t limit, const RowVisitor& visit,
                std::shared_ptr<NSError>* error);
    bool count(NSEntityDescription* entity, bool subentities, const std::shared_ptr<NSPredicate>& predicate, long long* count,
               std::shared_ptr<NSError>* error);
    // The records of a table with these numbers (any order; missing ones are left out).
    bool selectByKeys(NSEntityDescription* tableEntity, const std::vector<long long>& pks, const RowVisitor& visit,
                      std::shared_ptr<NSError>* error);
    // The destination records of a to-many relationship for several owners (each row's slot of
    // the inverse relationship tells its owner).
    bool selectMembers(const NSRelationshipDescription* toMany, const std::vector<long long>& ownerPks, const RowVisitor& visit,
                       std::shared_ptr<NSError>* error);

    // Writes a save in one transaction; on failure nothing is written.
    bool save(const SaveRequest& request, SaveResult& result, std::shared_ptr<NSError>* error);

    // How long a store locked by another process is waited for, in seconds.
    static void setBusyTimeout(double seconds);

    struct Connection;
    struct Table;

private:
    SQLiteStore() = default;
    bool setUp(bool migrate, std::shared_ptr<NSError>* error);
    std::unique_ptr<Connection> openConnection(std::shared_ptr<NSError>* error);
    std::unique_ptr<Connection> openReader(std::shared_ptr<NSError>* error);
    std::unique_ptr<Connection> takeReader(std::shared_ptr<NSError>* error);
    void giveBackReader(std::unique_ptr<Connection> connection);
    // Runs work on a reading connection of the pool and gives the connection back.
    bool withReader(std::shared_ptr<NSError>* error, const std::function<bool(Connection&)>& work);
    // The WHERE of a fetch: the entity (and its sub-entities) and the predicate.
    std::string fetchCondition(NSEntityDescription* entity, bool subentities, const std::shared_ptr<NSPredicate>& predicate,
                               std::vector<id>& params) const;
    void decodeRow(sqlite3_stmt* statement, const Table& table, Row& row) const;
    std::string selectList(const Table& table, const char* alias) const;
    std::string selectSQL(NSEntityDescription* entity, bool subentities, const std::shared_ptr<NSPredicate>& predicate,
                          const std::vector<std::shared_ptr<NSSortDescriptor>>& sort, size_t limit,
                          std::vector<id>& params) const;
    std::string familyCondition(NSEntityDescription* entity, bool subentities, const char* alias) const;
    // Deletes the records of entity's family whose numbers `keys` (a SELECT of one column)
    // gives, after applying their delete rules in SQL (but for the relationship back along
    // `via`, the one the delete came through); owners whose counts change go to affected.
    using Affected = std::set<std::pair<const NSRelationshipDescription*, long long>>;
    bool deleteInStore(Connection& w, NSEntityDescription* entity, const std::string& keys, const std::vector<id>& params,
                       const NSRelationshipDescription* via, int depth, Affected& affected, std::shared_ptr<NSError>* error);
    std::string whereClause(NSEntityDescription* entity, const std::shared_ptr<NSPredicate>& predicate, std::vector<id>& params,
                            const char* alias) const;
    bool run(Connection& connection, const std::string& sql, const std::vector<id>& params, const std::function<void(sqlite3_stmt*)>& onRow,
             std::shared_ptr<NSError>* error) const;
    std::shared_ptr<NSError> errorFor(int code, const std::string& message) const;
    int codeOf(const NSEntityDescription* entity) const;
    NSEntityDescription* entityOfCode(long long code) const;

    std::shared_ptr<NSManagedObjectModel> model_;
    std::string devicePath_, hostPath_;
    std::vector<std::unique_ptr<Table>> tables_;                       // by the root entity's table index
    std::unordered_map<const NSEntityDescription*, int> codes_;
    std::unordered_map<long long, NSEntityDescription*> entitiesByCode_;
    std::mutex writerMutex_;
    std::unique_ptr<Connection> writer_;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Connection>> readers_;
};
