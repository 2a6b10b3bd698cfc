// The saved managers' shared life cycle.
#include "core/SavedPart.h"

#include <vector>

#include "platform/storage/SaveQueue.h"

namespace Tillwick::Quillfen {

// Registers a manager's gate and file builder with the store saver, keeping its own copy so that
// Save can still write that one file when no saver exists.
void SavedPartBase::Join(StoreSaver::Provider provider) {
    _provider = std::move(provider);
    if (auto* saver = StoreSaver::Instance()) saver->SetProvider(_part, _provider);
}

void SavedPartBase::Leave() {
    if (auto* saver = StoreSaver::Instance()) saver->ClearProvider(_part);
}

void SavedPartBase::Save(Engine::Runtime& runtime) const {
    if (auto* saver = StoreSaver::Instance()) return saver->Request();
    // The gate is asked before build runs, so nothing is built from a part that is not ready; such
    // a save is dropped, not retried.
    if (!_provider.ready || !_provider.build || !_provider.ready()) return;
    StoreSaver::File f = _provider.build();
    if (runtime.services().dataFolder.empty()) {
        if (f.done) f.done(true);  // nothing to lose
        return;
    }
    std::vector<Engine::FileWrite> files{std::move(f.write)};
    Engine::SaveQueue::Write(runtime, std::move(files), std::move(f.done));
}

}  // namespace Tillwick::Quillfen
