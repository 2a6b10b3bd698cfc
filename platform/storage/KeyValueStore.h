// The player's key-value store: int, float and string values under string keys.
// Absent keys read the given default; a key stored as another kind reads as this kind when
// it converts exactly (4.0 as 4, "40" as 40), else the default. Every write is durable at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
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
    // Why nothing is being kept, when the store cannot write (a full disk, a read-only
    // folder); empty while it saves.
    const std::string& saveProblem() const { return _saveProblem; }

    // A stored value as the other kinds, when it converts without loss.
    static std::optional<std::int32_t> ExactInt(const Value& v);
    static std::optional<float> ExactFloat(const Value& v);

protected:
    virtual void Persist(const std::string& key, const Value& value) = 0;
    virtual void PersistDelete(const std::string& key) = 0;
    virtual void PersistDeleteAll() = 0;
    virtual void BeginBatch() {}
    virtual void CommitBatch() {}
    // Reads are served from memory; the backing store only ever receives writes.
    std::map<std::string, Value> _values;
    std::string _saveProblem;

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
// transaction. The write-ahead log is folded back into the database by a thread of its own
// (every few hundred writes, never waiting for the writer), not by a write on the main
// thread that happens to cross SQLite's threshold. A database that is damaged (not a database, or failing its integrity check)
// is moved aside (never deleted), logged, and a fresh one is used. One that cannot be opened
// for writing for any other reason (a full disk, an I/O or permission error) is kept: its
// values are read if they can be, and `saveProblem` says that nothing will be kept.
class SqliteKeyValueStore final : public KeyValueStore {
public:
    static std::unique_ptr<SqliteKeyValueStore> Open(const std::filesystem::path& file, Log* log = nullptr);
    ~SqliteKeyValueStore() override;

    const std::filesystem::path& file() const { return _file; }
    // Where a broken database was moved, if one was.
    const std::filesystem::path& quarantined() const { return _quarantined; }
    // Checkpoints the background thread has finished so far.
    std::uint64_t checkpointsDone() const;

protected:
    void Persist(const std::string& key, const Value& value) override;
    void PersistDelete(const std::string& key) override;
    void PersistDeleteAll() override;
    void BeginBatch() override;
    void CommitBatch() override;

private:
    SqliteKeyValueStore() = default;
    void Exec(const char* sql, const char* what);
    enum class OpenOutcome { Ok, Damaged, Unusable };
    OpenOutcome OpenAndLoad(std::string* error, bool readOnly = false);
    void Close();
    void Report(const std::string& what);
    void Written();
    class Checkpointer;

    std::filesystem::path _file;
    std::filesystem::path _quarantined;
    Log* _log = nullptr;
    ::sqlite3* _db = nullptr;
    ::sqlite3_stmt* _upsert = nullptr;
    ::sqlite3_stmt* _delete = nullptr;
    std::unique_ptr<Checkpointer> _checkpointer;
    unsigned _writesSinceCheckpoint = 0;
};

}  // namespace Tillwick::Engine
