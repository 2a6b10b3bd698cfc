// Coins and notes on the counter.
#include "checkout/MoneyProps.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "checkout/AuthoredColor.h"
#include "checkout/MoneyTray.h"
#include "models/ModelObject.h"
#include "platform/runtime/Debugger.h"
#include "platform/runtime/Runtime.h"
#include "platform/storage/JsonEntry.h"

namespace Tillwick::Quillfen {

namespace {

// Shows the thrown change as coins and notes that fly between the tray and the counter. FollowTray
// compares the pieces on the counter with the tray's list and throws or takes back the difference.
// A thrown piece comes from the pool or is built, gets its denomination's look and starts a flight
// that its own Update steps. A piece taken back leaves the thrown list at once, but reaches the
// pool only when its flight ends or everything is returned.
constexpr int kFacesPerStrip = 5;

// Colours gather in a local list and replace the faces only when all five are valid, so one bad
// entry leaves the whole default strip in place. A missing key also keeps the defaults.
void ReadFaces(const Engine::JsonEntry& e, const nlohmann::json& j, const char* key, std::vector<Engine::Color>& faces) {
    const nlohmann::json* list = e.List(key, false);
    if (!list) return;
    std::vector<Engine::Color> read;
    for (const auto& v : *list) {
        Engine::Color c;
        if (!v.is_string() || !ParseAuthoredColor(v.get<std::string>(), c)) {
            e.Error(std::string("'") + key + "' must list colours \"#rrggbb\"");
            return;
        }
        read.push_back(c);
    }
    if (read.size() != kFacesPerStrip) {
        e.Error(std::string("'") + key + "' must list 5 faces");
        return;
    }
    (void)j;
    faces = std::move(read);
}

// Only the parts marked as a face take the colour; the rest of the model keeps its own.
void ShowFace(Engine::GameObject* mesh, const Engine::Color& color) {
    if (!mesh) return;
    for (Engine::GameObject* part : FindByRole(mesh, PartRole::Face))
        if (auto* piece = part->GetComponent<ModelPiece>()) piece->color = color;
}

}  // namespace

MoneySettings ParseMoneySettings(const std::string& json, const std::string& origin, std::vector<std::string>& errors) {
    MoneySettings s;
    // Parsing without exceptions gives a discarded value for broken text, which is reported, and
    // the default settings are returned.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded()) {
        errors.push_back(origin + ": not JSON");
        return s;
    }
    Engine::JsonEntry e(j, origin, errors, {"perCoinTextureOffset", "perNoteTextureOffset", "coinFaces", "noteFaces"});
    if (!e.ok()) return s;
    s.perCoinTextureOffset = e.Vector<2>("perCoinTextureOffset", s.perCoinTextureOffset, false);
    s.perNoteTextureOffset = e.Vector<2>("perNoteTextureOffset", s.perNoteTextureOffset, false);
    ReadFaces(e, j, "coinFaces", s.coinFaces);
    ReadFaces(e, j, "noteFaces", s.noteFaces);
    return s;
}

// Sets everything that depends on the denomination together, since a pooled piece may have shown
// another one before. A refused type returns before anything is changed.
bool CurrencyProp::SetValue(CurrencyPanelButtonType type) {
    if (type == CurrencyPanelButtonType::Enter || type == CurrencyPanelButtonType::Clear) {
        Debugger::LogError("Invalid Currency");
        type = CurrencyPanelButtonType::Dollar1;
    } else if (!IsDenomination(type)) {
        Debugger::LogError("Not a denomination: " + std::to_string(static_cast<int>(type)));
        return false;
    }
    currencyType = type;
    isCoin = IsCoin(type);
    // The position within its own strip: notes start at value 5, so the $5 note, value 6, becomes
    // k = 1 and its offset is one note step.
    const int k = isCoin ? static_cast<int>(type) : static_cast<int>(type) - 5;
    textureOffset = static_cast<float>(k) * (isCoin ? perCoinTextureOffset : perNoteTextureOffset);
    if (coinMeshRend) coinMeshRend->SetActive(isCoin);
    if (currencyNoteMeshRend) currencyNoteMeshRend->SetActive(!isCoin);
    if (faceLabel) {
        static constexpr const char* kLabels[] = {"1", "5", "10", "25", "50", "$1", "$5", "$10", "$20", "$50"};
        // The labels are indexed by the denomination's value, so their order must match the
        // enum's.
        faceLabel->text = kLabels[static_cast<int>(type)];
        faceLabel->fontSize = isCoin ? 7.0f : 12.0f;
        // Just above the face, lying flat, read by the player from the counter's +x side.
        Engine::Transform& at = faceLabel->gameObject()->transform;
        at.SetLocalPosition({isCoin ? 0.0f : 0.02f, isCoin ? 0.0026f : 0.0013f, 0});
        at.SetLocalRotation(Engine::AngleAxisDegrees(90, {0, 1, 0}) * Engine::AngleAxisDegrees(-90, {1, 0, 0}));
    }
    if (faces) {
        const auto& strip = isCoin ? faces->coinFaces : faces->noteFaces;
        // The settings can be changed from outside, so a strip that is too short leaves the mesh's
        // colour as it was.
        if (k < static_cast<int>(strip.size())) ShowFace(isCoin ? coinMeshRend : currencyNoteMeshRend, strip[static_cast<std::size_t>(k)]);
    }
    return true;
}

