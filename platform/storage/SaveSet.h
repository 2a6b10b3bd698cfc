// Files that reach the disk together with the key-value values that go with them, so a kill
// at any moment leaves the whole set as it was before a save or as it is after it.
//
// Writing a set: each file goes beside its place as "<name>.next" (all flushed together), then the
// manifest "save-set.json" naming every file with its digest and holding the values is put
// in place atomically (the moment the set counts as written), then each ".next" is renamed
// over its file. The files keep their own formats; other readers see nothing new.
//
// At start-up, before anything reads them: a manifest whose ".next" files are still there is
// finished; ".next" files no manifest names are a set cut short and are removed; when every
// file then matches the manifest, the values go back into the key-value store, undoing the
// changes of money made after the last complete set. Files that no longer match (edited by
// hand, a save of an older version) are left as they are, the values untouched, and logged.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/FileResult.h"
#include "platform/storage/KeyValueStore.h"

namespace Tillwick::Engine {

class Log;
struct FileWrite;

inline constexpr const char* kSaveSetFileName = "save-set.json";

// A value per key; nullopt where the key was absent (a restore deletes it).
using SaveSetValues = std::map<std::string, std::optional<KeyValueStore::Value>>;

// The values of `keys` as the store holds them now.
SaveSetValues TakeValues(const KeyValueStore& store, const std::vector<std::string>& keys);

// Writes the set into `folder` (every file's path must be in it). Worker-thread safe.
// False when the set was not written; the previous set then stands whole.
FileResult<> WriteSaveSet(const std::filesystem::path& folder, const std::vector<FileWrite>& files, const SaveSetValues& values);

struct SaveSetRecovery {
    bool found = false;     // a manifest was there
    bool complete = false;  // every file it names matches it
    int finished = 0;       // renames the last save had not done
    int discarded = 0;      // files of a set cut short, removed
    int restored = 0;       // values put back
};

// Brings `folder` to its last complete set. Only files named in `names` and values of
// `keys` are touched, whatever a damaged or hostile manifest says.
SaveSetRecovery RecoverSaveSet(const std::filesystem::path& folder, const std::vector<std::string>& names, const std::vector<std::string>& keys,
                               KeyValueStore& store, Log* log);

}  // namespace Tillwick::Engine
