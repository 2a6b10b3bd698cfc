// The store on disk as one set: the rack, box and shop files and the money, level and order
// values of the key-value store, taken in one moment and written together, so a kill at any
// moment restarts into the store as it was before a change or after it, never a mix.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/storage/SaveQueue.h"

namespace Tillwick::Quillfen {

class StoreSaver : public Engine::Component {
public:
    enum class Part { Racks, Boxes, Shop };
    struct File {
        Engine::FileWrite write;
        Engine::SaveQueue::Done done;
    };
    // `ready` says whether its manager may save now (after the start-up gates); `build` is
    // called only once every part is ready, so its side effects happen once per set.
    struct Provider {
        std::function<bool()> ready;
        std::function<File()> build;
    };

    static StoreSaver* Instance() { return s_Instance.Get(); }
    // The values that travel with the files, and the files, by name in the data folder.
    static const std::vector<std::string>& Keys();
    static const std::vector<std::string>& FileNames();
    // Brings the data folder back to its last complete set before anything reads it.
    static void Recover(Engine::Runtime& runtime);
    // The store's files are saved only once the loading screen has seen all of them applied
    // and seven seconds have passed: a half-restored store must not overwrite them.
    static constexpr double kNoSaveSeconds = 7;
    static bool SavesAllowed(const Engine::Runtime& runtime);

    void SetProvider(Part part, Provider provider);
    void ClearProvider(Part part) { _providers[static_cast<int>(part)] = {}; }
    // Takes and queues a whole set now, or when the last Hold ends, or as soon as every
    // part is ready.
    void Request();
    bool pending() const { return _pending; }

    // Requests made while one lives become one set when the last ends.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Engine::Ref<StoreSaver> _saver;
    };

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Save();
    bool ValuesChanged() const;
    bool Ready() const;

    static inline Engine::Ref<StoreSaver> s_Instance;
    std::array<Provider, 3> _providers;
    Engine::SaveSetValues _lastValues;
    int _holds = 0;
    bool _pending = false;
    bool _watching = false;  // past loading: changes of the values make sets of their own
};

}  // namespace Tillwick::Quillfen
