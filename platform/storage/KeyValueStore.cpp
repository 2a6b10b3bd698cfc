// Key-value store: in-memory view with an SQLite file underneath.
#include "platform/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/storage/Log.h"
#include "platform/storage/StoredFile.h"

namespace Tillwick::Engine {

// Answers reads from an in-memory map and passes changes down to a backing store, here one SQLite
// table of key, kind and value rows. Opening loads the table into the map and then prepares the
// two write statements; from then on the table is written, not read. A file judged damaged is
// moved aside and replaced, while one that cannot be used for other reasons leaves the store
// running from memory with its save problem set. Writes are counted, and at a fixed count a
// background thread with its own connection is woken to checkpoint the log.
std::optional<std::int32_t> KeyValueStore::ExactInt(const Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
    double d = 0;
    if (auto* f = std::get_if<float>(&v)) {
        d = *f;
    } else {
        const std::string& text = std::get<std::string>(v);
        std::int32_t i = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
        // The whole text has to be consumed: "40" gives 40, while "40px" and "4.0" stop early and
        // give nothing.
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return i;
        return std::nullopt;
    }
    // The range is compared as a double, where both int32 limits are exact. A float of 2147483648
    // is therefore refused before the cast, which would be undefined for it; 4.5 fails the trunc
    // test.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(d);
}

std::optional<float> KeyValueStore::ExactFloat(const Value& v) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<std::int32_t>(&v)) {
        const float f = static_cast<float>(*i);
        // Beyond 2^24 not every whole number has a float.
        if (static_cast<double>(f) != static_cast<double>(*i)) return std::nullopt;
        return f;
    }
    const std::string& text = std::get<std::string>(v);
    float f = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), f);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(f)) return std::nullopt;
    return f;
}

std::int32_t KeyValueStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    // A stored value that does not convert exactly reads like an absent key, so callers cannot
    // tell the two apart without HasKey.
    return ExactInt(it->second).value_or(defaultValue);
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    return ExactFloat(it->second).value_or(defaultValue);
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

void KeyValueStore::Put(const std::string& key, Value value) {
    // Persisting comes first because the next line moves the value away; in the other order an
    // emptied string could be written.
    Persist(key, value);
    _values[key] = std::move(value);
}

void KeyValueStore::DeleteKey(const std::string& key) {
    // A key that is not in the map costs no disk write.
    if (_values.erase(key)) PersistDelete(key);
}

void KeyValueStore::DeleteAll() {
    _values.clear();
    PersistDeleteAll();
}

// ---- SQLite --------------------------------------------------------------------

