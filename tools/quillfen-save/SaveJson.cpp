// Conversions between the save files and JSON.
#include "tools/quillfen-save/SaveJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/serialization/NrbfMapping.h"

namespace Tillwick::SaveTool {

namespace Nrbf = Engine::Nrbf;
using namespace Quillfen;

// Turns save data into JSON and reads shop and box data back from it. The ToJson overloads write
// the known save types, while DocumentToJson dumps a parsed NRBF object graph through GenericDump.
// ShopFromJson and BoxesFromJson read through Fields objects that share one error string: the
// first problem is kept, later reads then fail, and the caller gets nullopt. FloatToJson writes
// non-finite floats as strings, since JSON has no numbers for them, and Fields::ReadFloat accepts
// those same strings.
Json FloatToJson(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // The shortest digits that give back this float, as the double nearest to them, so
    // 0.1f prints as 0.1 rather than 0.10000000149011612.
    char buffer[32];
    // to_chars writes no terminator, so one byte of the buffer is held back for the zero that
    // strtod needs.
    auto end = std::to_chars(buffer, buffer + sizeof buffer - 1, v).ptr;
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

namespace {

// A value without a name is written as its number rather than lost. OrderTypeField accepts names
// and numbers alike, but only numbers within the known range.
Json OrderTypeToJson(OrderType type) {
    std::string_view name = ToString(type);
    if (name.empty()) return static_cast<std::int32_t>(type);
    return std::string(name);
}

Json Vector(const SerializableVector3& v) { return {{"x", FloatToJson(v.x)}, {"y", FloatToJson(v.y)}, {"z", FloatToJson(v.z)}}; }
Json Quaternion(const SerializableQuaternion& q) {
    return {{"x", FloatToJson(q.x)}, {"y", FloatToJson(q.y)}, {"z", FloatToJson(q.z)}, {"w", FloatToJson(q.w)}};
}

template <class T, class F>
Json OptionalArray(const std::optional<std::vector<T>>& values, F convert) {
    // Null keeps an absent array distinct from an empty one, and Fields::OptionalArray reads it
    // back as absent.
    if (!values) return nullptr;
    Json out = Json::array();
    for (const auto& v : *values) out.push_back(convert(v));
    return out;
}

}  // namespace

Json ToJson(const ShopSaveData& data) {
    return {
        {"kind", "shop"},
        {"salePrices", OptionalArray(data.salePrices, FloatToJson)},
        {"licenses", OptionalArray(data.licenses, [](bool b) { return Json(b); })},
        {"expends", OptionalArray(data.expends, [](bool b) { return Json(b); })},
        {"cashierHire", data.cashierHire},
    };
}

Json ToJson(std::span<const BoxData> boxes) {
    // Made an array explicitly so that no boxes gives [] and not null, which BoxesFromJson would
    // refuse.
    Json list = Json::array();
    for (const BoxData& b : boxes) {
        list.push_back({
            {"position", Vector(b.position)},
            {"rotation", Quaternion(b.rotation)},
            {"itemIndex", b.itemIndex},
            {"orderType", OrderTypeToJson(b.orderType)},
            {"quantity", b.quantity},
            {"isOpen", b.isOpen},
        });
    }
    return {{"kind", "box"}, {"boxes", std::move(list)}};
}

Json ToJson(const TillwickData& data) {
    Json orders = nullptr;
    if (data.orderedItems) {
        orders = Json::array();
        for (const OrderItemAsync& o : *data.orderedItems)
            orders.push_back({{"index", o.index}, {"quantity", o.quantity}, {"type", OrderTypeToJson(o.type)}, {"delivered", o.delivered}, {"timer", o.timer}});
    }
    return {
        {"kind", "order"},
        {"currentDateTime", data.currentDateTime ? Json(*data.currentDateTime) : Json(nullptr)},
        {"orderedItems", std::move(orders)},
    };
}

namespace {

// Walks the object graph with a queue instead of recursion, so cycles end and long chains do not
// deepen the stack. With A pointing to B and B back to A, Run queues A, expanding A queues B, and
// expanding B writes only a $ref to A because A is already listed.
class GenericDump {
public:
    explicit GenericDump(const Nrbf::Document& doc) : _doc(doc), _listed(doc.objects.size(), false), _seenString(doc.objects.size(), false) {}

    Json Run() {
        Json out = {{"kind", "nrbf"}, {"root", Ref(_doc.root)}, {"libraries", _doc.libraries}};
        Json objects = Json::array();
        // Expand appends to the queue while this loop runs, so it goes by index and checks the
        // size anew each time; iterators would be invalidated when the vector grows.
        for (std::size_t i = 0; i < _queue.size(); ++i) objects.push_back(Expand(_queue[i], 0));
        out["objects"] = std::move(objects);
        return out;
    }

private:
    // Value types nest at most as deep as the reader allowed records to nest.
    static constexpr int kMaxNesting = 300;

    // Only a reference is kept, so the document must outlive the dump.
    const Nrbf::Document& _doc;
    std::vector<bool> _listed;
    std::vector<bool> _seenString;
    std::vector<std::uint32_t> _queue;

    // The bookkeeping goes by the object's index in the document, while the JSON shows the
    // object's id. Mixing the two would mark or queue the wrong object.
    Json Ref(std::uint32_t object) {
        if (!_listed[object]) {
            _listed[object] = true;
            _queue.push_back(object);
        }
        return {{"$ref", _doc.objects[object].id}};
    }

    Json Primitive(const Nrbf::Value& v) {
        using P = Nrbf::PrimitiveType;
        switch (v.primitive) {
            case P::Boolean: return v.AsBoolean();
            case P::Single: return FloatToJson(v.AsSingle());
            case P::Double: {
                double d = v.AsDouble();
                if (std::isfinite(d)) return d;
                return std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity");
            }
            case P::Byte:
            case P::UInt16:
            case P::UInt32:
            case P::UInt64:
            // These go out unsigned, so a UInt64 above the signed maximum does not turn negative.
            // A DateTime is printed as its raw 64-bit number, not as a readable date.
            case P::DateTime: return v.AsUInt64();
            // Here bits is an index into the document's string table. The decimal stays text, so
            // no digits are lost to a double.
            case P::Decimal: return {{"$decimal", _doc.strings[v.bits]}};
            case P::Char: {
                std::string s;
                // Encodes one 16-bit character as UTF-8 in one to three bytes. For example 0xE9
                // takes the two-byte branch: 0xC0 | 3 is 0xC3 and 0x80 | 0x29 is 0xA9.
                auto cp = static_cast<std::uint32_t>(v.bits);
                if (cp < 0x80) {
                    s += static_cast<char>(cp);
                } else if (cp < 0x800) {
                    s += static_cast<char>(0xC0 | (cp >> 6));
                    s += static_cast<char>(0x80 | (cp & 0x3F));
                } else {
                    s += static_cast<char>(0xE0 | (cp >> 12));
                    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                    s += static_cast<char>(0x80 | (cp & 0x3F));
                }
                return {{"$char", s}};
            }
            default: return v.AsInt64();
        }
    }

    Json ValueJson(const Nrbf::Value& v, int depth) {
        if (v.IsNull()) return nullptr;
        if (v.kind == Nrbf::Value::Kind::Primitive) return Primitive(v);
        std::uint32_t target = v.ObjectIndex();
        const Nrbf::Object& object = _doc.objects[target];
        // The text printed in place carries no id. If two fields share string 7, the first shows
        // the text, the second shows a $ref to 7, and the queue then adds an entry with that id
        // and the text.
        if (object.kind == Nrbf::ObjectKind::String && !_seenString[target]) {
            _seenString[target] = true;  // printed here; any further reference lists it by id
            return _doc.StringOf(target);
        }
        // Value types are expanded in place, one level deeper each time. At the nesting limit the
        // value becomes a $ref and is queued instead, so its contents still appear, starting again
        // from depth 0.
        if (object.kind == Nrbf::ObjectKind::Class && object.inlineValue && depth < kMaxNesting) return Expand(target, depth + 1);
        return Ref(target);
    }

    Json Expand(std::uint32_t index, int depth) {
        const Nrbf::Object& object = _doc.objects[index];
        auto slots = _doc.Slots(index);
        switch (object.kind) {
            case Nrbf::ObjectKind::String: return {{"$id", object.id}, {"$string", _doc.StringOf(index)}};
            case Nrbf::ObjectKind::Class: {
                const Nrbf::ClassInfo& info = _doc.ClassOf(index);
                Json out = {{"$id", object.id}, {"$class", info.name}};
                if (info.library != Nrbf::kNone) out["$library"] = _doc.libraries[info.library];
                // Slots and members correspond by position: slot i holds the value of member i.
                for (std::size_t i = 0; i < slots.size(); ++i) out[info.members[i].name] = ValueJson(slots[i], depth);
                return out;
            }
            case Nrbf::ObjectKind::Array: {
                const Nrbf::ArrayInfo& info = _doc.ArrayOf(index);
                Json out = {{"$id", object.id}, {"$array", info.element.className.empty() ? std::string(Nrbf::ToString(info.element.type)) : info.element.className}};
                // For primitive arrays the general name set above is replaced by the element's
                // primitive type, which says more.
                if (info.element.type == Nrbf::BinaryType::Primitive) out["$array"] = std::string(Nrbf::ToString(info.element.primitive));
                if (!info.lengths.empty()) out["lengths"] = info.lengths;
                if (!info.lowerBounds.empty()) out["lowerBounds"] = info.lowerBounds;
                // The elements form one flat list whatever the number of dimensions, so lengths
                // and lowerBounds are needed to recover the shape.
                Json elements = Json::array();
                for (const Nrbf::Value& v : slots) elements.push_back(ValueJson(v, depth));
                out["elements"] = std::move(elements);
                return out;
            }
        }
        return nullptr;
    }
};

// Reads fields out of a JSON object, remembering the first problem and where it was.
class Fields {
public:
    // Both the JSON and the error string are held by reference and must outlive this object.
    // Nested readers get the same error string, so a failure deep inside a box also stops the
    // readers around it.
    Fields(const Json& json, std::string path, std::string& error) : _json(json), _path(std::move(path)), _error(error) {
        if (!json.is_object()) Fail(_path, "expected an object");
    }

    bool ok() const { return _error.empty(); }

    // Returns null only after an error has been recorded, so callers can simply give up. A field
    // that holds JSON null still yields a pointer. The key is noted even when the lookup fails,
    // because Finish compares against the keys asked for.
    const Json* Get(const std::string& key) {
        _known.push_back(key);
        if (!ok() || !_json.is_object()) return nullptr;
        auto it = _json.find(key);
        if (it == _json.end()) {
            Fail(At(key), "missing");
            return nullptr;
        }
        return &*it;
    }

    // Unknown keys are typos more often than not.
    bool Finish() {
        if (!ok()) return false;
        // Must run after the other reads: a key not yet asked for through Get would be reported as
        // unknown.
        for (auto it = _json.begin(); it != _json.end(); ++it)
            if (std::find(_known.begin(), _known.end(), it.key()) == _known.end()) return Fail(At(it.key()), "unknown field");
        return true;
    }

    // Builds the full path for messages: "boxes[2].position" and "x" give "boxes[2].position.x",
    // while at the top level the key stands alone.
    std::string At(const std::string& key) const { return _path.empty() ? key : _path + "." + key; }

    // Keeps the first message only, and returns false in every case so that a reader can fail and
    // return in one statement.
    bool Fail(const std::string& where, const std::string& message) {
        if (_error.empty()) _error = (where.empty() ? "" : where + ": ") + message;
        return false;
    }

    bool Float(const std::string& key, float& out) { return ok() && ReadFloat(Get(key), At(key), out); }
    bool Int(const std::string& key, std::int32_t& out) { return ok() && ReadInt(Get(key), At(key), out); }
    bool Bool(const std::string& key, bool& out) {
        const Json* v = Get(key);
        if (!v) return false;
        if (!v->is_boolean()) return Fail(At(key), "expected true or false");
        out = v->get<bool>();
        return true;
    }

    // Takes the value rather than a key, so it serves array elements as well as named fields. A
    // string other than the three special ones falls through to the number check and is refused.
    bool ReadFloat(const Json* v, const std::string& where, float& out) {
        if (!v) return false;
        if (v->is_string()) {
            const auto& s = v->get_ref<const std::string&>();
            if (s == "NaN") return out = std::numeric_limits<float>::quiet_NaN(), true;
            if (s == "Infinity") return out = std::numeric_limits<float>::infinity(), true;
            if (s == "-Infinity") return out = -std::numeric_limits<float>::infinity(), true;
        }
        if (!v->is_number()) return Fail(where, "expected a number");
        double d = v->get<double>();
        // Checked before the cast, since converting a double beyond the float range is undefined
        // behaviour; 1e39 is refused here.
        if (std::fabs(d) > std::numeric_limits<float>::max()) return Fail(where, "out of range for a 32-bit float");
        out = static_cast<float>(d);
        return true;
    }

    bool ReadInt(const Json* v, const std::string& where, std::int32_t& out) {
        if (!v) return false;
        // Goes by how the number was parsed, so 3.0 is refused although its value is whole.
        if (!v->is_number_integer()) return Fail(where, "expected a whole number");
        // Large positive numbers are compared as unsigned first. Read as signed,
        // 18446744073709551615 would become -1 and slip through the range test.
        if (v->is_number_unsigned() ? v->get<std::uint64_t>() > 0x7FFFFFFFull
                                    : (v->get<std::int64_t>() < INT32_MIN || v->get<std::int64_t>() > INT32_MAX))
            return Fail(where, "out of range for a 32-bit integer");
        out = static_cast<std::int32_t>(v->get<std::int64_t>());
        return true;
    }

    bool OrderTypeField(const std::string& key, OrderType& out) {
        const Json* v = Get(key);
        if (!v) return false;
        if (v->is_string()) {
            auto parsed = ParseOrderType(v->get_ref<const std::string&>());
            if (!parsed) return Fail(At(key), "expected \"Product\", \"Furniture\", 0 or 1");
            out = *parsed;
            return true;
        }
        std::int32_t n = 0;
        if (!ReadInt(v, At(key), n)) return false;
        // The game reads no other values; a file with one would not load.
        if (n < 0 || n > kLastOrderType) return Fail(At(key), "expected \"Product\", \"Furniture\", 0 or 1");
        out = static_cast<OrderType>(n);
        return true;
    }

    template <class T, class F>
    bool OptionalArray(const std::string& key, std::optional<std::vector<T>>& out, F element) {
        // The key itself is required; only an explicit null means that the array is absent.
        const Json* v = Get(key);
        if (!v) return false;
        if (v->is_null()) return out.reset(), true;
        if (!v->is_array()) return Fail(At(key), "expected an array or null");
        out.emplace();
        for (std::size_t i = 0; i < v->size(); ++i) {
            // Each element is read into a local and then pushed, because a vector of bool has no
            // real bool for the callback to write to. On failure the output holds just the
            // elements read so far, and the callers discard it.
            T item{};
            if (!element((*v)[i], At(key) + "[" + std::to_string(i) + "]", item)) return false;
            out->push_back(item);
        }
        return true;
    }

private:
    const Json& _json;
    std::string _path;
    std::string& _error;
    std::vector<std::string> _known;
};

// The kind may be left out, but if present it must match. It is fetched through Get so that Finish
// does not call it unknown. Input that is not an object has already failed in the constructor,
// which the final ok() passes on.
bool CheckKind(Fields& fields, const Json& json, const char* kind) {
    if (json.is_object() && json.contains("kind")) {
        const Json* k = fields.Get("kind");
        if (!k || !k->is_string() || k->get<std::string>() != kind) return fields.Fail("kind", std::string("expected \"") + kind + "\"");
    }
    return fields.ok();
}

}  // namespace

Json DocumentToJson(const Nrbf::Document& doc) { return GenericDump(doc).Run(); }

std::optional<ShopSaveData> ShopFromJson(const Json& json, std::string& error) {
    // Fields takes any text in the error string as an earlier failure, so a message left from a
    // previous call would make every read fail.
    error.clear();
    Fields fields(json, "", error);
    if (!CheckKind(fields, json, "shop")) return std::nullopt;
    ShopSaveData data;
    auto flag = [&](const Json& v, const std::string& where, bool& out) {
        if (!v.is_boolean()) return fields.Fail(where, "expected true or false");
        out = v.get<bool>();
        return true;
    };
    auto price = [&](const Json& v, const std::string& where, float& out) { return fields.ReadFloat(&v, where, out); };
    // The chain stops at the first failure, and Finish comes last because it needs the keys that
    // the reads before it have noted.
    if (!fields.OptionalArray<float>("salePrices", data.salePrices, price) || !fields.OptionalArray<bool>("licenses", data.licenses, flag) ||
        !fields.OptionalArray<bool>("expends", data.expends, flag) || !fields.Bool("cashierHire", data.cashierHire) || !fields.Finish())
        return std::nullopt;
    return data;
}

std::optional<std::vector<BoxData>> BoxesFromJson(const Json& json, std::string& error) {
    error.clear();
    Fields fields(json, "", error);
    if (!CheckKind(fields, json, "box")) return std::nullopt;
    const Json* list = fields.Get("boxes");
    if (!list) return std::nullopt;
    if (!list->is_array()) return fields.Fail("boxes", "expected an array"), std::nullopt;
    std::vector<BoxData> boxes;
    for (std::size_t i = 0; i < list->size(); ++i) {
        std::string path = "boxes[" + std::to_string(i) + "]";
        // Every box gets its own reader, so unknown fields are caught per box and messages name
        // the index, such as "boxes[0].quantity".
        Fields box(list->at(i), path, error);
        BoxData b;
        const Json* position = box.Get("position");
        if (!position) return std::nullopt;
        Fields p(*position, path + ".position", error);
        if (!p.Float("x", b.position.x) || !p.Float("y", b.position.y) || !p.Float("z", b.position.z) || !p.Finish()) return std::nullopt;
        const Json* rotation = box.Get("rotation");
        if (!rotation) return std::nullopt;
        Fields r(*rotation, path + ".rotation", error);
        if (!r.Float("x", b.rotation.x) || !r.Float("y", b.rotation.y) || !r.Float("z", b.rotation.z) || !r.Float("w", b.rotation.w) || !r.Finish())
            return std::nullopt;
        if (!box.Int("itemIndex", b.itemIndex) || !box.OrderTypeField("orderType", b.orderType) || !box.Int("quantity", b.quantity) ||
            !box.Bool("isOpen", b.isOpen) || !box.Finish())
            return std::nullopt;
        boxes.push_back(b);
    }
    // Checks the top-level keys only; each box, position and rotation has already been finished by
    // its own reader.
    if (!fields.Finish()) return std::nullopt;
    return boxes;
}

}  // namespace Tillwick::SaveTool
