// Building and querying the record model.
#include "platform/serialization/NrbfDocument.h"

namespace Tillwick::Engine::Nrbf {

std::string_view ToString(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean: return "Boolean";
        case PrimitiveType::Byte: return "Byte";
        case PrimitiveType::Char: return "Char";
        case PrimitiveType::Decimal: return "Decimal";
        case PrimitiveType::Double: return "Double";
        case PrimitiveType::Int16: return "Int16";
        case PrimitiveType::Int32: return "Int32";
        case PrimitiveType::Int64: return "Int64";
        case PrimitiveType::SByte: return "SByte";
        case PrimitiveType::Single: return "Single";
        case PrimitiveType::TimeSpan: return "TimeSpan";
        case PrimitiveType::DateTime: return "DateTime";
        case PrimitiveType::UInt16: return "UInt16";
        case PrimitiveType::UInt32: return "UInt32";
        case PrimitiveType::UInt64: return "UInt64";
        case PrimitiveType::Null: return "Null";
        case PrimitiveType::String: return "String";
        case PrimitiveType::Invalid: break;
    }
    // Reached by Invalid and also by values with no enumerator, such as 4, which a cast from a raw
    // byte can produce.
    return "Invalid";
}

std::string_view ToString(BinaryType type) {
    switch (type) {
        case BinaryType::Primitive: return "Primitive";
        case BinaryType::String: return "String";
        case BinaryType::Object: return "Object";
        case BinaryType::SystemClass: return "SystemClass";
        case BinaryType::Class: return "Class";
        case BinaryType::ObjectArray: return "ObjectArray";
        case BinaryType::StringArray: return "StringArray";
        case BinaryType::PrimitiveArray: return "PrimitiveArray";
    }
    return "Invalid";
}

std::uint32_t ClassInfo::MemberIndex(std::string_view memberName, std::uint32_t hint) const {
    // The hint only saves the search: a wrong or out-of-range one falls through to the scan. If a
    // name occurs twice, a matching hint wins over the first occurrence.
    if (hint < members.size() && members[hint].name == memberName) return hint;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].name == memberName) return static_cast<std::uint32_t>(i);
    return kNone;
}

// Appends without looking for an equal name, so adding the same library twice gives two indexes.
std::uint32_t Document::AddLibrary(std::string name) {
    libraries.push_back(std::move(name));
    return static_cast<std::uint32_t>(libraries.size() - 1);
}

// The returned index is what NewClassObject takes, and it stays valid as long as classes is only
// appended to.
std::uint32_t Document::AddClass(ClassInfo info) {
    classes.push_back(std::move(info));
    return static_cast<std::uint32_t>(classes.size() - 1);
}

// The shared end of the New* methods: it reserves `count` null slots in values and records the
// object that owns them. What `info` indexes depends on `kind`: classes, strings or arrays.
std::uint32_t Document::NewObject(ObjectKind kind, RecordType record, std::uint32_t info, std::uint32_t count) {
    Object object;
    object.kind = kind;
    object.record = record;
    object.info = info;
    // Must be read before the slots are appended, since the block added below starts at the old
    // end of values. With 10 values present and a count of 3, the object owns slots 10 to 12.
    object.first = static_cast<std::uint32_t>(values.size());
    object.count = count;
    if (count <= 16) {
        for (std::uint32_t i = 0; i < count; ++i) values.emplace_back();  // inline, unlike resize
    } else {
        values.resize(values.size() + count);
    }
    objects.push_back(object);
    return static_cast<std::uint32_t>(objects.size() - 1);
}

std::uint32_t Document::NewClassObject(std::uint32_t classInfo, bool inlineValue) {
    // This reference survives the NewObject call below, which grows values and objects but not
    // classes.
    const ClassInfo& info = classes[classInfo];
    // The record type follows from two facts of the layout: no library means one of the System
    // forms, and hasTypes picks the form that carries member types. Library 0 without types gives
    // ClassWithMembers.
    RecordType record = info.library == kNone
        ? (info.hasTypes ? RecordType::SystemClassWithMembersAndTypes : RecordType::SystemClassWithMembers)
        : (info.hasTypes ? RecordType::ClassWithMembersAndTypes : RecordType::ClassWithMembers);
    std::uint32_t index = NewObject(ObjectKind::Class, record, classInfo, static_cast<std::uint32_t>(info.members.size()));
    objects[index].inlineValue = inlineValue;
    return index;
}