namespace {
// These numbers are stored in the kind column, so renumbering them would make existing rows load
// as another kind.
enum Kind { kInt = 0, kFloat = 1, kString = 2 };

// A value written by something other than the game may not fit its type: it stops at the
// ends of the range rather than wrapping (or, for a double, being undefined as a float).
std::int32_t SaturatedInt(sqlite3_int64 v) {
    // A stored 3000000000 loads as 2147483647.
    return static_cast<std::int32_t>(std::clamp<sqlite3_int64>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// An infinity stays one, so the reader sees a value that means nothing rather than the
// largest amount there is.
float SaturatedFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Infinities and NaN leave before the clamp, which would turn an infinity into the largest
    // float.
    if (!std::isfinite(v)) return static_cast<float>(v);
    return static_cast<float>(std::clamp(v, -kMax, kMax));
}

// Only these say the file itself is damaged; a full disk, an I/O error, a lock or a
// permission says nothing about what the file holds.
bool IsDamage(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

// Builds the URI for a read-only open. '?' and '#' would end the path and '%' would start an
// escape, so these are written as hex: "/data/50%.dat" becomes "file:/data/50%25.dat?immutable=1".
// With immutable set, SQLite takes no locks and does not look at the write-ahead log.
std::string ImmutableUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(file).string()) {
        if (c == '?' || c == '#' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}
}

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::Open(const std::filesystem::path& file, Log* log) {
    std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore());
    store->_file = file;
    store->_log = log;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    const OpenOutcome outcome = store->OpenAndLoad(&error);
    if (outcome == OpenOutcome::Ok) return store;
    // A failed attempt can leave a connection open and some rows loaded. Both are dropped before
    // the file is moved or opened again, as OpenAndLoad overwrites the handle and adds to the map.
    store->Close();
    store->_values.clear();
    if (outcome == OpenOutcome::Unusable) {
        // The player's progress is still there: show it, and say it will not be kept.
        std::string readError;
        const bool read = store->OpenAndLoad(&readError, true) == OpenOutcome::Ok;
        if (!read) store->_values.clear();
        // With the handles gone, the write functions return early: later changes live in the map
        // alone, and the save problem tells the caller so.
        store->Close();
        store->_saveProblem = "player data " + file.string() + " cannot be saved (" + error + "); " +
                              (read ? "playing on from it, but progress will not be kept" : "progress will not be kept");
        store->Report(store->_saveProblem);
        return store;
    }

    // Keep the broken file for support instead of silently starting over.
    auto aside = MoveAside(file);
    if (aside) {
        // SQLite finds its log and shared-memory files by name, so they follow the database:
        // "shop.dat-wal" gets the moved file's name plus "-wal". Left behind, they would sit
        // beside the fresh database under the names it uses itself.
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
    if (store->OpenAndLoad(&error) != OpenOutcome::Ok) {
        store->_saveProblem = "fresh player data could not be created either (" + error + "); progress will not be kept";
        store->Report(store->_saveProblem);
        store->Close();
    }
    return store;
}

// Its own connection on its own thread: PASSIVE checkpoints copy what they can without
// waiting for the writer, so no write on the main thread ever pays for one.
class SqliteKeyValueStore::Checkpointer {
public:
    explicit Checkpointer(std::filesystem::path file) : _file(std::move(file)), _thread([this] { Run(); }) {}
    ~Checkpointer() {
        {
            std::lock_guard lock(_mutex);
            // Set under the mutex so the thread cannot test the condition, miss the change and
            // then sleep through the notify. A checkpoint already running is finished before join
            // returns; a request still waiting is dropped.
            _stop = true;
        }
        _wake.notify_one();
        _thread.join();
    }
    void Request() {
        {
            std::lock_guard lock(_mutex);
            // A count rather than a flag, so requests made during a checkpoint are noticed
            // afterwards. They merge: if it goes from 3 to 5 meanwhile, one more pass covers both.
            ++_requested;
        }
        _wake.notify_one();
    }
    std::uint64_t done() const { return _done.load(); }

private:
    void Run() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(_file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and it still has to be
            // closed.
            sqlite3_close(db);
            db = nullptr;
        }
        std::uint64_t handled = 0;
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return _stop || _requested != handled; });
            if (_stop) break;
            handled = _requested;
            // Released during the disk work, so Request on the writing thread does not wait for a
            // checkpoint.
            lock.unlock();
            if (db) {
                // A connection learns the file is in WAL mode at its first read.
                sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            _done.fetch_add(1);
            lock.lock();
        }
        lock.unlock();
        if (db) sqlite3_close(db);
    }

    std::filesystem::path _file;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::uint64_t _requested = 0;
    std::atomic<std::uint64_t> _done{0};
    std::thread _thread;  // last: it starts once the rest is set up
};

namespace {
constexpr unsigned kWritesPerCheckpoint = 256;
}

SqliteKeyValueStore::~SqliteKeyValueStore() { Close(); }

std::uint64_t SqliteKeyValueStore::checkpointsDone() const { return _checkpointer ? _checkpointer->done() : 0; }

void SqliteKeyValueStore::Written() {
    // Without a checkpointer nothing is counted. With one, the 256th write sends the request and
    // counting restarts at zero.
    if (!_checkpointer || ++_writesSinceCheckpoint < kWritesPerCheckpoint) return;
    _writesSinceCheckpoint = 0;
    _checkpointer->Request();
}

void SqliteKeyValueStore::Close() {
    // The checkpointer's connection goes first, so closing the last one folds the log in.
    _checkpointer.reset();
    // Statements are finalized before the connection, because sqlite3_close refuses while any
    // remain. Clearing the pointers afterwards lets Close run again from the destructor and turns
    // later writes into no-ops.
    if (_upsert) sqlite3_finalize(_upsert);
    if (_delete) sqlite3_finalize(_delete);
    if (_db) sqlite3_close(_db);
    _upsert = _delete = nullptr;
    _db = nullptr;
}

void SqliteKeyValueStore::Report(const std::string& what) {
    if (_log) _log->Error("store", what);
}

