// One saved manager's part of the store on disk (the racks', the boxes' or the shop's file)
// and the life cycle the three share: the file is read on a worker once the manager starts
// and applied at once or, when the game was sent away meanwhile, held and applied on its
// return; saves go into the store's set behind its gate.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "core/StoreSaver.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Runtime.h"

namespace Tillwick::Quillfen {

class SavedPartBase {
public:
    explicit SavedPartBase(StoreSaver::Part part) : _part(part) {}

    // The manager's gate and file, joined to the store's set when the scene has one.
    void Join(StoreSaver::Provider provider);
    void Leave();
    // Into the store's next set; a manager without the store's saver (a tool, a bare test)
    // writes its file alone once its gate allows, and a game kept in memory hears it done.
    void Save(Engine::Runtime& runtime) const;

    bool paused() const { return _paused; }

protected:
    StoreSaver::Part _part;
    StoreSaver::Provider _provider;
    bool _paused = false;
};

template <class Data>
class SavedPart : public SavedPartBase {
public:
    using SavedPartBase::SavedPartBase;

    // `read` runs on a worker. `arrived` sees each read as it comes back (its problems are
    // known at once); `apply` builds the store from it, now or on the return from a pause.
    void Load(Engine::Component& owner, std::function<Data()> read, std::function<void(Data&)> arrived,
              std::function<void(Data&)> apply) {
        _apply = std::move(apply);
        owner.runtime().RunTask<Data>(&owner, std::move(read), [this, arrived = std::move(arrived)](Data& data) {
            if (arrived) arrived(data);
            if (_paused) {
                _held = std::move(data);
                return;
            }
            _apply(data);
        });
    }

    void Pause(bool paused) {
        _paused = paused;
        if (paused || !_held) return;
        Data data = std::move(*_held);
        _held.reset();
        _apply(data);
    }

    bool holding() const { return _held.has_value(); }

private:
    std::optional<Data> _held;
    std::function<void(Data&)> _apply;
};

}  // namespace Tillwick::Quillfen
