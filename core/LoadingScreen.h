// The loading screen as the subsystems below the HUD see it. The splash screen (ui/)
// registers itself here, so sound, the store clock and the save-file loaders can ask
// whether it is up and tell it what they loaded without reaching up into the HUD.
#pragma once

#include <string>

#include "platform/runtime/Object.h"

namespace Tillwick::Quillfen {

enum class StoredData { Racks, Boxes, Shop, Orders };

class ILoadingScreen {
public:
    // Until every save file is applied, none of them is written over.
    virtual bool AllDataLoaded() const = 0;
    virtual void DataLoaded(StoredData what) = 0;
    // A stored file that was there but could not be used, in the words of the log.
    virtual void ReportUnreadableFile(const std::string& what) = 0;

protected:
    ~ILoadingScreen() = default;
};

class LoadingScreen {
public:
    // While it is up no effect plays, no customer comes and walls open without their tween.
    static inline bool isLoading = false;

    // The screen there is; null before one registers, once it ends, or once it is gone.
    static ILoadingScreen* Current() { return s_owner ? s_screen : nullptr; }
    static void Register(Engine::Object* owner, ILoadingScreen* screen) {
        s_owner = owner;
        s_screen = screen;
    }
    static void Unregister(const ILoadingScreen* screen) {
        if (s_screen != screen) return;
        s_owner = nullptr;
        s_screen = nullptr;
    }

private:
    static inline Engine::Ref<Engine::Object> s_owner;
    static inline ILoadingScreen* s_screen = nullptr;
};

}  // namespace Tillwick::Quillfen
