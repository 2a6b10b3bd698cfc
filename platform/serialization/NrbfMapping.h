// Helpers for mapping C# shapes onto documents: typed reads that name the member and the
// byte at fault, and builders for the pieces BinaryFormatter writes for common fields.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serialization/NrbfDocument.h"
#include "platform/serialization/NrbfResult.h"

namespace Tillwick::Engine::Nrbf {

// Reads members by name, never by position, and ignores library names.
class View {
public:
    explicit View(const Document& doc) : _doc(doc) {}

    const Document& document() const { return _doc; }
    std::size_t OffsetOf(std::uint32_t object) const { return _doc.objects[object].offset; }

    bool IsClass(std::uint32_t object, std::string_view className) const;
    // The class object `value` points at; `what` names it in the error.
    Result<std::uint32_t> Class(const Value& value, std::string_view className, std::string_view what) const;
    Result<std::uint32_t> RootClass(std::string_view className) const;

    Result<const Value*> Member(std::uint32_t object, std::string_view name) const;
    Result<bool> Boolean(std::uint32_t object, std::string_view name) const;
    Result<std::int32_t> Int32(std::uint32_t object, std::string_view name) const;
    Result<float> Single(std::uint32_t object, std::string_view name) const;
    // An enumeration member: the boxed form BinaryFormatter writes (a record of the enum's
    // class with one Int32 `value__`), or a plain Int32.
    Result<std::int32_t> Enum(std::uint32_t object, std::string_view name) const;
    Result<std::optional<std::string>> String(std::uint32_t object, std::string_view name) const;
    // Primitive arrays; nullopt when the member is null.
    Result<std::optional<std::vector<float>>> SingleArray(std::uint32_t object, std::string_view name) const;
    Result<std::optional<std::vector<bool>>> BooleanArray(std::uint32_t object, std::string_view name) const;
    // The elements of the array `value` points at; nullopt when it is null.
    Result<std::optional<std::span<const Value>>> Elements(const Value& value, std::string_view what) const;

    std::string Describe(const Value& value) const;  // "Int32", "null", "class Foo", ...

private:
    const Document& _doc;

    Error Mismatch(std::uint32_t object, std::string_view name, const Value& v, std::string_view expected) const;
    std::size_t At(const Value& v, std::uint32_t object) const { return v.offset ? v.offset : OffsetOf(object); }
};

// The layout BinaryFormatter writes for a boxed enumeration value.
ClassInfo EnumClass(std::string name, std::uint32_t library);
// A boxed enumeration value, written inside the record that holds it.
Value NewEnumValue(Document& doc, std::uint32_t enumClass, std::int32_t value);
// A float[] or bool[] member: a reference to a new primitive array, or null.
Value NewSingleArray(Document& doc, const std::optional<std::vector<float>>& values);
Value NewBooleanArray(Document& doc, const std::optional<std::vector<bool>>& values);

}  // namespace Tillwick::Engine::Nrbf
