// The catalogue at run time: every lookup of products, furniture, licences, expansions and
// levels, the player's prices and purchases inside those records, and the shop save file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "catalogue/CatalogueRules.h"
#include "catalogue/Item.h"
#include "catalogue/ShopData.h"
#include "catalogue/ShopSaveFile.h"
#include "core/AbstractSingleton.h"
#include "core/Event.h"
#include "core/SavedPart.h"
#include "core/StoreSaver.h"

namespace Tillwick::Engine {
class Log;
}

namespace Tillwick::Quillfen {

class ItemManager : public AbstractSingleton<ItemManager> {
public:
    ItemSO product;
    ShopDataSO shop;
    Event<ItemType, float> OnItemPriceChanged;
    // The shop file's purchases are applied (the scene passes it on to the HUD and cashiers).
    Event<> OnShopDataLoaded;
    bool isDataLoaded = false;

    // The laptop's expansion rows refresh after a load; set by the shop panels.
    std::function<void()> updateExpensionPanel;

    // Products, by ItemType (entry itemType - 1; out of range throws std::out_of_range).
    Item FindMeItem(ItemType itemType) const;
    float FindMeItemPrice(ItemType itemType) const;  // one box
    float FindMeItemSalePrice(ItemType itemType) const;
    float FindMeItemActualSalePrice(ItemType itemType) const;
    std::string FindMeItemName(ItemType itemType) const;
    StorageType FindMeItemStorage(ItemType itemType) const;

    // Furniture, by position or by rack type and variation (an empty record, index -1, when
    // nothing matches).
    Furniture FindMeFurniture(int index) const;
    float FindMeFurniturePrice(int index) const;
    std::string FindMeFurnitureName(int index) const;
    Furniture FindMeFurniture(RackType rackType, VariationType variationType) const;
    int FindMeItemIndex(RackType rackType, VariationType variationType) const;
    int FindMeFurnitureIndex(const Furniture& furniture) const;

    License FindMeLicense(int index) const;
    License FindMeExpension(int index) const;
    License GetCashierLicense() const;
    License GetServicesLicense(int index) const;  // the cashier licence whatever the index
    int PurchasedProductLicenseCount() const;
    int PurchasedExpansionsCount() const;
    int TotalPurchasedExpensions() const;  // bought in an unbroken run from the first
    bool FindMeUnlockItem(int index) const;  // index: product position
    bool FindMeUnlockItem(int index, RackType rack) const;
    bool FindMeUnlockLicense(int lvl) const;
    bool FindMeUnlockExpansion(int lvl) const;

    // The player's level from the stored XP total, with the bounds of its bar.
    int FindMeLevel(int& min, int& max) const;
    void FindMeLevel(int lvl, int& min, int& max) const;
    int FindMeLevel() const;

    // Writes the price only, to the cent and within 0..kMaxSalePrice; the price panel
    // raises the event and the next save keeps it.
    void ChangeItemPrice(ItemType itemType, float price);
    static constexpr float kMaxSalePrice = 100000;
    // Mark the purchase and save; payment and checks belong to the shop panels.
    void PurchaseLicense(int index);
    void PurchaseExpension(int index);
    void PurchaseCashier();

    // Writes the shop file unless the game is still starting up.
    void SaveData();
    // Starts reading the shop file on a worker; the result is applied on the main thread.
    void LoadData();

    std::filesystem::path SaveFilePath() const;
    ShopSaveData BuildSaveData() const;
    StoreSaver::File BuildSaveFile() const;
    bool SaveAllowed() const;
    // The saved value from a file; a damaged file is logged and moved aside (see
    // Engine::LoadStoredFile) and the caller starts from the empty value.
    static Engine::FileResult<ShopSaveData> ReadSaveData(const std::filesystem::path& path, Engine::Log* log = nullptr);
    // Start-up steps after the read: prices, purchases, the managers that follow them.
    void ApplySaveData(const ShopSaveData& data);

    // No save in the first seconds after start: a half-restored game must not overwrite the file.
    static constexpr double kNoSaveSeconds = StoreSaver::kNoSaveSeconds;

protected:
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    // Empty when the worker itself failed.
    using Read = std::optional<Engine::FileResult<ShopSaveData>>;
    SavedPart<Read> _file{StoreSaver::Part::Shop};
};

}  // namespace Tillwick::Quillfen
