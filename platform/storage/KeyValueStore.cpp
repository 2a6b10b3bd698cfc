// Key-value store: in-memory view with an SQLite file underneath.
#include "platform/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/storage/Log.h"
#include "platform/storage/StoredFile.h"

namespace Tillwick::Engine {

std::int32_t KeyValueStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
    return defaultValue;
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

void KeyValueStore::Put(const std::string& key, Value value) {
    Persist(key, value);
    _values[key] = std::move(value);
}

void KeyValueStore::DeleteKey(const std::string& key) {
    if (_values.erase(key)) PersistDelete(key);
}

void KeyValueStore::DeleteAll() {
    _values.clear();
    PersistDeleteAll();
}

// ---- SQLite --------------------------------------------------------------------

namespace {
enum Kind { kInt = 0, kFloat = 1, kString = 2 };

// A value written by something other than the game may not fit its type: it stops at the
// ends of the range rather than wrapping (or, for a double, being undefined as a float).
std::int32_t SaturatedInt(sqlite3_int64 v) {
    return static_cast<std::int32_t>(std::clamp<sqlite3_int64>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

float SaturatedFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(std::clamp(v, -kMax, kMax));
}
}

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::Open(const std::filesystem::path& file, Log* log) {
    std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore());
    store->_file = file;
    store->_log = log;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    if (store->OpenAndLoad(&error)) return store;

    store->Close();
    store->_values.clear();
    // Keep the broken file for support instead of silently starting over.
    auto aside = MoveAside(file);
    if (aside) {
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path side = file;
            side += suffix;
            std::filesystem::path sideAside = *aside;
            sideAside += suffix;
            std::error_code ignored;
            if (std::filesystem::exists(side, ignored)) std::filesystem::rename(side, sideAside, ignored);
        }
        store->_quarantined = *aside;
    }
    store->Report("player data " + file.string() + " could not be used (" + error + "); " +
                  (aside ? "moved to " + aside->string() : aside.error().message) + " and starting with a fresh one");
    if (!store->OpenAndLoad(&error)) {
        store->Report("fresh player data could not be created either (" + error + "); progress will not be kept");
        store->Close();
    }
    return store;
}

SqliteKeyValueStore::~SqliteKeyValueStore() { Close(); }

void SqliteKeyValueStore::Close() {
    if (_upsert) sqlite3_finalize(_upsert);
    if (_delete) sqlite3_finalize(_delete);
    if (_db) sqlite3_close(_db);
    _upsert = _delete = nullptr;
    _db = nullptr;
}

void SqliteKeyValueStore::Report(const std::string& what) {
    if (_log) _log->Error("store", what);
}

bool SqliteKeyValueStore::OpenAndLoad(std::string* error) {
    // SQLite would block reading a pipe and fail on a folder: only a regular file (or none) is opened.
    std::error_code ec;
    auto status = std::filesystem::status(_file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *error = "not a regular file";
        return false;
    }
    if (sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        *error = _db ? sqlite3_errmsg(_db) : "cannot open";
        return false;
    }
    sqlite3_busy_timeout(_db, 2000);
    auto exec = [&](const char* sql) {
        char* msg = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            *error = msg ? msg : sqlite3_errmsg(_db);
            sqlite3_free(msg);
            return false;
        }
        return true;
    };
    if (!exec("PRAGMA journal_mode=WAL;") || !exec("PRAGMA synchronous=NORMAL;")) return false;
    // quick_check reads every page: a damaged file is caught here, not at the first write.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(_db, "PRAGMA quick_check;", -1, &check, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(_db);
        return false;
    }
    bool ok = sqlite3_step(check) == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok) {
        *error = "integrity check failed";
        return false;
    }
    if (!exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);")) return false;

    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT key, kind, value FROM prefs;", -1, &all, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(_db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(all, 0);
        if (!k) continue;
        std::string key(reinterpret_cast<const char*>(k));
        switch (sqlite3_column_int(all, 1)) {
            case kInt: _values[key] = SaturatedInt(sqlite3_column_int64(all, 2)); break;
            case kFloat: _values[key] = SaturatedFloat(sqlite3_column_double(all, 2)); break;
            case kString: {
                const unsigned char* s = sqlite3_column_text(all, 2);
                _values[key] = std::string(s ? reinterpret_cast<const char*>(s) : "");
                break;
            }
            default: break;  // unknown kinds are skipped, not fatal
        }
    }
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(_db);
        return false;
    }
    if (sqlite3_prepare_v2(_db, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET kind=?2, value=?3;", -1, &_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(_db, "DELETE FROM prefs WHERE key=?1;", -1, &_delete, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(_db);
        return false;
    }
    return true;
}

void SqliteKeyValueStore::Persist(const std::string& key, const Value& value) {
    if (!_upsert) return;
    sqlite3_reset(_upsert);
    sqlite3_bind_text(_upsert, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(_upsert, 2, kInt);
        sqlite3_bind_int(_upsert, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(_upsert, 2, kFloat);
        sqlite3_bind_double(_upsert, 3, static_cast<double>(*f));
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_int(_upsert, 2, kString);
        sqlite3_bind_text(_upsert, 3, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(_upsert) != SQLITE_DONE) Report("cannot write key " + key + ": " + sqlite3_errmsg(_db));
    sqlite3_reset(_upsert);
}

void SqliteKeyValueStore::PersistDelete(const std::string& key) {
    if (!_delete) return;
    sqlite3_reset(_delete);
    sqlite3_bind_text(_delete, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(_delete) != SQLITE_DONE) Report("cannot delete key " + key + ": " + sqlite3_errmsg(_db));
    sqlite3_reset(_delete);
}

void SqliteKeyValueStore::Exec(const char* sql, const char* what) {
    if (!_db) return;
    char* msg = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &msg) != SQLITE_OK) Report(std::string("cannot ") + what + ": " + (msg ? msg : ""));
    sqlite3_free(msg);
}

void SqliteKeyValueStore::PersistDeleteAll() { Exec("DELETE FROM prefs;", "clear"); }
void SqliteKeyValueStore::BeginBatch() { Exec("BEGIN IMMEDIATE;", "begin a batch"); }
void SqliteKeyValueStore::CommitBatch() { Exec("COMMIT;", "commit a batch"); }

}  // namespace Tillwick::Engine
