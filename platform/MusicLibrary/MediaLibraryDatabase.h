#pragma once
// A connection to the device's music library file: SQLite with a WAL journal and a busy
// timeout, the tables of MediaLibrary.sql. Used from one thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

class MediaLibraryDatabase {
public:
    static constexpr const char* kDevicePath = "/var/mobile/Media/iTunes_Control/iTunes/MediaLibrary.sqlitedb";
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens an existing library (host path); nullptr when the file is missing, is not SQLite or
    // lacks the library's tables. writable false opens it read-only.
    static std::unique_ptr<MediaLibraryDatabase> open(const std::string& hostPath, bool writable);
    // Opens the library, making the file and its tables when missing; nullptr with error set
    // when that fails.
    static std::unique_ptr<MediaLibraryDatabase> openOrCreate(const std::string& hostPath, std::string& error);
    // The tables, as scripts/make-demo-device also reads them.
    static const std::string& schema();

    ~MediaLibraryDatabase();
    MediaLibraryDatabase(const MediaLibraryDatabase&) = delete;
    MediaLibraryDatabase& operator=(const MediaLibraryDatabase&) = delete;

    // Runs statements given as text (no values bound); false with error set on a failure.
    bool execute(const std::string& sql, std::string& error);
    // One statement with values bound to its "?" in order; false with error set on a failure.
    using Value = std::variant<std::nullptr_t, int64_t, double, std::string>;
    bool run(const std::string& sql, const std::vector<Value>& values, std::string& error);
    // The first column of the first row of a query (nullopt: no row or a failure).
    std::optional<int64_t> queryInteger(const std::string& sql, const std::vector<Value>& values);
    int64_t lastInsertRowId() const;

private:
    explicit MediaLibraryDatabase(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};
