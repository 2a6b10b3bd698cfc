// Helpers for mapping C# shapes onto documents: typed reads that name the member and the
// byte at fault, and builders for the pieces BinaryFormatter writes for common fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serialization/NrbfDocument.h"
#include "platform/serialization/NrbfResult.h"

namespace Tillwick::Engine::Nrbf {

// An enumeration as a stream holds it: the enum's class, and its defined values, which
// run without gaps from `min` to `max`.
struct EnumType {
    std::string_view className;
    std::int32_t min = 0;
    std::int32_t max = 0;
};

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
    // An enumeration member: the boxed form BinaryFormatter writes (a record of exactly the
    // enum's class with one Int32 `value__`), or a plain Int32; only its defined values.
    Result<std::int32_t> Enum(std::uint32_t object, std::string_view name, const EnumType& type) const;
    Result<std::optional<std::string>> String(std::uint32_t object, std::string_view name) const;
    // Primitive arrays; nullopt when the member is null.
    Result<std::optional<std::vector<float>>> SingleArray(std::uint32_t object, std::string_view name) const;
    Result<std::optional<std::vector<bool>>> BooleanArray(std::uint32_t object, std::string_view name) const;
    // The elements of the array `value` points at; nullopt when it is null.
    Result<std::optional<std::span<const Value>>> Elements(const Value& value, std::string_view what) const;

    // The same checks on a member value already found (by a ClassReader, say); `object`
    // and `name` only word the error.
    Result<bool> AsBoolean(std::uint32_t object, std::string_view name, const Value& v) const;
    Result<std::int32_t> AsInt32(std::uint32_t object, std::string_view name, const Value& v) const;
    Result<float> AsSingle(std::uint32_t object, std::string_view name, const Value& v) const;
    Result<std::int32_t> AsEnum(std::uint32_t object, std::string_view name, const Value& v, const EnumType& type) const;

    std::string Describe(const Value& value) const;  // "Int32", "null", "an object of Foo", ...

private:
    const Document& _doc;
    // Readers ask for members in the order they were declared, which is how they are
    // stored: trying the slot after the last one found, per class layout, saves the search.
    struct Hint {
        std::uint32_t layout = kNone;
        std::uint32_t next = 0;
    };
    mutable Hint _hints[8];

    Error Mismatch(std::uint32_t object, std::string_view name, const Value& v, std::string_view expected) const;
    std::size_t At(const Value& v, std::uint32_t object) const { return v.offset ? v.offset : OffsetOf(object); }
};

// Checks once per class layout, rather than once per object, that objects are of one class
// and finds where its members sit: for decoders that read objects by the thousand.
template <std::size_t N>
class ClassReader {
public:
    ClassReader(const View& view, std::string_view className, std::array<std::string_view, N> members)
        : _view(view), _className(className), _members(members) {}

    // The class object `value` points at; `what` names it in the error.
    Result<std::uint32_t> Object(const Value& value, std::string_view what) {
        const Document& doc = _view.document();
        if (value.IsObject() && doc.objects[value.ObjectIndex()].kind == ObjectKind::Class && doc.objects[value.ObjectIndex()].info == _layout)
            return value.ObjectIndex();
        auto object = _view.Class(value, _className, what);
        if (!object) return object;
        const ClassInfo& info = doc.ClassOf(*object);
        for (std::size_t i = 0; i < N; ++i) {
            _slots[i] = info.MemberIndex(_members[i], static_cast<std::uint32_t>(i));
            if (_slots[i] == kNone) {
                _layout = kNone;
                return Error{_view.OffsetOf(*object), info.name + " has no member '" + std::string(_members[i]) + "'"};
            }
        }
        _layout = doc.objects[*object].info;
        return object;
    }

    // Member i of an object that Object() returned.
    const Value& Get(std::uint32_t object, std::size_t i) const { return _view.document().values[_view.document().objects[object].first + _slots[i]]; }
    Result<bool> Boolean(std::uint32_t object, std::size_t i) const { return _view.AsBoolean(object, _members[i], Get(object, i)); }
    Result<std::int32_t> Int32(std::uint32_t object, std::size_t i) const { return _view.AsInt32(object, _members[i], Get(object, i)); }
    Result<float> Single(std::uint32_t object, std::size_t i) const { return _view.AsSingle(object, _members[i], Get(object, i)); }
    Result<std::int32_t> Enum(std::uint32_t object, std::size_t i, const EnumType& type) const { return _view.AsEnum(object, _members[i], Get(object, i), type); }

private:
    const View& _view;
    std::string_view _className;
    std::array<std::string_view, N> _members;
    std::uint32_t _layout = kNone;  // the layout _slots were found for
    std::array<std::uint32_t, N> _slots{};
};

// The layout BinaryFormatter writes for a boxed enumeration value.
ClassInfo EnumClass(std::string name, std::uint32_t library);
// A boxed enumeration value, written inside the record that holds it.
Value NewEnumValue(Document& doc, std::uint32_t enumClass, std::int32_t value);
// A float[] or bool[] member: a reference to a new primitive array, or null.
Value NewSingleArray(Document& doc, const std::optional<std::vector<float>>& values);
Value NewBooleanArray(Document& doc, const std::optional<std::vector<bool>>& values);

}  // namespace Tillwick::Engine::Nrbf
