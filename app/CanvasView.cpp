// The canvas drawn and pressed.
#include "app/CanvasView.h"

#include "app/SpriteDrawing.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::App {

namespace {

// Draws the widget tree with ImGui and feeds presses back into it. Draw clears the lists of the
// last frame, then DrawWidget goes down the tree, parents before children, passing the opacity
// along and noting each drawn button, toggle and slider in _interactive. Only after that does
// Interact run over the list from its end, filling _hitRects and _pressed. HasWidgetAt,
// DrawnForPresses and Pressed read those two lists, so their answers describe the latest Draw.
ImU32 ToImColor(const Engine::Color& c, float alpha) {
    return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

}  // namespace

// Must be called inside an ImGui frame. With acceptInput false the widgets are drawn as usual but
// no hit rectangles or presses are recorded.
void CanvasView::Draw(Engine::UICanvas& canvas, const TextLayout& text, const Engine::GameObject* skip, bool acceptInput) {
    _canvas = &canvas;
    _text = &text;
    _acceptInput = acceptInput;
    _interactive.clear();
    _hitRects.clear();
    _pressed.clear();
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    _frame = FitCanvas(Engine::Vector2(screen.x, screen.y), canvas.referenceSize, _uiScale);
    // Written back so that the canvas object holds the same scale as the drawing.
    canvas.scaleFactor = _frame.scale;
    _fit = PanelFit{};
    for (Engine::GameObject* child : canvas.gameObject()->children()) DrawWidget(*child, 1, skip);
    // Presses go to the topmost widget: the last drawn.
    for (std::size_t i = _interactive.size(); i-- > 0;) Interact(*_interactive[i].object, _interactive[i].a, _interactive[i].b, static_cast<int>(i));
}

// The panel's fit works in canvas units and so comes before the window scale. With no fit and a
// scale of 1.5, a widget at x 100 with width 200 spans pixels 150 to 450.
void CanvasView::ToWindow(const Engine::Rect& r, ImVec2& a, ImVec2& b) const {
    const Engine::Rect f = _fit.Apply(r);
    a = ImVec2(f.x * _frame.scale, f.y * _frame.scale);
    b = ImVec2((f.x + f.width) * _frame.scale, (f.y + f.height) * _frame.scale);
}

void CanvasView::DrawWidget(Engine::GameObject& o, float parentAlpha, const Engine::GameObject* skip) {
    // Leaves out the whole subtree, so nothing beneath a skipped or inactive object can be pressed
    // either.
    if (&o == skip || !o.activeSelf()) return;
    float alpha = parentAlpha;
    // Opacity multiplies down the tree: a group at 0.5 inside another at 0.5 is drawn at 0.25.
    if (auto* group = o.GetComponent<Engine::CanvasGroup>()) alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    auto* rect = o.GetComponent<Engine::RectTransform>();
    // A panel too big for the window's canvas (a large UI scale, a small window) is drawn
    // shrunk into it with everything on it.
    const PanelFit outer = _fit;
    // Tried only while no fit is in force. Once a panel is shrunk or moved, panels nested in it
    // follow along and are not fitted a second time.
    if (rect && _fit.identity() && IsPanel(o, _frame.size)) _fit = FitPanel(PanelBounds(o, _frame.size), _frame.size);
    const float scale = _frame.scale * _fit.scale;
    // A widget this faint is neither drawn nor added to _interactive. Objects without a
    // RectTransform show nothing themselves, but their children are still visited.
    if (rect && alpha > 0.003f) {
        Engine::Rect r = rect->CanvasRect(_frame.size);
        ImVec2 a, b;
        ToWindow(r, a, b);
        ImDrawList* draw = ImGui::GetBackgroundDrawList();
        if (r.width > 0 && r.height > 0) {
            auto* image = o.GetComponent<Engine::Image>();
            // Stays null if there is no name, no sprite source or no match; the image is then
            // drawn as a plain rectangle in its colour.
            const Engine::Sprite* sprite = image && !image->sprite.empty() && _canvas->sprites ? _canvas->sprites->Find(image->sprite) : nullptr;
            if (sprite && image->color.a > 0) {
                // Turned about the screen's axis only: the angle straight from the quaternion.
                const Engine::Quaternion q = o.transform.localRotation();
                // For a turn about z the quaternion holds the sine and cosine of half the angle,
                // so z = w = 0.707 gives 2 * 45 = 90 degrees.
                DrawSprite(*draw, *sprite, a, b, 2 * std::atan2(q.z, q.w) * 57.2957795f, image->color, alpha, image->fillAmount);
            } else if (image && image->color.a > 0) {
                // The radius is held to half the shorter side: 16 on a box of 100x20 pixels
                // becomes 10.
                float rounding = std::min(image->cornerRadius * scale, std::min(b.x - a.x, b.y - a.y) / 2);
                // Only the right end moves, so a bar 200 pixels wide with fillAmount 0.25 is drawn
                // 50 wide.
                ImVec2 end(a.x + (b.x - a.x) * std::clamp(image->fillAmount, 0.0f, 1.0f), b.y);
                draw->AddRectFilled(a, end, ToImColor(image->color, alpha), rounding);
            }
            if (auto* slider = o.GetComponent<Engine::Slider>()) {
                float t = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
                // The track is a quarter of the height but at least 4 pixels: 10 for a slider 40
                // high, 4 for one 12 high.
                float midY = (a.y + b.y) / 2, thick = std::max(4.0f, (b.y - a.y) * 0.25f);
                draw->AddRectFilled(ImVec2(a.x, midY - thick / 2), ImVec2(b.x, midY + thick / 2), ToImColor({1, 1, 1, 0.25f}, alpha), thick / 2);
                draw->AddRectFilled(ImVec2(a.x, midY - thick / 2), ImVec2(a.x + (b.x - a.x) * t, midY + thick / 2), ToImColor({0.31f, 0.76f, 0.97f, 1}, alpha),
                                    thick / 2);
                draw->AddCircleFilled(ImVec2(a.x + (b.x - a.x) * t, midY), (b.y - a.y) * 0.45f, ToImColor(Engine::kWhite, alpha));
            }
            if (auto* toggle = o.GetComponent<Engine::Toggle>(); toggle && toggle->isOn())
                draw->AddRect(a, b, ToImColor({1, 0.85f, 0.3f, 1}, alpha), 6 * scale, 0, 3 * scale);
        }
        Engine::Rect authored = rect->LayoutRect(_frame.size);
        // How much the widget is scaled at present, from its shown height against its laid-out
        // height. One laid out 40 high and shown 20 high gets text at half size; a laid-out height
        // of zero counts as unscaled.
        float shownScale = authored.height > 0 ? r.height / authored.height : 1;
        if (auto* text = o.GetComponent<Engine::Text>(); text && !text->text.empty() && text->color.a > 0 && shownScale > 0.05f) {
            const std::string& shown = _shaper.Shape(text->text, text->rightToLeft);
            const float size = TextLayout::ReadableSize(shown, text->fontSize * scale * shownScale);
            // The box may be narrower than a pixel, so the wrap width is kept at 1 or more.
            const float wrap = std::max(1.0f, b.x - a.x);
            const TextBlock block = _text->Lay(shown, size, wrap, text->rightToLeft);
            Engine::TextAlignment align = text->alignment;
            // Right-to-left text starts at the right where left-to-right text starts at the left.
            if (text->rightToLeft && align == Engine::TextAlignment::Left) align = Engine::TextAlignment::Right;
            const TextAlign lineAlign = align == Engine::TextAlignment::Center ? TextAlign::Centre
                                        : align == Engine::TextAlignment::Right ? TextAlign::Right
                                                                                : TextAlign::Left;
            // Centred on the box's height. Text taller than its box spills out equally above and
            // below: 30 in a box of 20 starts 5 pixels higher.
            const float boxWidth = b.x - a.x, x = a.x, y = (a.y + b.y - block.height()) / 2;
            // The shadow goes first so that the text covers it.
            _text->Draw(*draw, block, ImVec2(x + 1.5f, y + 1.5f), boxWidth, lineAlign, ToImColor({0, 0, 0, 0.45f}, alpha));
            _text->Draw(*draw, block, ImVec2(x, y), boxWidth, lineAlign, ToImColor(text->color, alpha));
            // Bold is the same text drawn again 0.8 pixels to the right.
            if (text->bold) _text->Draw(*draw, block, ImVec2(x + 0.8f, y), boxWidth, lineAlign, ToImColor(text->color, alpha));
        }
        if (auto* particles = o.GetComponent<Engine::ParticleEffect>(); particles && particles->playCount > 0) {
            // A second of falling confetti after each play.
            double age = o.runtime().time().realTime - particles->lastPlayTime;
            if (age >= 0 && age < 1.5) {
                // Every piece's place, speed and colour come from its index and the age, so no
                // state is kept between frames. Piece 1 starts at 0.618 of the width with speed
                // 0.87, and after one second has fallen 0.87 of the height.
                for (int i = 0; i < 60; ++i) {
                    float fx = std::fmod(i * 0.6180339f, 1.0f), speed = 0.5f + std::fmod(i * 0.37f, 0.5f);
                    float px = a.x + (b.x - a.x) * fx;
                    float py = a.y + static_cast<float>(age) * speed * (b.y - a.y);
                    Engine::Color c{std::fmod(i * 0.31f, 1.0f), std::fmod(i * 0.57f, 1.0f), std::fmod(i * 0.83f, 1.0f), 1};
                    // The factor 1.5 - age is above 1 for the first half second and gets clamped,
                    // so at full opacity the pieces stay solid until 0.5 s and then fade out.
                    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(px, py), ImVec2(px + 8 * scale, py + 5 * scale),
                                                                  ToImColor(c, alpha * static_cast<float>(1.5 - age)));
                }
            }
        }
        // Added before the children are visited, so a button inside another comes later in the
        // list and takes the press first.
        if (o.GetComponent<Engine::Button>() || o.GetComponent<Engine::Toggle>() || o.GetComponent<Engine::Slider>()) _interactive.push_back({&o, a, b});
    }
    bool clip = rect && o.GetComponent<Engine::RectMask>();
    if (clip) {
        ImVec2 a, b;
        ToWindow(rect->CanvasRect(_frame.size), a, b);
        // The final true intersects this rectangle with the clip already in force, so a mask
        // inside a mask can only narrow it. The push needs its matching pop after the children.
        ImGui::GetBackgroundDrawList()->PushClipRect(a, b, true);
    }
    for (Engine::GameObject* child : o.children()) DrawWidget(*child, alpha, skip);
    if (clip) ImGui::GetBackgroundDrawList()->PopClipRect();
    // Puts back the fit from before this widget, or its siblings would be scaled with it.
    _fit = outer;
}

