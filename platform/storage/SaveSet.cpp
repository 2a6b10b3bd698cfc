// Save sets: files and values committed together by one manifest.
#include "platform/storage/SaveSet.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <unistd.h>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/Fnv.h"
#include "platform/storage/Log.h"
#include "platform/storage/SaveQueue.h"
#include "platform/storage/StoredFile.h"

namespace Tillwick::Engine {
namespace {

using Json = nlohmann::json;
constexpr int kVersion = 1;
// A manifest holds a few digests and the order queue's text; far more is not one of ours.
constexpr std::size_t kMaxManifestBytes = std::size_t{16} << 20;

// An unreadable file gives nullopt, which compares unequal to every digest, so callers treat a
// missing file and a changed one alike.
std::optional<std::string> DigestOfFile(const std::filesystem::path& file) {
    auto bytes = ReadFileBytes(file);
    if (!bytes) return std::nullopt;
    return ContentDigest(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// shop.dat waits as shop.dat.next in the same folder, which keeps the later rename within one file
// system. WriteSaveSet and RecoverSaveSet must both take the name from here, or recovery would not
// find what a save left.
std::filesystem::path NextOf(const std::filesystem::path& file) { return file.parent_path() / (file.filename().string() + ".next"); }

// On POSIX, flushing a file does not promise that its name is on disk; the folder needs its own
// fsync. This is a best effort: a folder that cannot be opened is passed over.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void RemoveQuietly(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

// A file written beside its place and not yet flushed. Every file of a set is written, then
// all are flushed, and their names take one folder flush together: seven flushes a set
// rather than nine, each a few milliseconds on a busy disk.
struct Pending {
    std::filesystem::path path;
    int fd = -1;
    // Closes on paths that leave early, by an exception for instance. Code that closes the
    // descriptor itself must set fd to -1, or it is closed twice.
    ~Pending() {
        if (fd >= 0) ::close(fd);
    }
};

FileResult<> Unwritable(const std::filesystem::path& file, const std::string& what, int error = errno) {
    return FileError{FileErrorKind::Unwritable, file, what + ": " + std::strerror(error)};
}

// Creates (or empties) `path` and writes `bytes` into it, keeping it open for the flush.
// Errors name `shown`, the file the player knows.
FileResult<> WriteUnflushed(Pending& out, const std::filesystem::path& path, std::string_view bytes, const std::filesystem::path& shown) {
    out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out.fd < 0) return Unwritable(shown, "cannot create " + path.string());
    out.path = path;  // ours to remove from here on
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(out.fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Unwritable(shown, "cannot write " + path.string());
        }
        // write may take only part of the bytes: of 10000 with 4096 taken, the next round starts
        // at offset 4096 with 5904 left.
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return {};
}

// The kind is stored beside the number so that int 1 and float 1 come back as different types:
// {"int":1} and {"float":1.0}. Null stands for a key the store did not have.
Json ValueToJson(const std::optional<KeyValueStore::Value>& value) {
    if (!value) return nullptr;
    if (const auto* i = std::get_if<std::int32_t>(&*value)) return Json{{"int", *i}};
    if (const auto* f = std::get_if<float>(&*value)) {
        if (!std::isfinite(*f)) return nullptr;  // not JSON; the key's default is what repair would give it anyway
        return Json{{"float", static_cast<double>(*f)}};
    }
    return Json{{"string", std::get<std::string>(*value)}};
}

// False for anything that is not one of the three shapes ValueToJson writes.
bool ValueFromJson(const Json& j, std::optional<KeyValueStore::Value>& out) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (!j.is_object() || j.size() != 1) return false;
    const auto entry = j.begin();
    const std::string& kind = entry.key();
    const Json& v = entry.value();
    if (kind == "int" && v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        // Read as 64 bits first so that the range can be checked before narrowing: 2147483648 is
        // refused rather than wrapped to a negative number.
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) return false;
        out = static_cast<std::int32_t>(n);
        return true;
    }
    // is_number also admits whole numbers, so {"float": 3} reads as 3.0. The range check has to
    // precede the cast, whose result is undefined for a double beyond the range of float.
    if (kind == "float" && v.is_number()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (kind == "string" && v.is_string()) {
        out = v.get<std::string>();
        return true;
    }
    return false;
}

struct Manifest {
    std::map<std::string, std::string> digests;
    SaveSetValues values;
};

// The manifest, or why it cannot be used.
FileResult<Manifest> ParseManifest(const std::filesystem::path& file);

// Reading values out of the JSON may throw even though the parse is told not to. Every
// std::exception becomes an Undecodable error here, so RecoverSaveSet has only results to deal
// with.
FileResult<Manifest> ReadManifest(const std::filesystem::path& file) {
    try {
        return ParseManifest(file);
    } catch (const std::exception& e) {  // a number beyond range, a bad string
        return FileError{FileErrorKind::Undecodable, file, e.what()};
    }
}

FileResult<Manifest> ParseManifest(const std::filesystem::path& file) {
    auto text = ReadFileText(file, kMaxManifestBytes);
    if (!text) return text.error();
    auto bad = [&](const std::string& why) { return FileError{FileErrorKind::Undecodable, file, why}; };
    const Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return bad("not a JSON object");
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<std::int64_t>() != kVersion) return bad("unknown version");
    Manifest m;
    const auto files = doc.find("files");
    if (files == doc.end() || !files->is_array()) return bad("no file list");
    for (const Json& f : *files) {
        if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("digest") || !f["digest"].is_string()) return bad("a file entry without its name and digest");
        m.digests[f["name"].get<std::string>()] = f["digest"].get<std::string>();
    }
    if (const auto values = doc.find("values"); values != doc.end()) {
        if (!values->is_object()) return bad("values are not an object");
        for (const auto& [key, v] : values->items()) {
            std::optional<KeyValueStore::Value> value;
            // One bad value refuses the whole manifest, so RecoverSaveSet is not handed half of
            // the values.
            if (!ValueFromJson(v, value)) return bad("value of " + key + " is not one the game writes");
            m.values[key] = std::move(value);
        }
    }
    return m;
}

