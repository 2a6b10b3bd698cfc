// The change the player counts out, as coins and notes on the counter: a pool of money
// pieces with their faces, thrown from the tray with some scatter and stacking up, flying
// back when taken back, returned to the pool when the sale is done. The pieces follow the
// money tray's list of thrown pieces, so what lies on the counter is always what the tray
// counts.
#pragma once

#include <string>
#include <vector>

#include "checkout/CheckoutFlight.h"
#include "checkout/CheckoutTypes.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {

struct ModelLibrary;
class MoneyTray;

// The faces of the money: the step between two faces in the coin and note strips, and the
// strips themselves as one colour per face (cent 1 to 50, dollar 1 to 50).
struct MoneySettings {
    Engine::Vector2 perCoinTextureOffset{0.2f, 0};
    Engine::Vector2 perNoteTextureOffset{0.2f, 0};
    std::vector<Engine::Color> coinFaces{{0.72f, 0.45f, 0.20f, 1}, {0.75f, 0.75f, 0.75f, 1}, {0.82f, 0.82f, 0.80f, 1}, {0.70f, 0.72f, 0.74f, 1},
                                         {0.88f, 0.75f, 0.30f, 1}};
    std::vector<Engine::Color> noteFaces{{0.56f, 0.75f, 0.56f, 1}, {0.56f, 0.66f, 0.85f, 1}, {0.88f, 0.69f, 0.44f, 1}, {0.44f, 0.75f, 0.63f, 1},
                                         {0.82f, 0.50f, 0.50f, 1}};
};
// Reads assets/checkout/money.json's text; wrong entries are named and keep their defaults.
MoneySettings ParseMoneySettings(const std::string& json, const std::string& origin, std::vector<std::string>& errors);

// One coin or note. Exactly one of its two meshes shows.
class CurrencyProp : public Engine::Component {
public:
    Engine::GameObject* coinMeshRend = nullptr;
    Engine::GameObject* currencyNoteMeshRend = nullptr;
    // The value printed on the face ("25", "$5"), read from above.
    Engine::Text* faceLabel = nullptr;
    Engine::Vector2 perCoinTextureOffset{0.2f, 0};
    Engine::Vector2 perNoteTextureOffset{0.2f, 0};
    bool isCoin = false;
    CurrencyPanelButtonType currencyType = CurrencyPanelButtonType::Dollar1;
    // Where the shown mesh's face strip is read from: k times the step between faces.
    Engine::Vector2 textureOffset{0};
    const MoneySettings* faces = nullptr;
    CheckoutFlight flight;

    // A denomination shows its face. Enter and Clear are logged "Invalid Currency" and show a
    // one-dollar note; anything else that is not a denomination is refused.
    bool SetValue(CurrencyPanelButtonType type);

protected:
    void Update() override;
};

class MoneyProps : public Engine::Component {
public:
    static constexpr float kThrowSpeed = 6.0f;
    static constexpr float kThrowHeight = 0.3f;
    static constexpr float kStackStep = 0.002f;
    static constexpr float kCoinScatter = 0.05f;
    static constexpr float kNoteScatter = 0.005f;
    static constexpr float kExtraYawDegrees = 25.0f;

    // Where pieces leave the tray and where they land; the pool's container keeps the idle
    // pieces. Set by whoever places the money on a counter.
    Engine::GameObject* throwStartPoint = nullptr;
    Engine::GameObject* throwEndPoint = nullptr;
    Engine::GameObject* poolContainer = nullptr;
    const ModelLibrary* models = nullptr;
    MoneySettings settings;

    std::vector<CurrencyProp*> thrownCurrencyProps;

    // One piece from the pool (a new one when it is empty) onto the counter.
    CurrencyProp* ThrowCurrencyProp(CurrencyPanelButtonType type);
    // The last thrown piece flies back to the tray, then into the pool.
    bool UndoLastThrownCurrencyProp();
    // Every thrown piece into the pool at once (the sale is done).
    void ReturnAllToPool();
    // Throws and takes back until the counter holds what the tray counts, in order.
    void FollowTray(const MoneyTray& tray);
    int PoolSize() const { return static_cast<int>(_pool.size()); }
    int PiecesMade() const { return _made; }

private:
    std::vector<CurrencyProp*> _pool;
    std::vector<Engine::Ref<CurrencyProp>> _flyingBack;
    int _made = 0;
    CurrencyProp* Take();
    void ToPool(CurrencyProp* piece);
};

}  // namespace Tillwick::Quillfen
