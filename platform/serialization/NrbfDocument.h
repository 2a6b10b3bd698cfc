// The record model of a .NET BinaryFormatter (MS-NRBF) stream: libraries, class layouts,
// objects and their member or element values, independent of any C# type.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tillwick::Engine::Nrbf {

// The name Unity gives the assembly compiled from a game's scripts; the library record of
// our save files names it.
inline constexpr std::string_view kScriptAssemblyName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
    Invalid = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class ArrayShape : std::uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

std::string_view ToString(PrimitiveType type);
std::string_view ToString(BinaryType type);

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;  // no library (a system class), no object

// The declared type of a member or of an array's elements.
struct TypeInfo {
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Invalid;  // Primitive and PrimitiveArray
    std::string className;                             // SystemClass and Class
    std::uint32_t library = kNone;                     // Class: index into Document::libraries

    static TypeInfo Primitive(PrimitiveType p) { return {BinaryType::Primitive, p, {}, kNone}; }
    static TypeInfo PrimitiveArray(PrimitiveType p) { return {BinaryType::PrimitiveArray, p, {}, kNone}; }
    static TypeInfo String() { return {BinaryType::String, PrimitiveType::Invalid, {}, kNone}; }
    static TypeInfo Object() { return {BinaryType::Object, PrimitiveType::Invalid, {}, kNone}; }
    static TypeInfo SystemClass(std::string name) { return {BinaryType::SystemClass, PrimitiveType::Invalid, std::move(name), kNone}; }
    static TypeInfo Class(std::string name, std::uint32_t library) { return {BinaryType::Class, PrimitiveType::Invalid, std::move(name), library}; }
};

struct MemberInfo {
    std::string name;
    TypeInfo type;
};

// One class layout, shared by every object of that class in a stream.
struct ClassInfo {
    std::string name;
    std::uint32_t library = kNone;  // kNone: a system class (mscorlib)
    bool hasTypes = true;           // false: written without member types (ClassWithMembers)
    std::vector<MemberInfo> members;

    // Position of the member called `name`, or kNone; `hint` is tried first.
    std::uint32_t MemberIndex(std::string_view name, std::uint32_t hint = 0) const;
};

// An array's shape and element type. One-dimensional arrays, by far the most common, keep
// their length in the object's count alone, so objects of one element type share an info.
struct ArrayInfo {
    ArrayShape shape = ArrayShape::Single;
    std::vector<std::int32_t> lengths;      // one per dimension, only when there are several
    std::vector<std::int32_t> lowerBounds;  // only for the *Offset shapes
    TypeInfo element;

    std::size_t Rank() const { return lengths.empty() ? 1 : lengths.size(); }
};

// A member value or an array element: null, a primitive, or an object of the document.
struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Object };

    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::Invalid;
    std::uint32_t offset = 0;  // byte where it was read (0 when built in memory)
    std::uint64_t bits = 0;    // see the accessors; Object: index into Document::objects

    static Value Null() { return {}; }
    static Value Boolean(bool v) { return Raw(PrimitiveType::Boolean, v ? 1 : 0); }
    static Value Int32(std::int32_t v) { return Raw(PrimitiveType::Int32, static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    static Value Single(float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return Raw(PrimitiveType::Single, b);
    }
    static Value Double(double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        return Raw(PrimitiveType::Double, b);
    }
    // Integers of every width (signed ones sign-extended), Char as a code point,
    // TimeSpan ticks, DateTime's raw 64 bits, Decimal as an index into Document::strings.
    static Value Raw(PrimitiveType p, std::uint64_t bits) { return {Kind::Primitive, p, 0, bits}; }
    static Value Ref(std::uint32_t object) { return {Kind::Object, PrimitiveType::Invalid, 0, object}; }

    bool IsNull() const { return kind == Kind::Null; }
    bool IsPrimitive(PrimitiveType p) const { return kind == Kind::Primitive && primitive == p; }
    bool IsObject() const { return kind == Kind::Object; }
    bool AsBoolean() const { return bits != 0; }
    std::int64_t AsInt64() const { return static_cast<std::int64_t>(bits); }
    std::uint64_t AsUInt64() const { return bits; }
    float AsSingle() const {
        auto b = static_cast<std::uint32_t>(bits);
        float v;
        std::memcpy(&v, &b, 4);
        return v;
    }
    double AsDouble() const {
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::uint32_t ObjectIndex() const { return static_cast<std::uint32_t>(bits); }
};

enum class ObjectKind : std::uint8_t { Class, String, Array };

struct Object {
    ObjectKind kind = ObjectKind::Class;
    RecordType record = RecordType::ClassWithMembersAndTypes;  // the record that carries it
    bool inlineValue = false;  // a value type written inside its parent rather than referenced
    std::int32_t id = 0;       // id in the stream it was read from
    std::uint32_t offset = 0;  // byte where its record starts
    std::uint32_t info = 0;    // Class: ClassInfo; String: Document::strings; Array: ArrayInfo
    std::uint32_t first = 0;   // its members or elements: Document::values[first, first + count)
    std::uint32_t count = 0;
};

// An object graph as a stream holds it. Objects refer to each other by index, never by
// pointer, so the vectors may grow while a graph is built.
class Document {
public:
    std::vector<std::string> libraries;
    std::vector<ClassInfo> classes;
    std::vector<ArrayInfo> arrays;
    std::vector<std::string> strings;
    std::vector<Object> objects;
    std::vector<Value> values;
    std::uint32_t root = kNone;

    std::uint32_t AddLibrary(std::string name);
    std::uint32_t AddClass(ClassInfo info);

    // Each New* returns the object's index; its slots start out null.
    std::uint32_t NewClassObject(std::uint32_t classInfo, bool inlineValue);
    std::uint32_t NewString(std::string text);
    std::uint32_t NewPrimitiveArray(PrimitiveType type, std::uint32_t count);
    std::uint32_t NewObjectArray(std::uint32_t count);  // object[]
    std::uint32_t NewStringArray(std::uint32_t count);  // string[]
    // Any other array; `count` elements when one-dimensional, else as `info.lengths` say.
    std::uint32_t NewBinaryArray(ArrayInfo info, std::uint32_t count = 0);

    std::span<Value> Slots(std::uint32_t object) { return {values.data() + objects[object].first, objects[object].count}; }
    std::span<const Value> Slots(std::uint32_t object) const { return {values.data() + objects[object].first, objects[object].count}; }
    const ClassInfo& ClassOf(std::uint32_t object) const { return classes[objects[object].info]; }
    const ArrayInfo& ArrayOf(std::uint32_t object) const { return arrays[objects[object].info]; }
    const std::string& StringOf(std::uint32_t object) const { return strings[objects[object].info]; }

    // The named member of a class object, or null when it has none. `hint`: its likely position.
    const Value* Member(std::uint32_t object, std::string_view name, std::uint32_t hint = 0) const;
    Value* Member(std::uint32_t object, std::string_view name);

private:
    std::uint32_t NewObject(ObjectKind kind, RecordType record, std::uint32_t info, std::uint32_t count);
    std::uint32_t SharedArrayInfo(RecordType record, PrimitiveType primitive);

    // Infos of the one-dimensional array records, made on first use: by record, then primitive.
    std::uint32_t _sharedArrays[3][19] = {};
};

}  // namespace Tillwick::Engine::Nrbf
