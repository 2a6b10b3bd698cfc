// Every box lying in the store or held by the player: deliveries dropped at the spawn
// points, the box list, the box file "/box.dat" written behind the start-up gates and read
// back at start.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ItemType.h"
#include "catalogue/StorageType.h"
#include "core/AbstractSingleton.h"
#include "core/SavedPart.h"
#include "core/StoreSaver.h"
#include "logistics/BoxFile.h"
#include "logistics/BoxList.h"
#include "logistics/OrderSystem.h"
#include "platform/runtime/Math.h"

namespace Tillwick::Engine {
class AnimatorController;
class GameObject;
class Log;
}  // namespace Tillwick::Engine

namespace Tillwick::Quillfen {

class Box;
class ProductBox;
class FurnitureBox;
class RackProduction;
struct Model;
struct ModelLibrary;

struct BoxesData {
    StorageType storageType = StorageType::None;
    const Model* box = nullptr;
};

// What a read of the box file gave: nothing (no file), the boxes, or a file set aside.
struct BoxFileLoad {
    std::optional<std::vector<BoxData>> boxes;
    std::string problem;  // why the file could not be used; it was moved aside
};

class BoxManager : public AbstractSingleton<BoxManager>, public IOrderDelivery {
public:
    float animMultiplier = 1;
    std::vector<BoxesData> boxes;  // one per storage-type bit; 15 is the crate
    Engine::GameObject* SpawnPointsHolder = nullptr;
    BoxList boxesWeHave;  // the world list, in creation order
    std::vector<Engine::Vector2> spawnPoints;
    bool doWeHaveChange = false;
    int pointindex = -1;
    std::string loadProblem;  // shown by the loading screen: the box file was unreadable
    // A full box made from nothing (a delivery, the tutorial's box, a developer's): stock
    // entering the store, told before anything can take from it.
    Event<const ProductBox&> OnStockEntered;

    std::shared_ptr<const ModelLibrary> models;
    std::shared_ptr<const Engine::AnimatorController> lidController;

    // Sets the models from the library (boxes by storage type).
    void SetModels(std::shared_ptr<const ModelLibrary> library);

    // An order arrived: `count` boxes at the next spawn point, then a save.
    void CreateBoxWithItem(ItemType type, int count, int orderPosition) override;
    void CreateBoxWithFurniture(int furnitureIndex, int count, int orderPosition) override;
    // One full box at the model's own place, listed (tutorial, developer tools).
    ProductBox* CreateBoxWithItem(ItemType type, int index);
    // A box for a storage shelf: not listed.
    ProductBox* CreateImmediateBox(ItemType type, int count, bool isOpen);
    // A rack being built goes back into its crate, 2 units above `position`.
    FurnitureBox* CreateImmediateBox(RackProduction* rack, Engine::Vector3 position, Engine::Vector3 rotationDegrees);
    FurnitureBox* CreateImmediateBox(RackType rackType, VariationType variation, Engine::Vector3 position, Engine::Vector3 rotationDegrees);

    void RemoveBox(Box* box);         // thrown away or opened as a crate: marked dumping
    void RemoveBox(ProductBox* box);  // set on a storage shelf
    void AddProductionBox(ProductBox* box);
    void WeHaveChanged(bool) { doWeHaveChange = true; }
    void ClearBoxes();
    void ClearBoxesEmpty();
    void BulkBoxes();
    // A destroyed box leaves the list whatever destroyed it.
    void Forget(Box* box);

    const Model* BoxModel(ItemType type) const;
    const Model* BoxModel(StorageType type) const;
    static int GetIndex(StorageType type);

    // Writes the box file when forced or anything changed since start; otherwise saves the
    // order queue. Boxes are marked saved once the file is on disk.
    void SaveData(bool forced);
    std::vector<BoxData> BuildSaveData() const;
    // The box file with the order queue told of it; its done marks what it delivered.
    StoreSaver::File BuildSaveFile();
    std::filesystem::path SaveFilePath() const;
    static BoxFileLoad ReadSaveData(const std::filesystem::path& path, Engine::Log* log = nullptr);
    void LoadData();
    void PopulateData(const std::optional<std::vector<BoxData>>& data);

    // The boxes whose number is `id`, for the console.
    Box* FindBox(long long id) const;

    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    static constexpr double kNoSaveSeconds = StoreSaver::kNoSaveSeconds;

private:
    int _unpaidInBoxesWritten = 0;
    void ReadSpawnPoints();
    Engine::Vector2 NextSpawnPoint();
    ProductBox* MakeProductBox(ItemType type, const Engine::Vector3& position, const Engine::Quaternion& rotation);
    FurnitureBox* MakeCrate(const Engine::Vector3& position, const Engine::Quaternion& rotation);
    Engine::GameObject* MakeBoxObject(const Model* model, const std::string& name, const Engine::Vector3& position, const Engine::Quaternion& rotation);
    void List(Box* box);
    bool SaveAllowed() const;
    long long _nextBoxId = 1;
    SavedPart<BoxFileLoad> _file{StoreSaver::Part::Boxes};
};

}  // namespace Tillwick::Quillfen