bool SameValue(const std::optional<KeyValueStore::Value>& stored, const std::optional<KeyValueStore::Value>& wanted) { return stored == wanted; }

}  // namespace

// Each key asked for gets an entry, with nullopt for one the store lacks. Leaving it out would
// make a restore skip the key instead of deleting it.
SaveSetValues TakeValues(const KeyValueStore& store, const std::vector<std::string>& keys) {
    SaveSetValues out;
    for (const std::string& key : keys) {
        auto it = store.Entries().find(key);
        out[key] = it == store.Entries().end() ? std::nullopt : std::optional<KeyValueStore::Value>(it->second);
    }
    return out;
}

// The files of the previous set are not touched until the new manifest has been renamed into
// place. Up to that point undo removes the new files; after it the manifest names the new digests,
// and the .next files must stay until they are moved.
FileResult<> WriteSaveSet(const std::filesystem::path& folder, const std::vector<FileWrite>& files, const SaveSetValues& values) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return FileError{FileErrorKind::Unwritable, folder, "cannot create the folder: " + ec.message()};
    Json manifest{{"version", kVersion}, {"files", Json::array()}, {"values", Json::object()}};
    // One slot for each file and the last for the manifest. A copy of a Pending would close the
    // same descriptor again, so the vector is sized once and must not grow.
    std::vector<Pending> pending(files.size() + 1);
    // Works at any stage: a slot not reached yet has fd -1 and an empty path, and one already
    // flushed has only its file to remove.
    auto undo = [&] {
        for (Pending& p : pending) {
            if (p.fd >= 0) ::close(p.fd);
            p.fd = -1;
            if (!p.path.empty()) RemoveQuietly(p.path);
        }
    };
    // Each ".next" is written straight in place: a torn one fails its digest.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileWrite& f = files[i];
        const std::string_view bytes(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size());
        const auto next = NextOf(f.path);
        if (auto ok = WriteUnflushed(pending[i], next, bytes, next); !ok) {
            undo();
            return ok.error();
        }
        // The digest is taken from the bytes in memory, not read back, so a file cut short on disk
        // does not match it. Only the bare name is stored, since recovery looks files up by name
        // within the folder.
        manifest["files"].push_back({{"name", f.path.filename().string()}, {"digest", ContentDigest(bytes)}});
    }
    for (const auto& [key, value] : values) manifest["values"][key] = ValueToJson(value);
    // The manifest waits under a name of its own: a torn one must never be in place.
    const auto manifestFile = folder / kSaveSetFileName;
    std::random_device rd;
    const auto temp = folder / (TemporaryPrefixFor(manifestFile) + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    if (auto ok = WriteUnflushed(pending.back(), temp, manifest.dump(), manifestFile); !ok) {
        undo();
        return ok.error();
    }
    for (Pending& p : pending) {
        const bool flushed = ::fsync(p.fd) == 0;
        // Kept now because close may overwrite errno, and the message should give the error of the
        // call that failed.
        const int error = errno;
        const bool closed = ::close(p.fd) == 0;
        p.fd = -1;
        if (!flushed || !closed) {
            auto failed = FileError{FileErrorKind::Unwritable, p.path, std::string("cannot flush: ") + std::strerror(flushed ? errno : error)};
            undo();
            return failed;
        }
    }
    SyncFolder(folder);  // the ".next" names stand before the manifest can
    // The set is written once the manifest is in place; before, the previous set stands whole.
    if (::rename(temp.c_str(), manifestFile.c_str()) != 0) {
        auto failed = FileError{FileErrorKind::Unwritable, manifestFile, std::string("cannot replace the file: ") + std::strerror(errno)};
        undo();
        return failed;
    }
    SyncFolder(folder);
    // undo is not called in this loop: taking away a .next file now would leave the old file
    // failing the new manifest, with nothing to finish from.
    for (const FileWrite& f : files) {
        std::filesystem::rename(NextOf(f.path), f.path, ec);
        // The manifest is in: the next start finishes what is left.
        if (ec) return FileError{FileErrorKind::Unwritable, f.path, "cannot move the new file in: " + ec.message()};
    }
    SyncFolder(folder);
    return {};
}

