// The player's key-value store: int, float and string values under string keys.
// Absent keys and keys of another type read the given default; every write is durable
// at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace Tillwick::Engine {

class Log;

class KeyValueStore {
public:
    using Value = std::variant<std::int32_t, float, std::string>;
    virtual ~KeyValueStore() = default;

    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const { return _values.count(key) != 0; }

    void SetInt(const std::string& key, std::int32_t value) { Put(key, value); }
    void SetFloat(const std::string& key, float value) { Put(key, value); }
    void SetString(const std::string& key, const std::string& value) { Put(key, value); }
    void DeleteKey(const std::string& key);
    void DeleteAll();
    virtual void Save() {}

    // Writes made while a Batch lives reach the disk together or not at all (a purchase's
    // payment and its order). Batches nest; the outermost one commits.
    class Batch {
    public:
        explicit Batch(KeyValueStore& store) : _store(store) {
            if (_store._batchDepth++ == 0) _store.BeginBatch();
        }
        ~Batch() {
            if (--_store._batchDepth == 0) _store.CommitBatch();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        KeyValueStore& _store;
    };

    const std::map<std::string, Value>& Entries() const { return _values; }

protected:
    virtual void Persist(const std::string& key, const Value& value) = 0;
    virtual void PersistDelete(const std::string& key) = 0;
    virtual void PersistDeleteAll() = 0;
    virtual void BeginBatch() {}
    virtual void CommitBatch() {}
    // Reads are served from memory; the backing store only ever receives writes.
    std::map<std::string, Value> _values;

private:
    void Put(const std::string& key, Value value);
    int _batchDepth = 0;
};

class MemoryKeyValueStore final : public KeyValueStore {
protected:
    void Persist(const std::string&, const Value&) override {}
    void PersistDelete(const std::string&) override {}
    void PersistDeleteAll() override {}
};

// SQLite in WAL mode with synchronous NORMAL: each write is its own committed
// transaction. A database that cannot be opened or fails its integrity check is moved
// aside (never deleted), logged, and a fresh one is used.
class SqliteKeyValueStore final : public KeyValueStore {
public:
    static std::unique_ptr<SqliteKeyValueStore> Open(const std::filesystem::path& file, Log* log = nullptr);
    ~SqliteKeyValueStore() override;

    const std::filesystem::path& file() const { return _file; }
    // Where a broken database was moved, if one was.
    const std::filesystem::path& quarantined() const { return _quarantined; }

protected:
    void Persist(const std::string& key, const Value& value) override;
    void PersistDelete(const std::string& key) override;
    void PersistDeleteAll() override;
    void BeginBatch() override;
    void CommitBatch() override;

private:
    SqliteKeyValueStore() = default;
    void Exec(const char* sql, const char* what);
    bool OpenAndLoad(std::string* error);
    void Close();
    void Report(const std::string& what);

    std::filesystem::path _file;
    std::filesystem::path _quarantined;
    Log* _log = nullptr;
    ::sqlite3* _db = nullptr;
    ::sqlite3_stmt* _upsert = nullptr;
    ::sqlite3_stmt* _delete = nullptr;
};

}  // namespace Tillwick::Engine
