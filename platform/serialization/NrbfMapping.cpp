// Typed member access and common builders.
#include "platform/serialization/NrbfMapping.h"

namespace Tillwick::Engine::Nrbf {

// Reads typed values out of a parsed Document by member name, and builds the matching values to
// put into one. A typed read goes in two steps: Member finds the slot, then the matching As method
// checks its type and converts it. A failed check becomes an Error that carries a byte offset and
// a wording made by Describe. Strings and arrays may also be null, which comes back as an empty
// optional and not as an error. The View borrows the document, and its const lookups update the
// shared position hints, so use by several threads needs a View per thread.
std::string View::Describe(const Value& v) const {
    switch (v.kind) {
        case Value::Kind::Null: return "null";
        case Value::Kind::Primitive: return std::string(ToString(v.primitive));
        case Value::Kind::Object: break;
    }
    // Nulls and primitives have returned by now, so the bits hold an object index. It is used
    // unchecked, which relies on references having been resolved.
    const Object& object = _doc.objects[v.ObjectIndex()];
    switch (object.kind) {
        case ObjectKind::String: return "a string";
        case ObjectKind::Array: return "an array";
        case ObjectKind::Class: return "an object of " + _doc.classes[object.info].name;
    }
    // Reached when a kind matches none of the cases; it gives every path a return value.
    return "?";
}

Error View::Mismatch(std::uint32_t object, std::string_view name, const Value& v, std::string_view expected) const {
    // At falls back to the owning object's offset when the value's own is 0. Zero can stand for
    // "no position" because byte 0 of a stream belongs to the header.
    return Error{At(v, object), "member '" + std::string(name) + "' of " + _doc.ClassOf(object).name + " is " + Describe(v) + ", expected " + std::string(expected)};
}

bool View::IsClass(std::uint32_t object, std::string_view className) const {
    // The order matters: the index is checked before the table is read, and the kind before
    // ClassOf, since `info` is a class index for class objects only.
    return object < _doc.objects.size() && _doc.objects[object].kind == ObjectKind::Class && _doc.ClassOf(object).name == className;
}

Result<std::uint32_t> View::Class(const Value& value, std::string_view className, std::string_view what) const {
    // The index is handed back so that callers can go on with Member or the typed reads on it.
    if (value.IsObject() && IsClass(value.ObjectIndex(), className)) return value.ObjectIndex();
    return Error{value.offset, std::string(what) + " is " + Describe(value) + ", expected an object of " + std::string(className)};
}

Result<std::uint32_t> View::RootClass(std::string_view className) const {
    if (IsClass(_doc.root, className)) return _doc.root;
    // Must come before the lines below, because OffsetOf and Describe index the object table
    // without a check.
    if (_doc.root >= _doc.objects.size()) return Error{0, "the stream has no root object"};
    Value root = Value::Ref(_doc.root);
    return Error{OffsetOf(_doc.root), "the stream holds " + Describe(root) + ", expected an object of " + std::string(className)};
}

// The pointer leads into the document's value table, so it holds only until values are added
// there.
Result<const Value*> View::Member(std::uint32_t object, std::string_view name) const {
    std::uint32_t layout = object < _doc.objects.size() ? _doc.objects[object].info : kNone;
    // Eight entries are shared by layout number: layouts 3 and 11 both use entry 3 and displace
    // each other, which costs a search but not a wrong result.
    Hint& hint = _hints[layout % 8];
    // An entry last used by another layout starts again at the first member.
    if (hint.layout != layout) hint = {layout, 0};
    if (const Value* v = _doc.Member(object, name, hint.next)) {
        // Turns the table position into a member position and steps past it. With `first` 40 and
        // the member found at slot 42, the position is 2 and the next hint 3.
        hint.next = static_cast<std::uint32_t>(v - _doc.values.data()) - _doc.objects[object].first + 1;
        return v;
    }
    return Error{OffsetOf(object), _doc.ClassOf(object).name + " has no member '" + std::string(name) + "'"};
}

Result<bool> View::AsBoolean(std::uint32_t object, std::string_view name, const Value& v) const {
    // Types must match exactly. No As method widens or converts, so an Int16 is not accepted where
    // Int32 is asked for.
    if (!v.IsPrimitive(PrimitiveType::Boolean)) return Mismatch(object, name, v, "Boolean");
    return v.AsBoolean();
}

Result<std::int32_t> View::AsInt32(std::uint32_t object, std::string_view name, const Value& v) const {
    if (!v.IsPrimitive(PrimitiveType::Int32)) return Mismatch(object, name, v, "Int32");
    // Narrowing loses nothing here: the reader stores an Int32 sign-extended to 64 bits, so -1
    // comes back as -1.
    return static_cast<std::int32_t>(v.AsInt64());
}

Result<float> View::AsSingle(std::uint32_t object, std::string_view name, const Value& v) const {
    if (!v.IsPrimitive(PrimitiveType::Single)) return Mismatch(object, name, v, "Single");
    return v.AsSingle();
}

Result<std::int32_t> View::AsEnum(std::uint32_t object, std::string_view name, const Value& v, const EnumType& type) const {
    // Points at the Int32 that holds the value, in the member itself or in its box, so that a
    // range error can name that byte.
    const Value* number = nullptr;
    if (v.IsPrimitive(PrimitiveType::Int32)) {
        number = &v;
    } else if (v.IsObject() && IsClass(v.ObjectIndex(), type.className) && _doc.objects[v.ObjectIndex()].count == 1) {
        // The box has a single slot, hence the starting hint of 0. The name is still checked, so a
        // lone member called something else is refused.
        const Value* boxed = _doc.Member(v.ObjectIndex(), "value__", 0);
        if (boxed && boxed->IsPrimitive(PrimitiveType::Int32)) number = boxed;
    }
    // Still unset for null, for an object of another class and for a box whose content is not an
    // Int32.
    if (!number) return Mismatch(object, name, v, "a " + std::string(type.className));
    const auto value = static_cast<std::int32_t>(number->AsInt64());
    // Both bounds belong to the range: with `min` 0 and `max` 3, 3 passes and 4 is an error.
    if (value < type.min || value > type.max)
        return Error{At(*number, object), "member '" + std::string(name) + "' of " + _doc.ClassOf(object).name + " is " + std::to_string(value) +
                                              ", not a value of " + std::string(type.className)};
    return value;
}

Result<bool> View::Boolean(std::uint32_t object, std::string_view name) const {
    auto v = Member(object, name);
    if (!v) return v.error();
    // The first star unwraps the Result, the second follows the pointer to the value.
    return AsBoolean(object, name, **v);
}

Result<std::int32_t> View::Int32(std::uint32_t object, std::string_view name) const {
    auto v = Member(object, name);
    if (!v) return v.error();
    return AsInt32(object, name, **v);
}

Result<float> View::Single(std::uint32_t object, std::string_view name) const {
    auto v = Member(object, name);
    if (!v) return v.error();
    return AsSingle(object, name, **v);
}

Result<std::int32_t> View::Enum(std::uint32_t object, std::string_view name, const EnumType& type) const {
    auto v = Member(object, name);
    if (!v) return v.error();
    return AsEnum(object, name, **v, type);
}

Result<std::optional<std::string>> View::String(std::uint32_t object, std::string_view name) const {
    auto v = Member(object, name);
    if (!v) return v.error();
    const Value& value = **v;
    // Null succeeds with an empty optional, which keeps it apart from an empty string.
    if (value.IsNull()) return std::optional<std::string>();
    if (value.IsObject() && _doc.objects[value.ObjectIndex()].kind == ObjectKind::String)
        return std::optional<std::string>(_doc.StringOf(value.ObjectIndex()));
    return Mismatch(object, name, value, "a string");
}

namespace {

// A member holding a one-dimensional primitive array of `type`, or null.
template <class T, class Get>
Result<std::optional<std::vector<T>>> PrimitiveArray(const View& view, std::uint32_t object, std::string_view name, PrimitiveType type, Get get) {
    const Document& doc = view.document();
    auto v = view.Member(object, name);
    if (!v) return v.error();
    const Value& value = **v;
    if (value.IsNull()) return std::optional<std::vector<T>>();
    if (value.IsObject()) {
        std::uint32_t array = value.ObjectIndex();
        // The kind is tested first because ArrayOf is meant for array objects. An array whose
        // elements are records fails here even if they are boxed values of the right type.
        if (doc.objects[array].kind == ObjectKind::Array && doc.ArrayOf(array).element.type == BinaryType::Primitive &&
            doc.ArrayOf(array).element.primitive == type && doc.ArrayOf(array).Rank() == 1) {
            std::vector<T> out;
            out.reserve(doc.objects[array].count);
            // Elements are converted without a check of their own, relying on the slots of a
            // primitive array having its declared type.
            for (const Value& element : doc.Slots(array)) out.push_back(get(element));
            return std::optional<std::vector<T>>(std::move(out));
        }
    }
    // Does the same as View::At, which is private and so out of reach here.
    return Error{value.offset ? value.offset : view.OffsetOf(object),
                 "member '" + std::string(name) + "' of " + doc.ClassOf(object).name + " is " + view.Describe(value) + ", expected an array of " + std::string(ToString(type))};
}

}  // namespace

Result<std::optional<std::vector<float>>> View::SingleArray(std::uint32_t object, std::string_view name) const {
    return PrimitiveArray<float>(*this, object, name, PrimitiveType::Single, [](const Value& v) { return v.AsSingle(); });
}

Result<std::optional<std::vector<bool>>> View::BooleanArray(std::uint32_t object, std::string_view name) const {
    return PrimitiveArray<bool>(*this, object, name, PrimitiveType::Boolean, [](const Value& v) { return v.AsBoolean(); });
}

Result<std::optional<std::span<const Value>>> View::Elements(const Value& value, std::string_view what) const {
    if (value.IsNull()) return std::optional<std::span<const Value>>();
    // Any element type passes, so the caller checks the elements. The span looks into the value
    // table and lasts only until values are added.
    if (value.IsObject() && _doc.objects[value.ObjectIndex()].kind == ObjectKind::Array && _doc.ArrayOf(value.ObjectIndex()).Rank() == 1)
        return std::optional<std::span<const Value>>(_doc.Slots(value.ObjectIndex()));
    return Error{value.offset, std::string(what) + " is " + Describe(value) + ", expected a one-dimensional array"};
}

ClassInfo EnumClass(std::string name, std::uint32_t library) {
    // This is the shape AsEnum accepts as a box: one Int32 member named `value__`. Changing either
    // side alone breaks reading back what was built.
    return ClassInfo{std::move(name), library, true, {{"value__", TypeInfo::Primitive(PrimitiveType::Int32)}}};
}

Value NewEnumValue(Document& doc, std::uint32_t enumClass, std::int32_t value) {
    // `enumClass` must be the index of a layout like the one EnumClass returns, since the next
    // line writes slot 0.
    std::uint32_t object = doc.NewClassObject(enumClass, true);
    doc.Slots(object)[0] = Value::Int32(value);
    return Value::Ref(object);
}

Value NewSingleArray(Document& doc, const std::optional<std::vector<float>>& values) {
    // An absent vector becomes null and an empty one an array of length 0, the same distinction
    // SingleArray makes when reading.
    if (!values) return Value::Null();
    std::uint32_t array = doc.NewPrimitiveArray(PrimitiveType::Single, static_cast<std::uint32_t>(values->size()));
    // Taken after the array is made, because making it adds to the value table. The loop below
    // creates no objects, so the slots stay put.
    auto slots = doc.Slots(array);
    for (std::size_t i = 0; i < values->size(); ++i) slots[i] = Value::Single((*values)[i]);
    return Value::Ref(array);
}

Value NewBooleanArray(Document& doc, const std::optional<std::vector<bool>>& values) {
    // Null and empty are kept apart as in NewSingleArray, and BooleanArray reads both back.
    if (!values) return Value::Null();
    std::uint32_t array = doc.NewPrimitiveArray(PrimitiveType::Boolean, static_cast<std::uint32_t>(values->size()));
    auto slots = doc.Slots(array);
    for (std::size_t i = 0; i < values->size(); ++i) slots[i] = Value::Boolean((*values)[i]);
    return Value::Ref(array);
}

}  // namespace Tillwick::Engine::Nrbf
