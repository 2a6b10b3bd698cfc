// Save files written off the main thread, in order, one batch at a time. The caller takes
// its snapshot and encodes it on the main thread; the queue writes each file atomically on a
// worker and reports back on the main thread once the file is on disk.
//
//  - Files of one request are written in the order given; requests keep their order.
//  - A request made while a batch is being written waits; later requests merge into it, each
//    file keeping its newest bytes and its first place, so a burst of saves costs one write.
//  - Completion callbacks run on the main thread after every file of their request is
//    written (ok false when one failed; the old file then stands). Headless runs report at
//    the frame after the write started, so runs stay deterministic.
//  - A set (SubmitSet) reaches the disk whole with its values, as SaveSet.h tells; a batch
//    that holds a set is written as one, with the newest values merged into it.
//  - While the app is paused (sent away) a request is written before Submit returns, and
//    Flush finishes everything at once: a phone may end the app right after its pause.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/storage/SaveSet.h"

namespace Tillwick::Engine {

struct FileWrite {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
};

class SaveQueue : public Component {
public:
    using Done = std::function<void(bool ok)>;

    // The queue of the running game, or null (tests without one write at once).
    static SaveQueue* Of(Runtime& runtime);
    // Submits to the running game's queue, or writes at once when it has none.
    static void Write(Runtime& runtime, std::vector<FileWrite> files, Done done = {});

    void Submit(std::vector<FileWrite> files, Done done = {});
    // Files of `folder` written as one set with the key-value values that go with them.
    void SubmitSet(std::filesystem::path folder, std::vector<FileWrite> files, SaveSetValues values, Done done = {});
    // Finishes the write in flight and everything waiting, on the calling thread.
    void Flush();
    bool Idle() const { return !_inFlight && _waiting.files.empty(); }
    // Batches started on the worker so far (a merged burst counts once).
    std::uint64_t batchesWritten() const { return _batches; }

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    struct Batch {
        std::vector<FileWrite> files;
        std::vector<Done> done;
        std::optional<SaveSetValues> values;  // set when the batch is a set
        std::filesystem::path folder;
        bool empty() const { return files.empty() && done.empty(); }
    };
    struct Flight;
    void Queued();
    void StartNext();
    static bool WriteOut(const Batch& batch);
    void Finish(const std::shared_ptr<Flight>& flight);
    static void Merge(Batch& into, std::vector<FileWrite> files);

    Batch _waiting;
    std::shared_ptr<Flight> _inFlight;
    std::uint64_t _batches = 0;
};

// Writes a batch on the calling thread; false when any file failed.
bool WriteBatch(const std::vector<FileWrite>& files);

}  // namespace Tillwick::Engine