// Opens the file, checks it, loads its rows and, unless read-only, prepares for writing. On
// failure it leaves handles and loaded rows as they are, so the caller has to call Close and clear
// the map.
SqliteKeyValueStore::OpenOutcome SqliteKeyValueStore::OpenAndLoad(std::string* error, bool readOnly) {
    // SQLite would block reading a pipe and fail on a folder: only a regular file (or none) is opened.
    std::error_code ec;
    auto status = std::filesystem::status(_file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *error = "not a regular file";
        return OpenOutcome::Damaged;
    }
    if (readOnly && !std::filesystem::exists(status)) {
        *error = "no file";
        return OpenOutcome::Unusable;
    }
    auto failed = [&](const char* message) {
        // The low byte is the primary result code: an extended code such as 267
        // (SQLITE_CORRUPT_VTAB) becomes 11, SQLITE_CORRUPT, which IsDamage knows. Code and message
        // are read from the connection, so this has to run before Close.
        const int code = _db ? (sqlite3_errcode(_db) & 0xff) : SQLITE_CANTOPEN;
        *error = message ? message : (_db ? sqlite3_errmsg(_db) : "cannot open");
        return IsDamage(code) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
    };
    // Read only, the file is taken as it is: the write-ahead log may be what cannot be opened.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    const std::string name = readOnly ? ImmutableUri(_file) : _file.string();
    if (sqlite3_open_v2(name.c_str(), &_db, flags, nullptr) != SQLITE_OK) return failed(nullptr);
    // Waits up to two seconds for another connection's lock before reporting the database as busy.
    sqlite3_busy_timeout(_db, 2000);
    std::string execError;
    auto exec = [&](const char* sql) {
        char* msg = nullptr;
        const bool ok = sqlite3_exec(_db, sql, nullptr, nullptr, &msg) == SQLITE_OK;
        if (!ok) execError = msg ? msg : sqlite3_errmsg(_db);
        sqlite3_free(msg);
        return ok;
    };
    if (!readOnly && (!exec("PRAGMA journal_mode=WAL;") || !exec("PRAGMA synchronous=NORMAL;"))) return failed(execError.c_str());
    // quick_check reads every page: a damaged file is caught here, not at the first write.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(_db, "PRAGMA quick_check;", -1, &check, nullptr) != SQLITE_OK) return failed(nullptr);
    const int checked = sqlite3_step(check);
    // An intact database yields a single row reading "ok"; otherwise the rows describe problems,
    // and the first is enough to decide.
    bool ok = checked == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (checked != SQLITE_ROW && checked != SQLITE_DONE) return failed(nullptr);
    if (!ok) {
        *error = "integrity check failed";
        return OpenOutcome::Damaged;
    }
    // The value column has no declared type, so SQLite keeps integers, reals and text as they were
    // bound.
    if (!readOnly && !exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"))
        return failed(execError.c_str());

    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT key, kind, value FROM prefs;", -1, &all, nullptr) != SQLITE_OK) return failed(nullptr);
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
    // The loop also ends on an error, so anything but SQLITE_DONE means the rows read so far may
    // be incomplete.
    if (rc != SQLITE_DONE) return failed(nullptr);
    if (readOnly) return OpenOutcome::Ok;
    if (sqlite3_prepare_v2(_db, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET kind=?2, value=?3;", -1, &_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(_db, "DELETE FROM prefs WHERE key=?1;", -1, &_delete, nullptr) != SQLITE_OK)
        return failed(nullptr);
    if (exec("PRAGMA wal_autocheckpoint=0;")) _checkpointer = std::make_unique<Checkpointer>(_file);
    return OpenOutcome::Ok;
}

void SqliteKeyValueStore::Persist(const std::string& key, const Value& value) {
    if (!_upsert) return;
    // A statement has to be reset before it accepts new bindings. The second reset, after the
    // step, leaves it idle between writes.
    sqlite3_reset(_upsert);
    sqlite3_bind_text(_upsert, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(_upsert, 2, kInt);
        sqlite3_bind_int(_upsert, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(_upsert, 2, kFloat);
        // Each float is exact as a double, so it reads back unchanged.
        sqlite3_bind_double(_upsert, 3, static_cast<double>(*f));
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_int(_upsert, 2, kString);
        sqlite3_bind_text(_upsert, 3, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(_upsert) != SQLITE_DONE) Report("cannot write key " + key + ": " + sqlite3_errmsg(_db));
    sqlite3_reset(_upsert);
    Written();
}

void SqliteKeyValueStore::PersistDelete(const std::string& key) {
    if (!_delete) return;
    sqlite3_reset(_delete);
    sqlite3_bind_text(_delete, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(_delete) != SQLITE_DONE) Report("cannot delete key " + key + ": " + sqlite3_errmsg(_db));
    sqlite3_reset(_delete);
    Written();
}

// Runs one fixed statement for clearing or batching. Failures go to the log and are not returned,
// and nothing happens without an open database.
void SqliteKeyValueStore::Exec(const char* sql, const char* what) {
    if (!_db) return;
    char* msg = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &msg) != SQLITE_OK) Report(std::string("cannot ") + what + ": " + (msg ? msg : ""));
    sqlite3_free(msg);
}

void SqliteKeyValueStore::PersistDeleteAll() { Exec("DELETE FROM prefs;", "clear"); }
// IMMEDIATE takes the write lock now, so a conflict with another writer shows up here rather than
// at the batch's first write.
void SqliteKeyValueStore::BeginBatch() { Exec("BEGIN IMMEDIATE;", "begin a batch"); }
void SqliteKeyValueStore::CommitBatch() { Exec("COMMIT;", "commit a batch"); }

}  // namespace Tillwick::Engine
