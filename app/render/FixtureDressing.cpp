// Fixture dressing.
#include "app/render/FixtureDressing.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "catalogue/ItemManager.h"
#include "interaction/Gate.h"
#include "logistics/ProductBox.h"
#include "models/ModelObject.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Localization.h"
#include "scene/world/StoreScene.h"
#include "shelving/Rack.h"

namespace Tillwick::App {

using Engine::Matrix4;
using Engine::Vector3;

namespace {

// Texts further than this are too small to read and are not set.
constexpr float kReadable = 7.0f;

const Vector3 kDarkPlastic(0.16f, 0.17f, 0.18f);
const Vector3 kKraft(0.7f, 0.55f, 0.36f);

struct Out {
    const FixtureDressingInput& in;
    RenderFrame& frame;
    std::vector<WorldTextItem>& texts;

    void Box(const Matrix4& at, const Vector3& centre, const Vector3& size, const Vector3& color, Surface surface = Surface::Plain) {
        DrawInstance d;
        d.mesh = in.cube;
        d.model = at * glm::translate(Matrix4(1.0f), centre) * glm::scale(Matrix4(1.0f), size);
        d.tint = color;
        d.surface = static_cast<float>(surface);
        frame.instances.push_back(d);
    }
    void Text(const Matrix4& at, const std::string& text, float height, const Engine::Color& color) {
        if (text.empty() || glm::length(Vector3(at[3]) - in.eye) > kReadable) return;
        WorldTextItem t;
        t.placement = at;
        t.text = text;
        t.height = height;
        t.color = color;
        texts.push_back(std::move(t));
    }
};

Matrix4 Translate(const Vector3& v) { return glm::translate(Matrix4(1.0f), v); }
Matrix4 TurnY(float degrees) { return glm::rotate(Matrix4(1.0f), glm::radians(degrees), Vector3(0, 1, 0)); }
Matrix4 TurnX(float degrees) { return glm::rotate(Matrix4(1.0f), glm::radians(degrees), Vector3(1, 0, 0)); }

std::string Translated(const char* term) {
    auto* words = Engine::Localizer::Instance();
    return words ? words->Translate(term) : term;
}

// The fixture's transform without its scale, and the top of its collider.
Matrix4 Placement(const Engine::GameObject& o) {
    return Translate(o.transform.position()) * glm::mat4_cast(o.transform.rotation());
}
float TopOf(const Engine::GameObject& o) {
    auto* c = o.GetComponent<Engine::Collider>();
    return c ? c->bounds().max.y - o.transform.position().y : 0.0f;
}

// The till faces the player's side of the counter: a drawer unit with the till on it, its
// display on a post and an open money tray in front; the card reader on its point; paper
// bags folded at the far end.
void Counter(const NamedFixtures& named, Out& out) {
    Engine::GameObject* counter = named.counter.Get();
    if (!counter) return;
    Matrix4 at = Placement(*counter);
    Matrix4 toLocal = glm::inverse(at);
    float top = TopOf(*counter);
    float side = 1;
    if (Engine::GameObject* player = named.playerPoint.Get())
        side = (toLocal * Engine::Vector4(player->transform.position(), 1)).x < 0 ? -1.0f : 1.0f;
    // Local x towards the player, y up from the top, z along the counter.
    Matrix4 till = at * Translate({0.12f * side, top, 0.3f}) * (side < 0 ? TurnY(180) : Matrix4(1.0f));
    out.Box(till, {0, 0.05f, 0}, {0.4f, 0.1f, 0.42f}, {0.22f, 0.23f, 0.25f}, Surface::Metal);
    // The money tray pulled out towards the player, five cups for notes and coins.
    out.Box(till, {0.27f, 0.03f, 0}, {0.18f, 0.05f, 0.38f}, {0.12f, 0.12f, 0.13f}, Surface::Metal);
    for (int i = 0; i < 5; ++i) {
        float z = -0.15f + static_cast<float>(i) * 0.075f;
        out.Box(till, {0.27f, 0.056f, z}, {0.15f, 0.004f, 0.062f}, {0.3f, 0.31f, 0.33f}, Surface::Metal);
    }
    out.Box(till, {0.02f, 0.16f, 0}, {0.28f, 0.12f, 0.3f}, {0.86f, 0.85f, 0.8f}, Surface::Skin);
    // The keypad, tilted a little towards whoever serves.
    Matrix4 keys = till * Translate({0.08f, 0.225f, 0}) * glm::rotate(Matrix4(1.0f), glm::radians(-12.0f), Vector3(0, 0, 1));
    out.Box(keys, {0, 0, 0}, {0.12f, 0.01f, 0.2f}, {0.2f, 0.2f, 0.22f});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.Box(keys, {-0.04f + static_cast<float>(r) * 0.027f, 0.007f, -0.045f + static_cast<float>(c) * 0.045f}, {0.02f, 0.006f, 0.035f},
                    r == 3 && c == 2 ? Vector3(0.3f, 0.7f, 0.35f) : Vector3(0.9f, 0.9f, 0.88f));
    // The display on its post, its lit face towards the player.
    out.Box(till, {-0.08f, 0.27f, 0}, {0.03f, 0.1f, 0.03f}, kDarkPlastic);
    Matrix4 display = till * Translate({-0.08f, 0.37f, 0}) * glm::rotate(Matrix4(1.0f), glm::radians(-15.0f), Vector3(0, 0, 1));
    out.Box(display, {0, 0, 0}, {0.025f, 0.12f, 0.22f}, kDarkPlastic);
    out.Box(display, {0.0135f, 0, 0}, {0.003f, 0.095f, 0.19f}, {0.35f, 0.8f, 0.6f}, Surface::Emissive);
    // The card reader.
    if (Engine::GameObject* reader = named.cardReader.Get()) {
        Matrix4 r = Translate(reader->transform.position()) * glm::mat4_cast(counter->transform.rotation()) *
                    (side < 0 ? TurnY(180) : Matrix4(1.0f));
        out.Box(r, {0, 0.012f, 0}, {0.09f, 0.024f, 0.16f}, kDarkPlastic);
        out.Box(r, {0.0f, 0.0255f, 0.035f}, {0.06f, 0.003f, 0.06f}, {0.4f, 0.65f, 0.9f}, Surface::Emissive);
        for (int i = 0; i < 3; ++i) out.Box(r, {-0.02f + static_cast<float>(i) * 0.02f, 0.026f, -0.045f}, {0.014f, 0.004f, 0.04f}, Vector3(0.75f));
    }
    // Folded paper bags at the end of the counter.
    for (int i = 0; i < 4; ++i)
        out.Box(at, {-0.22f * side, top + 0.004f + static_cast<float>(i) * 0.008f, 1.3f}, {0.2f, 0.007f, 0.3f},
                kKraft * (1.0f - 0.04f * static_cast<float>(i % 2)), Surface::Cardboard);
}

// The shop's laptop open on its desk, its lid towards the shop floor and its screen lit.
void Laptop(const NamedFixtures& named, Out& out) {
    Engine::GameObject* laptop = named.laptop.Get();
    auto* c = laptop ? laptop->GetComponent<Engine::Collider>() : nullptr;
    if (!c) return;
    Engine::Bounds b = c->bounds();
    Matrix4 at = Placement(*laptop);
    float depth = b.Size().z, width = b.Size().x, top = b.max.y - laptop->transform.position().y;
    out.Box(at, {0, top + 0.003f, -0.01f}, {width * 0.85f, 0.004f, depth * 0.4f}, {0.1f, 0.1f, 0.11f});
    // The lid turns about the back edge (+z), leaning back from upright.
    Matrix4 lid = at * Translate({0, top, depth * 0.5f}) * TurnX(-12);
    float h = depth * 0.95f;
    out.Box(lid, {0, h * 0.5f, 0.006f}, {width, h, 0.012f}, {0.28f, 0.29f, 0.31f}, Surface::Metal);
    out.Box(lid, {0, h * 0.52f, -0.0015f}, {width * 0.9f, h * 0.82f, 0.003f}, {0.55f, 0.78f, 0.98f}, Surface::Emissive);
    // The shop's own page on the screen: its green bar and rows of products.
    out.Box(lid, {0, h * 0.86f, -0.0035f}, {width * 0.9f, h * 0.12f, 0.001f}, {0.18f, 0.62f, 0.36f}, Surface::Emissive);
    for (int row = 0; row < 3; ++row)
        out.Box(lid, {0, h * (0.66f - 0.18f * static_cast<float>(row)), -0.0035f}, {width * 0.8f, h * 0.1f, 0.001f}, {0.9f, 0.95f, 1.0f},
                Surface::Emissive);
}

// A lit sign over the door inside, green and reading the store's open word when the gate
// is up, dark red when it is down; read from the shop floor and through the door.
void DoorSign(Engine::Runtime& rt, Out& out) {
    auto* gate = rt.FindObjectOfType<Quillfen::Gate>();
    if (!gate) return;
    const Engine::Transform& t = gate->transform();
    Matrix4 at = Translate(t.position()) * glm::mat4_cast(t.rotation()) * Translate({0, std::min(out.in.ceiling - 0.3f, 2.72f), 0.45f});
    bool open = gate->isOpen;
    Vector3 face = open ? Vector3(0.2f, 0.85f, 0.4f) : Vector3(0.55f, 0.1f, 0.08f);
    out.Box(at, {0, 0, 0}, {0.9f, 0.26f, 0.05f}, {0.1f, 0.1f, 0.11f});
    out.Box(at, {0, 0, 0}, {0.84f, 0.2f, 0.056f}, face, open ? Surface::Emissive : Surface::Plain);
    for (float x : {-0.35f, 0.35f}) out.Box(at, {x, 0.3f, 0}, {0.008f, 0.34f, 0.008f}, Vector3(0.3f), Surface::Metal);
    std::string word = Translated(open ? "StoreSignOpen" : "StoreSignClosed");
    Engine::Color ink = open ? Engine::Color{0.95f, 1, 0.95f, 1} : Engine::Color{0.95f, 0.75f, 0.7f, 1};
    out.Text(at * Translate({0, 0, 0.03f}), word, 0.1f, ink);
    out.Text(at * TurnY(180) * Translate({0, 0, 0.03f}), word, 0.1f, ink);
}

// A board hung from the ceiling over each rack, both faces naming its aisle.
void AisleSigns(Engine::Runtime& rt, Out& out) {
    std::set<const Engine::GameObject*> seen;
    for (Quillfen::Rack* rack : rt.FindObjectsOfType<Quillfen::Rack>()) {
        const Engine::GameObject* root = rack->mainTransform ? rack->mainTransform : rack->gameObject();
        if (!root->activeInHierarchy() || !seen.insert(root).second) continue;
        if (rack->rackType == Quillfen::RackType::Storage) continue;
        float y = out.in.ceiling - 0.55f;
        Matrix4 at = Translate(root->transform.position() + Vector3(0, y, 0)) * glm::mat4_cast(root->transform.rotation());
        out.Box(at, {0, 0, 0}, {1.0f, 0.24f, 0.03f}, {0.14f, 0.36f, 0.3f});
        out.Box(at, {0, -0.105f, 0}, {1.0f, 0.03f, 0.034f}, {0.95f, 0.8f, 0.3f});
        for (float x : {-0.42f, 0.42f}) out.Box(at, {x, 0.335f, 0}, {0.006f, 0.43f, 0.006f}, Vector3(0.35f), Surface::Metal);
        std::string name = Translated(AisleTerm(static_cast<int>(rack->rackType)));
        const Engine::Color ink{0.97f, 0.95f, 0.88f, 1};
        out.Text(at * Translate({0, 0.01f, 0.017f}), name, 0.09f, ink);
        out.Text(at * TurnY(180) * Translate({0, 0.01f, 0.017f}), name, 0.09f, ink);
    }
}

// A shelf's tag reads its price on its face.
void PriceTags(Engine::Runtime& rt, Out& out) {
    for (Quillfen::PriceTag* tag : rt.FindObjectsOfType<Quillfen::PriceTag>()) {
        Engine::GameObject* o = tag->gameObject();
        auto* piece = o->GetComponent<Quillfen::ModelPiece>();
        if (!piece || !o->activeInHierarchy()) continue;
        Matrix4 at = Placement(*o) * Translate({0, 0, piece->size.z * 0.5f + 0.0008f});
        out.Text(at, tag->price3DText, piece->size.y * 0.5f, {0.08f, 0.08f, 0.1f, 1});
    }
}

// A product box's label names what is inside.
void BoxLabels(Engine::Runtime& rt, Out& out) {
    auto* items = Quillfen::ItemManager::Instance();
    if (!items) return;
    for (Quillfen::ProductBox* box : rt.FindObjectsOfType<Quillfen::ProductBox>()) {
        Engine::GameObject* o = box->gameObject();
        if (!o->activeInHierarchy() || box->GetItemType() == Quillfen::ItemType::None) continue;
        if (glm::length(o->transform.position() - out.in.eye) > kReadable) continue;
        Engine::GameObject* label = nullptr;
        for (Engine::GameObject* c : o->children())
            if (c->name == "Label") label = c;
        auto* piece = label ? label->GetComponent<Quillfen::ModelPiece>() : nullptr;
        if (!piece) continue;
        std::string name;
        try {
            name = Translated(items->FindMeItemName(box->GetItemType()).c_str());
        } catch (const std::out_of_range&) {
            continue;
        }
        // Long names are set smaller, down to a least size, then cut at a whole character.
        std::size_t letters = 0;
        for (char c : name) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        const float least = piece->size.y * 0.16f;
        float height = std::clamp(piece->size.x / (static_cast<float>(std::max<std::size_t>(letters, 1)) * 0.75f), least, piece->size.y * 0.3f);
        std::size_t fits = static_cast<std::size_t>(piece->size.x / (height * 0.75f));
        if (letters > fits && fits > 3) {
            std::size_t cut = 0, kept = 0;
            while (cut < name.size() && kept < fits - 1) {
                ++cut;
                while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) ++cut;
                ++kept;
            }
            name = name.substr(0, cut) + ".";
        }
        out.Text(Placement(*label) * Translate({0, 0, piece->size.z * 0.5f + 0.0008f}), name, height, {0.98f, 0.97f, 0.94f, 1});
    }
}

}  // namespace