// Left and top edges belong to a rectangle, right and bottom ones don't, so two widgets sharing an
// edge never both claim a point.
bool CanvasView::HasWidgetAt(float x, float y) const {
    for (const HitRect& r : _hitRects)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    return false;
}

// Gives the widget's rectangle in window pixels. On false the four outputs are left untouched.
bool CanvasView::DrawnForPresses(const Engine::GameObject& widget, float& x0, float& y0, float& x1, float& y1) const {
    for (const HitRect& r : _hitRects)
        if (r.widget == &widget) {
            x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
            return true;
        }
    return false;
}

// Compares addresses, so it asks about this very object, not one with an equal name.
bool CanvasView::Pressed(const Engine::GameObject& widget) const {
    return std::find(_pressed.begin(), _pressed.end(), &widget) != _pressed.end();
}

void CanvasView::Interact(Engine::GameObject& o, ImVec2 a, ImVec2 b, int id) {
    if (!_acceptInput || !Engine::ReceivesInput(&o)) return;
    // Drops widgets squeezed to almost nothing; it also keeps the slider's division by the width
    // below away from zero.
    if (b.x - a.x < 2 || b.y - a.y < 2) return;
    _hitRects.push_back({a.x, a.y, b.x, b.y, &o});
    // An invisible window over the widget, so ImGui tells the game the pointer is on the UI.
    std::string name = "##widget" + std::to_string(id);
    // Position, size and background settings apply to the next Begin, so they have to come before
    // it.
    ImGui::SetNextWindowPos(a);
    ImGui::SetNextWindowSize(ImVec2(b.x - a.x, b.y - a.y));
    ImGui::SetNextWindowBgAlpha(0);
    // Without padding the invisible button fills the window to its edges.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground;
    if (ImGui::Begin(name.c_str(), nullptr, flags)) {
        ImGui::InvisibleButton("##hit", ImVec2(b.x - a.x, b.y - a.y));
        if (auto* button = o.GetComponent<Engine::Button>()) {
            // Hold runs when the button goes down and Release when ImGui lets go of it, so a
            // button can act for as long as it is held. It is listed as pressed only in the frame
            // it goes down, and only if Hold accepts.
            if (ImGui::IsItemActivated() && button->Hold()) _pressed.push_back(&o);
            if (ImGui::IsItemDeactivated()) button->Release();
        } else if (auto* toggle = o.GetComponent<Engine::Toggle>()) {
            if (ImGui::IsItemClicked() && toggle->Press()) _pressed.push_back(&o);
        } else if (auto* slider = o.GetComponent<Engine::Slider>(); slider && slider->interactable && ImGui::IsItemActive()) {
            // On a slider 200 pixels wide with values 0 to 10, a pointer 50 pixels in gives t =
            // 0.25 and the value 2.5. Dragging beyond an end keeps the item active, and the clamp
            // holds the value at that end.
            float t = (ImGui::GetIO().MousePos.x - a.x) / (b.x - a.x);
            slider->SetValue(slider->minValue + std::clamp(t, 0.0f, 1.0f) * (slider->maxValue - slider->minValue));
            // A held slider is listed in every frame, unlike a button or toggle.
            _pressed.push_back(&o);
        }
    }
    // ImGui wants End after every Begin, even one that returned false, so this and the style pop
    // stand outside the if.
    ImGui::End();
    ImGui::PopStyleVar();
}

}  // namespace Tillwick::App