// The order matters: read the manifest, settle each .next file, then compare the files with the
// digests. Values go back only after that comparison succeeds, so values of one save are not put
// beside files of another.
SaveSetRecovery RecoverSaveSet(const std::filesystem::path& folder, const std::vector<std::string>& names, const std::vector<std::string>& keys,
                               KeyValueStore& store, Log* log) {
    SaveSetRecovery out;
    if (folder.empty()) return out;
    const auto manifestFile = folder / kSaveSetFileName;
    std::error_code ec;
    out.found = std::filesystem::exists(std::filesystem::symlink_status(manifestFile, ec));
    std::optional<Manifest> manifest;
    if (out.found) {
        auto read = ReadManifest(manifestFile);
        if (read) {
            manifest = std::move(read).value();
        } else {
            if (log) log->Error("storage", read.error().ToString() + "; the save files are read as they are");
            if (read.error().kind != FileErrorKind::Missing) (void)MoveAside(manifestFile);
        }
    }
    // The loop goes over the caller's names rather than the manifest's, so a path written in the
    // manifest is never opened or renamed.
    for (const std::string& name : names) {
        const auto file = folder / name;
        const auto next = NextOf(file);
        if (!std::filesystem::exists(std::filesystem::symlink_status(next, ec))) continue;
        const std::string* wanted = nullptr;
        if (manifest)
            if (auto it = manifest->digests.find(name); it != manifest->digests.end()) wanted = &it->second;
        // A match means the save was committed but not finished. With two files and a kill after
        // the first move, only the second .next remains; it is renamed and finished becomes 1.
        // Without a usable manifest wanted stays null and the .next file is removed.
        if (wanted && DigestOfFile(next) == *wanted) {
            std::filesystem::rename(next, file, ec);
            if (!ec) ++out.finished;
        } else {
            RemoveQuietly(next);
            ++out.discarded;
        }
    }
    if (out.finished > 0) SyncFolder(folder);
    if (!manifest) return out;
    out.complete = true;
    for (const std::string& name : names) {
        auto wanted = manifest->digests.find(name);
        // A name the manifest does not list counts as a mismatch too, so adding a file to names
        // makes an older manifest incomplete until the next set is written.
        if (wanted == manifest->digests.end() || DigestOfFile(folder / name) != wanted->second) out.complete = false;
    }
    if (!out.complete) {
        if (log) log->Warning("storage", "the save files no longer match " + manifestFile.string() + "; they are read as they are");
        return out;
    }
    const std::set<std::string> allowed(keys.begin(), keys.end());
    KeyValueStore::Batch batch(store);
    for (const auto& [key, value] : manifest->values) {
        if (!allowed.count(key)) continue;
        auto it = store.Entries().find(key);
        const std::optional<KeyValueStore::Value> now = it == store.Entries().end() ? std::nullopt : std::optional<KeyValueStore::Value>(it->second);
        // Equal values are skipped, so restored counts real changes. The type counts as well: a
        // stored int 1 differs from a wanted float 1.
        if (SameValue(now, value)) continue;
        // With int 50 in the manifest and int 80 in the store, SetInt writes 50; nullopt in the
        // manifest deletes a key added since.
        if (!value)
            store.DeleteKey(key);
        else if (const auto* i = std::get_if<std::int32_t>(&*value))
            store.SetInt(key, *i);
        else if (const auto* f = std::get_if<float>(&*value))
            store.SetFloat(key, *f);
        else
            store.SetString(key, std::get<std::string>(*value));
        ++out.restored;
    }
    if (log && (out.finished || out.discarded || out.restored))
        log->Info("storage", "save set: " + std::to_string(out.finished) + " files moved in, " + std::to_string(out.discarded) + " of an unfinished save removed, " +
                                 std::to_string(out.restored) + " values put back as the last complete save had them");
    return out;
}

}  // namespace Tillwick::Engine