const char* AisleTerm(int rackType) {
    switch (static_cast<Quillfen::RackType>(rackType)) {
        case Quillfen::RackType::VegetableRack: return "ShopFilterProduce";
        case Quillfen::RackType::DryRack: return "ShopFilterDry";
        case Quillfen::RackType::Fridge: return "ShopFilterChilled";
        case Quillfen::RackType::Freezer: return "ShopFilterFrozen";
        default: return "ShopFilterAll";
    }
}

void NamedFixtures::Find(Engine::Runtime& runtime) {
    auto find = [&](Engine::Ref<Engine::GameObject>& ref, const char* name) {
        if (!ref) ref = runtime.Find(name);
    };
    find(counter, Quillfen::StoreNames::CashCounter);
    find(playerPoint, Quillfen::StoreNames::PlayerPoint);
    find(cardReader, Quillfen::StoreNames::CardReader);
    find(laptop, Quillfen::StoreNames::Laptop);
}

void AddFixtureDressing(Engine::Runtime& runtime, NamedFixtures& fixtures, const FixtureDressingInput& in, RenderFrame& frame,
                        std::vector<WorldTextItem>& texts) {
    Out out{in, frame, texts};
    Counter(fixtures, out);
    Laptop(fixtures, out);
    DoorSign(runtime, out);
    AisleSigns(runtime, out);
    PriceTags(runtime, out);
    BoxLabels(runtime, out);
}

}  // namespace Tillwick::App
