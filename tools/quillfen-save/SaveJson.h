// JSON forms of the save files, for quillfen-save's dump and build.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/ShopSaveFile.h"
#include "logistics/BoxFile.h"
#include "logistics/LegacyOrderFile.h"
#include "platform/serialization/NrbfDocument.h"

namespace Tillwick::SaveTool {

using Json = nlohmann::ordered_json;

Json ToJson(const Quillfen::ShopSaveData& data);
Json ToJson(std::span<const Quillfen::BoxData> boxes);
Json ToJson(const Quillfen::TillwickData& data);
// Any other BinaryFormatter stream: referenced objects listed flat by id, value types nested.
Json DocumentToJson(const Engine::Nrbf::Document& doc);

// Every field is required and unknown keys are refused, so a typo cannot go unnoticed.
// On failure `error` says where: "boxes[2].position.x: expected a number".
std::optional<Quillfen::ShopSaveData> ShopFromJson(const Json& json, std::string& error);
std::optional<std::vector<Quillfen::BoxData>> BoxesFromJson(const Json& json, std::string& error);

// Floats print in their shortest exact form; NaN and the infinities as strings.
Json FloatToJson(float v);

}  // namespace Tillwick::SaveTool
