/*
 * Answers lookups from the product and shop records it holds, mostly by handing their lists to the
 * functions of CatalogueRules. Start joins the shop file to the store's saving and then begins the
 * load; the result comes back through ApplySaveData, which overwrites prices and purchase flags by
 * position before it tells the shop, the listeners and the loading screen. A purchase sets its
 * flag first and then calls SaveData, while a price change waits for a later save.
 */
#include "catalogue/ItemManager.h"


#include "catalogue/ShopManager.h"

#include <algorithm>

#include "core/Money.h"
#include "core/LoadingScreen.h"
#include "core/Prefs.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/EventLog.h"
#include "platform/storage/Log.h"
#include "platform/storage/StoredFile.h"

namespace Tillwick::Quillfen {


namespace {
// A negative index wraps to a huge value, so at() throws instead of reading before the list.
// ItemType::None takes this path: its ItemIndex is -1.
std::size_t At(int index) { return static_cast<std::size_t>(index); }
}  // namespace

Item ItemManager::FindMeItem(ItemType itemType) const { return product.items.at(At(ItemIndex(itemType))); }
float ItemManager::FindMeItemPrice(ItemType itemType) const { return BoxCost(FindMeItem(itemType)); }
float ItemManager::FindMeItemSalePrice(ItemType itemType) const { return EffectiveSalePrice(FindMeItem(itemType)); }
float ItemManager::FindMeItemActualSalePrice(ItemType itemType) const { return FindMeItem(itemType).salePrice; }
std::string ItemManager::FindMeItemName(ItemType itemType) const { return FindMeItem(itemType).name; }
StorageType ItemManager::FindMeItemStorage(ItemType itemType) const { return FindMeItem(itemType).storageType; }

Furniture ItemManager::FindMeFurniture(int index) const { return shop.shop.furnitures.at(At(index)); }
float ItemManager::FindMeFurniturePrice(int index) const { return FindMeFurniture(index).unitPrice; }
std::string ItemManager::FindMeFurnitureName(int index) const { return FindMeFurniture(index).name; }

Furniture ItemManager::FindMeFurniture(RackType rackType, VariationType variationType) const {
    const int index = FindMeItemIndex(rackType, variationType);
    // Plain indexing is enough here, because the position was just found in this same list.
    return index < 0 ? Furniture{} : shop.shop.furnitures[At(index)];
}

// Despite the name, the result is a position in the furniture list, not in the product list.
int ItemManager::FindMeItemIndex(RackType rackType, VariationType variationType) const {
    return FindFurnitureIndex(shop.shop.furnitures, rackType, variationType);
}

int ItemManager::FindMeFurnitureIndex(const Furniture& furniture) const {
    return FurnitureIndexOf(shop.shop.furnitures, furniture);
}

License ItemManager::FindMeLicense(int index) const { return shop.shop.licenses.at(At(index)); }
License ItemManager::FindMeExpension(int index) const { return shop.shop.expansions.at(At(index)); }
License ItemManager::GetCashierLicense() const { return shop.shop.cashierHire; }
License ItemManager::GetServicesLicense(int) const { return shop.shop.cashierHire; }
int ItemManager::PurchasedProductLicenseCount() const { return CountPurchased(shop.shop.licenses); }
int ItemManager::PurchasedExpansionsCount() const { return CountPurchased(shop.shop.expansions); }
// ShopManager::ExpandShop opens this many wall blocks from the first, so a gap in the purchases
// must end the count; PurchasedExpansionsCount would count past it.
int ItemManager::TotalPurchasedExpensions() const { return LeadingPurchasedCount(shop.shop.expansions); }

bool ItemManager::FindMeUnlockItem(int index) const {
    const Item& item = product.items.at(At(index));
    // Item::license is 1-based: licence 1 reads entry 0. A product with licence 0 gives -1, and
    // at() throws.
    return shop.shop.licenses.at(At(item.license - 1)).purchased;
}

bool ItemManager::FindMeUnlockItem(int index, RackType rack) const {
    // The first call has already checked the index with at(), so the unchecked access must stay on
    // the right of &&.
    return FindMeUnlockItem(index) && product.items[At(index)].rackType == rack;
}

bool ItemManager::FindMeUnlockLicense(int lvl) const { return AnyUnlocksAtLevel(shop.shop.licenses, lvl); }
bool ItemManager::FindMeUnlockExpansion(int lvl) const { return AnyUnlocksAtLevel(shop.shop.expansions, lvl); }

// Reads the stored XP on each call, so the level follows it without any update step. Past the last
// level both bounds are 0, so a caller dividing by max - min must handle that.
int ItemManager::FindMeLevel(int& min, int& max) const {
    const LevelBounds bounds = LevelForXp(shop.shop.levels, Prefs::UserXp());
    min = bounds.min;
    max = bounds.max;
    return bounds.number;
}

// Takes a 1-based level, so level 1 reads entry 0. The number levels + 1, which the other
// overloads can return past the end of the table, throws here.
void ItemManager::FindMeLevel(int lvl, int& min, int& max) const {
    const Level& level = shop.shop.levels.at(At(lvl - 1));
    min = static_cast<int>(level.xps.x);
    max = static_cast<int>(level.xps.y);
}

int ItemManager::FindMeLevel() const {
    int min = 0, max = 0;
    return FindMeLevel(min, max);
}

void ItemManager::ChangeItemPrice(ItemType itemType, float price) {
    Item& item = product.items.at(At(ItemIndex(itemType)));
    item.salePrice = Money::Stored(price, kMaxSalePrice);
    // Reports the price as stored after Money::Stored, which can differ from the argument.
    Engine::ReportEvent("PriceChanged", {{"product", std::string(ToString(itemType))}, {"price", item.salePrice}});
}

// A bad index throws at the first step, before anything is reported or saved. The flag has to be
// set before SaveData, since BuildSaveData reads it from the record.
void ItemManager::PurchaseLicense(int index) {
    shop.shop.licenses.at(At(index)).purchased = true;
    Engine::ReportEvent("LicensePurchased", {{"licence", index}});
    SaveData();
}

// Changes only the record and the file; the walls come down through ShopManager, which reads the
// flags again.
void ItemManager::PurchaseExpension(int index) {
    shop.shop.expansions.at(At(index)).purchased = true;
    Engine::ReportEvent("ExpansionPurchased", {{"expansion", index}});
    SaveData();
}

void ItemManager::PurchaseCashier() {
    shop.shop.cashierHire.purchased = true;
    Engine::ReportEvent("CashierLicensePurchased");
    SaveData();
}

std::filesystem::path ItemManager::SaveFilePath() const {
    return runtime().services().dataFolder / kShopSaveFileName;
}

// Lists are written by position without names, so reordering the catalogue would hand saved prices
// and flags to other entries. The raw salePrice is kept, so a 0 still means "never set" after a
// reload.
ShopSaveData ItemManager::BuildSaveData() const {
    ShopSaveData data;
    std::vector<float> prices;
    prices.reserve(product.items.size());
    for (const Item& item : product.items) prices.push_back(item.salePrice);
    const auto flags = [](const std::vector<License>& list) {
        std::vector<bool> out;
        out.reserve(list.size());
        for (const License& l : list) out.push_back(l.purchased);
        return out;
    };
    data.salePrices = std::move(prices);
    data.licenses = flags(shop.shop.licenses);
    data.expends = flags(shop.shop.expansions);
    data.cashierHire = shop.shop.cashierHire.purchased;
    return data;
}

bool ItemManager::SaveAllowed() const { return StoreSaver::SavesAllowed(runtime()); }

StoreSaver::File ItemManager::BuildSaveFile() const {
    // A failed write keeps the old file and the next save tries again.
    auto done = [log = runtime().services().log](bool ok) {
        if (!ok && log) log->Error("save", "shop.dat could not be written; the previous file stands");
    };
    // The record is encoded during this call, so later price changes need another save. The
    // callback holds the log and not the manager.
    return {{SaveFilePath(), EncodeShopSaveData(BuildSaveData())}, std::move(done)};
}

void ItemManager::SaveData() {
    // In the store what was bought goes to disk only with the money paid for it.
    _file.Save(runtime());
}

Engine::FileResult<ShopSaveData> ItemManager::ReadSaveData(const std::filesystem::path& path, Engine::Log* log) {
    if (path.empty()) return Engine::FileError{Engine::FileErrorKind::Missing, path, "the game is kept in memory"};
    return Engine::LoadStoredFile<ShopSaveData>(path, DecodeShopSaveData, log);
}

void ItemManager::LoadData() {
    // With no data folder, SaveFilePath would yield a bare file name relative to the working
    // directory. The empty path makes ReadSaveData answer Missing instead.
    const std::filesystem::path path = runtime().services().dataFolder.empty() ? std::filesystem::path{} : SaveFilePath();
    // The reading step captures the path and log by value and leaves the manager alone; only the
    // second callback touches its records.
    _file.Load(
        *this, [path, log = runtime().services().log] { return Read(ReadSaveData(path, log)); }, {},
        [this](Read& read) {
            // Two layers are checked: the optional is empty when the worker failed, and the inner
            // result is false when the file could not be read.
            if (read && *read) return ApplySaveData(**read);
            // A missing file is the normal case for a new game, so only other read errors reach
            // the screen.
            if (read && !read->error().IsMissing())
                if (auto* screen = LoadingScreen::Current()) screen->ReportUnreadableFile(read->error().ToString());
            // Runs even without usable data, because the loading screen and listeners wait for the
            // signals at the end of ApplySaveData.
            ApplySaveData({});
        });
}

void ItemManager::ApplySaveData(const ShopSaveData& data) {
    if (data.salePrices) {
        // A save and a catalogue of different lengths share only their first entries: 40 saved
        // prices against 52 products leave the last 12 as authored.
        const std::size_t n = std::min(data.salePrices->size(), product.items.size());
        int repaired = 0;
        for (std::size_t i = 0; i < n; ++i) {
            Item& item = product.items[i];
            // Stored prices are brought into the range the price panel writes: a damaged
            // or foreign file must not set NaN, negative or astronomic prices.
            const float stored = (*data.salePrices)[i];
            item.salePrice = Money::Stored(stored, kMaxSalePrice);
            // NaN equals nothing, so a stored NaN is counted as repaired too.
            if (!(item.salePrice == stored)) ++repaired;
            OnItemPriceChanged.Raise(item.itemType, item.salePrice);
        }
        if (repaired > 0)
            if (auto* log = runtime().services().log)
                log->Warning("shop", std::to_string(repaired) + " sale prices in the shop file were out of range or not to the cent; repaired");
    }
    // Without saved flags the authored ones stand (the starter licence is authored as bought).
    const auto copyFlags = [](const std::optional<std::vector<bool>>& saved, std::vector<License>& list) {
        if (!saved || saved->empty()) return;
        const std::size_t n = std::min(saved->size(), list.size());
        // A saved false also replaces an authored true; entries beyond the saved list keep their
        // authored flag.
        for (std::size_t i = 0; i < n; ++i) list[i].purchased = (*saved)[i];
    };
    copyFlags(data.licenses, shop.shop.licenses);
    copyFlags(data.expends, shop.shop.expansions);

    shop.shop.cashierHire.purchased = data.cashierHire;
    // Must follow the copied expansion flags, which ExpandShop counts to decide how many wall
    // blocks to open.
    if (auto* store = ShopManager::Instance()) store->ExpandShop();
    OnShopDataLoaded.Raise();
    if (updateExpensionPanel) updateExpensionPanel();
    if (auto* screen = LoadingScreen::Current()) screen->DataLoaded(StoredData::Shop);
    // Set last, so code that polls it finds prices and purchases already applied.
    isDataLoaded = true;
}

void ItemManager::Start() {
    // Both callbacks reach the manager through this, so OnDestroy has to leave the file before the
    // object goes away.
    _file.Join({[this] { return SaveAllowed(); }, [this] { return BuildSaveFile(); }});
    LoadData();
}

void ItemManager::OnDestroy() { _file.Leave(); }

void ItemManager::OnApplicationPause(bool paused) { _file.Pause(paused); }

}  // namespace Tillwick::Quillfen
