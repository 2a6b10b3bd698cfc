// Sprites made of shapes drawn into an ImGui draw list: fitted into a rectangle, turned about
// its centre and tinted by the image that shows them.
#pragma once

#include <imgui.h>

#include "platform/widgets/Sprites.h"

namespace Tillwick::App {

// `degrees` turns the picture anticlockwise on screen; `fill` (0..1) shows only its left part.
void DrawSprite(ImDrawList& draw, const Engine::Sprite& sprite, ImVec2 a, ImVec2 b, float degrees, const Engine::Color& tint, float alpha,
                float fill = 1);

}  // namespace Tillwick::App
