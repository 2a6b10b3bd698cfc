// The HUD.
#include "app/Hud.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>

#include "app/PlayerDriver.h"
#include "platform/runtime/GameObject.h"
#include "platform/widgets/Localization.h"
#include "platform/widgets/Widgets.h"
#include "scene/GameFace.h"

namespace Tillwick::App {

namespace {

// These flags leave mouse input on; DrawToasts adds NoInputs so its window never takes a click.
constexpr ImGuiWindowFlags kOverlay = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

ImVec2 Screen() { return ImGui::GetIO().DisplaySize; }

// GetColorU32 also multiplies in the current ImGui style's alpha, so a faded style fades these
// colours too.
ImU32 Rgba(float r, float g, float b, float a = 1) { return ImGui::GetColorU32(ImVec4(r, g, b, a)); }

// The splash screen's own Latin lines in a given font, centred on a point with a soft shadow.
void SplashText(ImDrawList* draw, ImFont* font, float size, ImVec2 at, const char* text, ImU32 color) {
    // The huge maximum width and the zero wrap width keep the text on its own lines, however
    // narrow the window is.
    ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text);
    ImVec2 p(at.x - extent.x / 2, at.y - extent.y / 2);
    draw->AddText(font, size, ImVec2(p.x + 1.5f, p.y + 1.5f), Rgba(0, 0, 0, 0.5f), text);
    draw->AddText(font, size, p, color, text);
}

}  // namespace

// The order matters: the atlas is filled, then built with the Thai glyphs copied in, and only then
// is the layout made over the finished fonts. The layout is handed a bare pointer to the Thai face
// that _fonts owns, and _fonts is declared before _text so that it is destroyed after it.
void Hud::LoadFonts() {
    LoadHudFonts(*ImGui::GetIO().Fonts, Engine::Localizer::Instance(), _fonts);
    FinishHudFonts(*ImGui::GetIO().Fonts, _fonts);
    _text = std::make_unique<TextLayout>(_fonts.sizes, _fonts.thai.get());
    _body = _fonts.body;
    _large = _fonts.large;
    _title = _fonts.title;
}

void Hud::Draw(OverlayToast& toasts, const SceneFrame& view, const PlayerDriver& player, bool cursorCaptured) {
    const Quillfen::Face::HudView hud = Quillfen::Face::Hud();
    // While the splash is up, the labels, aim, hints and canvas are skipped; toasts are still
    // submitted either way.
    if (!DrawSplash()) {
        DrawLabels(view);
        DrawAim(view, player);
        DrawHints(cursorCaptured);
        // The HUD's own widgets: balances, clock, level bar, toasts, summary, level-up, fade.
        if (hud.canvas) _canvas.Draw(*hud.canvas, *_text, hud.splash, !cursorCaptured);
    }
    DrawToasts(toasts);
}