std::uint32_t Document::NewString(std::string text) {
    strings.push_back(std::move(text));
    // The text lives in strings, so the object has no slots. Equal texts are not merged; each call
    // makes a new object.
    return NewObject(ObjectKind::String, RecordType::BinaryObjectString, static_cast<std::uint32_t>(strings.size() - 1), 0);
}

// Returns an index into arrays for a one-dimensional array, making the info once per record and
// element type. The info is shared, so changing it changes every array that uses it.
std::uint32_t Document::SharedArrayInfo(RecordType record, PrimitiveType primitive) {
    int row = record == RecordType::ArraySinglePrimitive ? 0 : record == RecordType::ArraySingleObject ? 1 : 2;
    // PrimitiveType runs from 0 to 18, so the remainder leaves each enumerator its own column.
    // Object and string arrays pass Invalid and use column 0 of their rows.
    std::uint32_t& slot = _sharedArrays[row][static_cast<std::size_t>(primitive) % 19];
    // Stored off by one, so the zero-initialised table means "not made yet".
    if (slot == 0) {
        TypeInfo element = row == 0 ? TypeInfo::Primitive(primitive) : row == 1 ? TypeInfo::Object() : TypeInfo::String();
        arrays.push_back({ArrayShape::Single, {}, {}, std::move(element)});
        // The size after the push is the new index plus one, which is the off-by-one form the
        // table keeps; the return takes the one away again.
        slot = static_cast<std::uint32_t>(arrays.size());
    }
    return slot - 1;
}

std::uint32_t Document::NewPrimitiveArray(PrimitiveType type, std::uint32_t count) {
    return NewObject(ObjectKind::Array, RecordType::ArraySinglePrimitive, SharedArrayInfo(RecordType::ArraySinglePrimitive, type), count);
}

std::uint32_t Document::NewObjectArray(std::uint32_t count) {
    return NewObject(ObjectKind::Array, RecordType::ArraySingleObject, SharedArrayInfo(RecordType::ArraySingleObject, PrimitiveType::Invalid), count);
}

std::uint32_t Document::NewStringArray(std::uint32_t count) {
    return NewObject(ObjectKind::Array, RecordType::ArraySingleString, SharedArrayInfo(RecordType::ArraySingleString, PrimitiveType::Invalid), count);
}

std::uint32_t Document::NewBinaryArray(ArrayInfo info, std::uint32_t count) {
    // Lengths, when given, override the count passed in: lengths 2 and 3 make 6 slots. A negative
    // length counts as 0 and so leaves the array with no slots.
    if (!info.lengths.empty()) {
        std::uint64_t product = 1;
        for (std::int32_t length : info.lengths) product *= static_cast<std::uint64_t>(length < 0 ? 0 : length);
        count = static_cast<std::uint32_t>(product);
    }
    // Added anew for each call rather than shared, as shape, lengths and bounds can differ between
    // arrays.
    arrays.push_back(std::move(info));
    return NewObject(ObjectKind::Array, RecordType::BinaryArray, static_cast<std::uint32_t>(arrays.size() - 1), count);
}

// Null also for an index out of range, kNone included, and for strings and arrays, so callers can
// pass an unchecked reference. The pointer goes into values and is invalid once another object's
// slots make that vector grow.
const Value* Document::Member(std::uint32_t object, std::string_view name, std::uint32_t hint) const {
    if (object >= objects.size() || objects[object].kind != ObjectKind::Class) return nullptr;
    std::uint32_t index = ClassOf(object).MemberIndex(name, hint);
    // The class is shared and can list more members than this object has slots; without the second
    // test the pointer could land in the next object's block.
    if (index == kNone || index >= objects[object].count) return nullptr;
    return &values[objects[object].first + index];
}

Value* Document::Member(std::uint32_t object, std::string_view name) {
    // Casting const away is allowed because this overload is only called on a non-const document.
    // The hint of 0 means the first member is tried first.
    return const_cast<Value*>(static_cast<const Document&>(*this).Member(object, name, 0));
}

}  // namespace Tillwick::Engine::Nrbf