void CurrencyProp::Update() { flight.Step(transform(), runtime().time().deltaTime); }

// Reuses the piece pooled last and builds one only when the pool is empty. A reused piece still
// has its old denomination, place and parent, which the caller must set again.
CurrencyProp* MoneyProps::Take() {
    if (!_pool.empty()) {
        CurrencyProp* piece = _pool.back();
        _pool.pop_back();
        return piece;
    }
    Engine::GameObject* object = runtime().CreateObject("Money#" + std::to_string(++_made), gameObject());
    auto* piece = object->AddComponent<CurrencyProp>();
    piece->coinMeshRend = BuildNamedModel(runtime(), models, kCoinModel, object);
    piece->currencyNoteMeshRend = BuildNamedModel(runtime(), models, kNoteModel, object);
    piece->perCoinTextureOffset = settings.perCoinTextureOffset;
    piece->perNoteTextureOffset = settings.perNoteTextureOffset;
    // The faces are read through this pointer at each SetValue, while the two offsets above are
    // copied once. A later change to the offsets therefore does not reach pieces already made.
    piece->faces = &settings;
    piece->faceLabel = runtime().CreateObject("FaceLabel", object)->AddComponent<Engine::Text>();
    piece->faceLabel->color = {0.12f, 0.14f, 0.12f, 1};
    piece->faceLabel->bold = true;
    return piece;
}

// The flight is stopped before the piece is hidden and pooled, so an old flight cannot move it
// once it is taken again. The caller must already have dropped the piece from its lists, or clear
// them afterwards.
void MoneyProps::ToPool(CurrencyProp* piece) {
    piece->flight.Stop();
    Engine::GameObject* o = piece->gameObject();
    o->transform.SetParent(poolContainer ? &poolContainer->transform : &transform(), false);
    o->SetActive(false);
    _pool.push_back(piece);
}

CurrencyProp* MoneyProps::ThrowCurrencyProp(CurrencyPanelButtonType type) {
    if (!IsDenomination(type)) return nullptr;
    CurrencyProp* piece = Take();
    Engine::GameObject* o = piece->gameObject();
    o->transform.SetParent(&transform(), false);
    o->SetActive(true);
    // The value must be set before the scatter is chosen below, because this call decides whether
    // the piece is a coin.
    piece->SetValue(type);
    Engine::Transform& start = throwStartPoint ? throwStartPoint->transform : transform();
    Engine::Transform& end = throwEndPoint ? throwEndPoint->transform : transform();
    o->transform.SetPositionAndRotation(start.position(), start.rotation());
    thrownCurrencyProps.push_back(piece);
    Engine::Random& random = runtime().random();
    const float scatter = piece->isCoin ? kCoinScatter : kNoteScatter;
    Engine::Vector3 to = end.position();
    to.x += random.Range(-scatter, scatter);
    to.z += random.Range(-scatter, scatter);
    // Each piece of the sale lies a little higher than the one before.
    to.y += kStackStep * static_cast<float>(thrownCurrencyProps.size());
    const Engine::Quaternion yaw = Engine::AngleAxisDegrees(random.Range(-kExtraYawDegrees, kExtraYawDegrees), Engine::Vectors::Up());
    piece->flight.Begin(o->transform, to, yaw * end.rotation(), kThrowSpeed, kThrowHeight);
    return piece;
}

// The piece leaves the thrown list before it flies, so the next comparison with the tray no longer
// counts it, and a new throw cannot reuse it until it lands.
bool MoneyProps::UndoLastThrownCurrencyProp() {
    if (thrownCurrencyProps.empty()) return false;
    CurrencyProp* piece = thrownCurrencyProps.back();
    thrownCurrencyProps.pop_back();
    Engine::Transform& start = throwStartPoint ? throwStartPoint->transform : transform();
    piece->flight.Begin(piece->transform(), start.position(), start.rotation(), kThrowSpeed, kThrowHeight, [this, piece] {
        // The piece must leave this list as it enters the pool; otherwise ReturnAllToPool could
        // pool it a second time and two throws would share one piece.
        std::erase_if(_flyingBack, [piece](const Engine::Ref<CurrencyProp>& r) { return r.Get() == piece; });
        ToPool(piece);
    });
    _flyingBack.emplace_back(piece);
    return true;
}

// Pieces still flying back are in neither the thrown list nor the pool, so they are gathered from
// their own list.
void MoneyProps::ReturnAllToPool() {
    for (CurrencyProp* piece : thrownCurrencyProps) ToPool(piece);
    thrownCurrencyProps.clear();
    for (auto& ref : _flyingBack)
        if (CurrencyProp* piece = ref.Get()) ToPool(piece);
    _flyingBack.clear();
}

// Keeps the longest matching start and redoes the rest. With 5c, 25c, $1 on the counter and 5c, $1
// in the tray, only the 5c stays: two pieces fly back and a new $1 is thrown. When both lists
// agree nothing moves.
void MoneyProps::FollowTray(const MoneyTray& tray) {
    const auto& thrown = tray.Thrown();
    std::size_t same = 0;
    while (same < thrownCurrencyProps.size() && same < thrown.size() && thrownCurrencyProps[same]->currencyType == thrown[same]) ++same;
    while (thrownCurrencyProps.size() > same) UndoLastThrownCurrencyProp();
    for (std::size_t i = same; i < thrown.size(); ++i) ThrowCurrencyProp(thrown[i]);
}

}  // namespace Tillwick::Quillfen
