// Icons drawn from the models themselves: a product's or a rack's front, its parts' outlines
// as seen from in front, back to front, so the shop list and the price card show the thing
// the shelf holds.
#pragma once

#include <string>

#include "models/Model.h"
#include "platform/widgets/Sprites.h"

namespace Tillwick::Quillfen {

// The model seen from its front (+z) on a light card, fitted into a square grid with a margin;
// `name` is the sprite's.
Engine::Sprite FrontViewSprite(const Model& model, const std::string& name);

}  // namespace Tillwick::Quillfen
