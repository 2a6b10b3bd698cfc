// The player's level: worked out from the XP total against the catalogue's level table,
// stored, and what reaching a level unlocks. The HUD's level bar and card present it.
#pragma once

namespace Tillwick::Quillfen {

class Levels {
public:
    // The level of the XP total with the XP range it spans; level 1 with no catalogue.
    static int Current(int& min, int& max);
    // The XP range of a given level.
    static void Range(int level, int& min, int& max);
    static void Store(int level);

    struct Unlocks {
        bool license = false;
        bool expansion = false;
    };
    // What the level unlocks in the shop; the new-item marks are stored so they survive a restart.
    static Unlocks Unlock(int level);
    // The analytics of a level reached: the one before completed, this one started.
    static void ReportLevelReached(int level);
};

}  // namespace Tillwick::Quillfen