void Hud::DrawLabels(const SceneFrame& view) {
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    ImVec2 screen = Screen();
    for (const WorldLabel& label : view.labels) {
        Engine::Vector4 clip = view.viewProjection * Engine::Vector4(label.position, 1.0f);
        // A point behind the camera or almost level with it has no usable w: the division would
        // mirror it onto the screen or throw it far away.
        if (clip.w <= 1e-4f) continue;
        Engine::Vector3 ndc = Engine::Vector3(clip) / clip.w;
        // The limit is a little beyond the edge at 1, so a label whose centre has just left the
        // screen can still show its near half.
        if (std::abs(ndc.x) > 1.2f || std::abs(ndc.y) > 1.2f) continue;
        // Maps -1..1 to pixels and flips y, which points up in the projection and down on screen.
        // At 1920x1080, (0.5, 0.5) lands at (1440, 270).
        ImVec2 at((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
        CentredText(draw, _body->FontSize, at, label.text, Rgba(1, 1, 1));
    }
}

void Hud::DrawAim(const SceneFrame& view, const PlayerDriver& player) {
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    ImVec2 centre(Screen().x / 2, Screen().y / 2);
    if (!view.topDown) draw->AddCircleFilled(centre, 3.5f, Rgba(1, 1, 1, 0.85f));
    const std::string term = Quillfen::Face::ActionPromptTerm(player.aimed());
    // An empty term means there is no action to offer for what the player aims at, so neither box
    // nor text is drawn.
    if (term.empty()) return;
    auto* localizer = Engine::Localizer::Instance();
    const std::string action = localizer ? localizer->Translate(term) : "";
    // Use the returned pointer before the next call to Localised, which rewrites _shown.
    const char* prompt = Localised("HintActOn", {{"ACT", _actKey}, {"ACTION", action}});
    ImVec2 at(centre.x, Screen().y * 0.68f);
    const float size = TextLayout::ReadableSize(prompt, _body->FontSize);
    const TextBlock block = _text->Lay(prompt, size, 0);
    ImVec2 extent(block.width(), block.height());
    // The box goes in before the text so that it lies behind it. The padding is 14 on each side
    // and 7 above and below: a 200x24 text gets a 228x38 box.
    draw->AddRectFilled(ImVec2(at.x - extent.x / 2 - 14, at.y - extent.y / 2 - 7), ImVec2(at.x + extent.x / 2 + 14, at.y + extent.y / 2 + 7),
                        Rgba(0, 0, 0, 0.55f), 8);
    CentredText(draw, size, at, prompt, Rgba(1, 1, 1));
}

void Hud::DrawToasts(OverlayToast& toasts) {
    const auto& shown = toasts.Visible();
    if (shown.empty()) return;
    // The pivot (0.5, 1) pins the window's bottom centre at 85% of the height, so more toasts make
    // it grow upwards.
    ImGui::SetNextWindowPos(ImVec2(Screen().x / 2, Screen().y * 0.85f), ImGuiCond_Always, ImVec2(0.5f, 1));
    ImGui::SetNextWindowBgAlpha(0.7f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10);
    if (ImGui::Begin("##toasts", nullptr, kOverlay | ImGuiWindowFlags_NoInputs)) {
        // Laid out by our own text drawing, so Thai and Arabic read here as in the panels.
        for (const auto& m : shown) {
            // The direction comes from the message itself, whereas Localised passes the current
            // language's direction.
            const std::string& visual = _shaper.Shape(m.text, TextShaper::NeedsShaping(m.text));
            const TextBlock block = _text->Lay(visual, TextLayout::ReadableSize(visual, _body->FontSize), 0);
            const ImVec2 at = ImGui::GetCursorScreenPos();
            _text->Draw(*ImGui::GetWindowDrawList(), block, at, block.width(), TextAlign::Left, ImGui::GetColorU32(ImGuiCol_Text));
            // Text drawn straight into the draw list does not move ImGui's cursor. The dummy
            // claims its space, so the window sizes itself to fit and the next toast lands below.
            ImGui::Dummy(ImVec2(block.width(), block.height()));
        }
    }
    // End must follow Begin even when Begin returns false, so it stands outside the if.
    ImGui::End();
    ImGui::PopStyleVar();
}

void Hud::DrawHints(bool cursorCaptured) {
    const char* hint = Localised(cursorCaptured ? "HintLookAround" : "HintFreeCursor",
                                 {{"MOVE", _moveKeys}, {"ACT", _actKey}, {"FREE", _freeKey}});
    const TextBlock block = _text->Lay(hint, TextLayout::ReadableSize(hint, _body->FontSize * 0.8f), 0);
    // Placed by its bottom edge, 14 above the window's: a block 20 high in a 1080 window starts at
    // 1046, and a taller one reaches further up.
    _text->Draw(*ImGui::GetBackgroundDrawList(), block, ImVec2(16, Screen().y - 14 - block.height()), block.width(), TextAlign::Left,
                Rgba(1, 1, 1, 0.75f));
}

// Measures the laid-out block to centre it, then draws it twice: first the dark copy, 1.5 pixels
// right and down, then the coloured one over it.
void Hud::CentredText(ImDrawList* draw, float size, ImVec2 at, const std::string& visual, ImU32 colour) const {
    const TextBlock block = _text->Lay(visual, TextLayout::ReadableSize(visual, size), 0);
    const ImVec2 p(at.x - block.width() / 2, at.y - block.height() / 2);
    _text->Draw(*draw, block, ImVec2(p.x + 1.5f, p.y + 1.5f), block.width(), TextAlign::Left, Rgba(0, 0, 0, 0.5f));
    _text->Draw(*draw, block, p, block.width(), TextAlign::Left, colour);
}

const char* Hud::Localised(const char* term, const Engine::TextParameters& parameters) {
    auto* localizer = Engine::Localizer::Instance();
    // Without a localizer the bare term is shown and its parameters are not filled in.
    if (!localizer) return term;
    // Parameters go in before shaping, so that an inserted key or action name is shaped together
    // with the sentence around it.
    _shown = Engine::Localizer::ApplyParameters(localizer->Translate(term), parameters);
    return _shaper.Shape(_shown, localizer->currentRightToLeft()).c_str();
}

void Hud::SetKeyNames(const Bindings& bindings) {
    // Only the first key bound to an action is named; an unbound action gives an empty name.
    auto first = [&](Action a) -> std::string {
        auto it = bindings.keys.find(a);
        if (it == bindings.keys.end() || it->second.empty()) return "";
        return SDL_GetScancodeName(it->second.front());
    };
    // Four single letters read as one word ("WASD"); longer names are set apart.
    std::string move;
    bool letters = true;
    // The default bindings give "WASD"; with the arrow keys first they would give
    // "Up/Left/Down/Right". One longer name is enough to bring in the slashes.
    for (Action a : {Action::MoveForward, Action::MoveLeft, Action::MoveBack, Action::MoveRight}) letters = letters && first(a).size() == 1;
    for (Action a : {Action::MoveForward, Action::MoveLeft, Action::MoveBack, Action::MoveRight})
        move += (letters || move.empty() ? "" : "/") + first(a);
    _moveKeys = move;
    _actKey = first(Action::Act);
    _freeKey = first(Action::FreeCursor);
}

// The splash screen covers everything while it is up; returns whether it did.
bool Hud::DrawSplash() {
    const Quillfen::Face::SplashView splash = Quillfen::Face::Splash();
    if (!splash.shown) return false;
    // The foreground list is drawn over all ImGui windows, so the splash also lies above the toast
    // window.
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    ImVec2 screen = Screen();
    // The corners run clockwise from the top left, so two equal pairs make a gradient from top to
    // bottom.
    draw->AddRectFilledMultiColor(ImVec2(0, 0), screen, Rgba(0.11f, 0.27f, 0.22f), Rgba(0.11f, 0.27f, 0.22f), Rgba(0.05f, 0.14f, 0.12f),
                                  Rgba(0.05f, 0.14f, 0.12f));
    SplashText(draw, _title, _title->FontSize, ImVec2(screen.x / 2, screen.y * 0.38f), "Quillfen", Rgba(0.98f, 0.93f, 0.78f));
    SplashText(draw, _body, _body->FontSize, ImVec2(screen.x / 2, screen.y * 0.38f + _title->FontSize * 0.75f),
                "your corner store", Rgba(0.85f, 0.9f, 0.85f, 0.9f));

    const float trackWidth = splash.trackWidth, trackHeight = splash.trackHeight, shown = splash.filled;
    // Shrinks the track to at most 70% of the screen's width but never enlarges it: a 1000-wide
    // track on a 1000-wide screen gets 0.7. The inner max keeps a zero width out of the division.
    float scale = std::min(1.0f, screen.x * 0.7f / std::max(trackWidth, 1.0f));
    ImVec2 topLeft(screen.x / 2 - trackWidth * scale / 2, screen.y * 0.68f);
    ImVec2 bottomRight(topLeft.x + trackWidth * scale, topLeft.y + trackHeight * scale);
    draw->AddRectFilled(topLeft, bottomRight, Rgba(0, 0, 0, 0.35f), trackHeight * scale / 2);
    // The filled length is in the track's own units and takes the same scale: 500 of 1000 at 0.7
    // draws 350 pixels.
    if (shown > 0)
        draw->AddRectFilled(topLeft, ImVec2(topLeft.x + shown * scale, bottomRight.y), Rgba(0.96f, 0.72f, 0.25f), trackHeight * scale / 2);
    draw->AddRect(topLeft, bottomRight, Rgba(1, 1, 1, 0.5f), trackHeight * scale / 2, 0, 2);

    // What the game could not use or cannot keep, so the player knows before playing on.
    if (splash.saveProblems && splash.unreadableFiles) {
        // Starts one bar height below the bar. Each line then moves y down by the full body size
        // while its text is drawn at 0.8 of it, which leaves the gap between lines.
        float y = bottomRight.y + trackHeight * scale;
        auto line = [&](const std::string& text, ImU32 colour) {
            SplashText(draw, _body, _body->FontSize * 0.8f, ImVec2(screen.x / 2, y), text.c_str(), colour);
            y += _body->FontSize;
        };
        for (const std::string& p : *splash.saveProblems) line("Progress will not be saved: " + p, Rgba(1, 0.55f, 0.45f));
        for (const std::string& f : *splash.unreadableFiles) line("Kept aside, could not be read: " + f, Rgba(1, 0.85f, 0.5f));
    }

    if (splash.version) {
        const std::string& v = *splash.version;
        // Measured first so that the text can be set from the bottom right corner, whatever the
        // version's length.
        ImVec2 extent = _body->CalcTextSizeA(_body->FontSize, 1e9f, 0, v.c_str());
        draw->AddText(_body, _body->FontSize, ImVec2(screen.x - extent.x - 20, screen.y - extent.y - 16), Rgba(1, 1, 1, 0.7f), v.c_str());
    }
    return true;
}

}  // namespace Tillwick::App
