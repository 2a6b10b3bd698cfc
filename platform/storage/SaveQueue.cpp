// The save queue.
#include "platform/storage/SaveQueue.h"

#include <condition_variable>
#include <mutex>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/AtomicFile.h"

namespace Tillwick::Engine {

// One batch on the worker; Flush waits on it without the runtime's help.
struct SaveQueue::Flight {
    Batch batch;
    std::mutex mutex;
    std::condition_variable cv;
    // The worker sets written and ok under the mutex; reported is left to Finish and Flush, which
    // use it without the lock to settle which of them runs the callbacks.
    bool written = false;
    bool ok = false;
    bool reported = false;
};

bool WriteBatch(const std::vector<FileWrite>& files) {
    bool ok = true;
    // The write stands left of the && so that a failure does not skip the files after it: with
    // results true, false, true all three are attempted and ok ends false.
    for (const FileWrite& f : files) ok = static_cast<bool>(WriteFileAtomically(f.path, f.bytes)) && ok;
    return ok;
}

bool SaveQueue::WriteOut(const Batch& batch) {
    // Only SubmitSet fills values; plain files merged into the same batch then go out as part of
    // the set.
    if (!batch.values) return Engine::WriteBatch(batch.files);
    return static_cast<bool>(WriteSaveSet(batch.folder, batch.files, *batch.values));
}

SaveQueue* SaveQueue::Of(Runtime& runtime) { return runtime.FindObjectOfType<SaveQueue>(true); }

void SaveQueue::Write(Runtime& runtime, std::vector<FileWrite> files, Done done) {
    if (SaveQueue* queue = Of(runtime)) {
        queue->Submit(std::move(files), std::move(done));
        return;
    }
    const bool ok = WriteBatch(files);
    if (done) done(ok);
}

// A path already waiting takes the new bytes in its old place: [a, b] merged with [b, c] becomes
// [a, b, c] with the newer b.
void SaveQueue::Merge(Batch& into, std::vector<FileWrite> files) {
    for (FileWrite& f : files) {
        bool replaced = false;
        for (FileWrite& w : into.files)
            if (w.path == f.path) {
                w.bytes = std::move(f.bytes);
                replaced = true;
            }
        if (!replaced) into.files.push_back(std::move(f));
    }
}

void SaveQueue::Submit(std::vector<FileWrite> files, Done done) {
    Merge(_waiting, std::move(files));
    if (done) _waiting.done.push_back(std::move(done));
    Queued();
}

void SaveQueue::SubmitSet(std::filesystem::path folder, std::vector<FileWrite> files, SaveSetValues values, Done done) {
    Merge(_waiting, std::move(files));
    _waiting.values = std::move(values);  // each set carries all of them: the newest win
    _waiting.folder = std::move(folder);
    if (done) _waiting.done.push_back(std::move(done));
    Queued();
}

void SaveQueue::Queued() {
    if (runtime().isPaused()) {
        Flush();
        return;
    }
    if (!_inFlight) StartNext();
}

void SaveQueue::StartNext() {
    if (_waiting.empty()) return;
    auto flight = std::make_shared<Flight>();
    flight->batch = std::move(_waiting);
    // A moved-from optional still counts as set, so without this reset the next plain batch would
    // be written as a set.
    _waiting = {};
    _inFlight = flight;
    ++_batches;
    runtime().RunTask<bool>(
        this,
        [flight] {
            const bool ok = WriteOut(flight->batch);
            std::lock_guard lock(flight->mutex);
            flight->written = true;
            flight->ok = ok;
            flight->cv.notify_all();
            return ok;
        },
        [this, flight](bool&) { Finish(flight); });
}

void SaveQueue::Finish(const std::shared_ptr<Flight>& flight) {
    if (flight->reported) return;  // Flush got there first
    flight->reported = true;
    if (_inFlight == flight) _inFlight.reset();
    for (Done& d : flight->batch.done) d(flight->ok);
    StartNext();
}

void SaveQueue::Flush() {
    if (auto flight = _inFlight) {
        std::unique_lock lock(flight->mutex);
        // The condition covers a worker that finished before the wait began as well as a spurious
        // wake-up.
        flight->cv.wait(lock, [&] { return flight->written; });
        lock.unlock();
        // The worker's completion can still arrive through Finish later; this mark makes it return
        // before the callbacks run a second time.
        flight->reported = true;
        _inFlight.reset();
        for (Done& d : flight->batch.done) d(flight->ok);
    }
    // Callbacks may have asked for more; write until nothing waits.
    while (!_waiting.empty()) {
        // Taken out before the callbacks run, so a request made by one of them lands in _waiting
        // and not in the list being walked.
        Batch batch = std::move(_waiting);
        _waiting = {};
        ++_batches;
        const bool ok = WriteOut(batch);
        for (Done& d : batch.done) d(ok);
    }
}

void SaveQueue::OnApplicationPause(bool paused) {
    if (paused) Flush();
}

void SaveQueue::OnApplicationQuit() { Flush(); }

void SaveQueue::OnDestroy() {
    // A worker may still hold the batch; it owns its own copy, so only wait for the disk.
    if (auto flight = _inFlight) {
        std::unique_lock lock(flight->mutex);
        flight->cv.wait(lock, [&] { return flight->written; });
    }
    _inFlight.reset();
    // No callback runs here; what still waits is written on this thread, since no later batch will
    // start.
    if (!_waiting.files.empty()) (void)WriteOut(_waiting);
    _waiting = {};
}

}  // namespace Tillwick::Engine
