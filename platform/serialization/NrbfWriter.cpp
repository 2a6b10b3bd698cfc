// MS-NRBF writing: records in BinaryFormatter's order, with an explicit stack for inline
// value types and a queue for referenced objects.
#include "platform/serialization/NrbfWriter.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace Tillwick::Engine::Nrbf {
namespace {

class Emitter {
public:
    explicit Emitter(const Document& doc)
        : _doc(doc),
          _ids(doc.objects.size(), 0),
          _libraryIds(doc.libraries.size(), 0),
          _layoutIds(doc.classes.size(), 0),
          _written(doc.objects.size(), false) {}

    Result<std::vector<std::uint8_t>> Run() {
        if (_doc.root >= _doc.objects.size()) return Error{0, "document has no root object"};
        _out.reserve(256 + 24 * _doc.values.size());
        bool isNew;
        Reference(_doc.root, isNew);
        U8(0);
        I32(_ids[_doc.root]);
        I32(-1);
        I32(1);
        I32(0);
        _queue.push_back(_doc.root);
        while (!_queue.empty()) {
            std::uint32_t object = _queue.front();
            _queue.pop_front();
            if (!ObjectRecord(object)) return std::move(*_error);
            while (!_stack.empty())
                if (!NextSlot()) return std::move(*_error);
        }
        U8(static_cast<std::uint8_t>(RecordType::MessageEnd));
        return std::move(_out);
    }

private:
    struct Frame {
        std::uint32_t object;
        std::uint32_t next;
    };

    const Document& _doc;
    std::vector<std::uint8_t> _out;
    std::vector<std::int32_t> _ids;         // per object; 0 until numbered
    std::vector<std::int32_t> _libraryIds;  // per library; 0 until written
    std::vector<std::int32_t> _layoutIds;   // per class layout: the object that carried it
    std::deque<std::uint32_t> _queue;
    std::vector<Frame> _stack;
    std::vector<bool> _written;
    std::int32_t _next = 1;
    std::int64_t _previous = -1;  // the object asked for last: BinaryFormatter skips the count for it
    std::optional<Error> _error;

    static constexpr std::int64_t kLibraryAsked = -2;

    // BinaryFormatter's numbering: every request for a reference object's id moves the
    // count on, even when the object already has one, unless it repeats the last request.
    std::int32_t Reference(std::uint32_t object, bool& isNew) {
        isNew = false;
        if (_previous == object) return _ids[object];
        _previous = object;
        if (_ids[object] != 0) {
            ++_next;
            return _ids[object];
        }
        isNew = true;
        return _ids[object] = _next++;
    }

    bool Fail(std::string message) {
        if (!_error) _error = Error{_out.size(), std::move(message)};
        return false;
    }

    void U8(std::uint8_t b) { _out.push_back(b); }
    void LE(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) _out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { LE(static_cast<std::uint32_t>(v), 4); }
    void String(std::string_view s) {
        auto length = static_cast<std::uint32_t>(s.size());
        do {
            std::uint8_t b = length & 0x7F;
            length >>= 7;
            if (length) b |= 0x80;
            U8(b);
        } while (length);
        _out.insert(_out.end(), s.begin(), s.end());
    }
    void Utf8(std::uint32_t cp) {
        if (cp < 0x80) {
            U8(static_cast<std::uint8_t>(cp));
        } else if (cp < 0x800) {
            U8(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
            U8(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
        } else {
            U8(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
            U8(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
            U8(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
        }
    }

    bool Library(std::uint32_t library) {
        if (library == kNone) return true;
        if (library >= _doc.libraries.size()) return Fail("library index " + std::to_string(library) + " out of range");
        if (_libraryIds[library] != 0) return true;
        _libraryIds[library] = _next++;
        _previous = kLibraryAsked;
        U8(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
        I32(_libraryIds[library]);
        String(_doc.libraries[library]);
        return true;
    }

    bool TypeDetails(const TypeInfo& type) {
        switch (type.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: U8(static_cast<std::uint8_t>(type.primitive)); return true;
            case BinaryType::SystemClass: String(type.className); return true;
            case BinaryType::Class:
                if (type.library >= _libraryIds.size() || _libraryIds[type.library] == 0) return Fail("class type " + type.className + " has no library");
                String(type.className);
                I32(_libraryIds[type.library]);
                return true;
            default: return true;
        }
    }

    bool Raw(const Value& v, PrimitiveType declared) {
        if (v.kind != Value::Kind::Primitive || v.primitive != declared)
            return Fail("a value that is not " + std::string(ToString(declared)) + " where " + std::string(ToString(declared)) + " is declared");
        switch (declared) {
            case PrimitiveType::Boolean: U8(v.bits ? 1 : 0); return true;
            case PrimitiveType::Byte:
            case PrimitiveType::SByte: LE(v.bits, 1); return true;
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16: LE(v.bits, 2); return true;
            case PrimitiveType::Int32:
            case PrimitiveType::UInt32:
            case PrimitiveType::Single: LE(v.bits, 4); return true;
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime: LE(v.bits, 8); return true;
            case PrimitiveType::Char:
                if (v.bits > 0xFFFF || (v.bits >= 0xD800 && v.bits <= 0xDFFF)) return Fail("Char value is not a character");
                Utf8(static_cast<std::uint32_t>(v.bits));
                return true;
            case PrimitiveType::Decimal:
                if (v.bits >= _doc.strings.size()) return Fail("Decimal text index out of range");
                String(_doc.strings[v.bits]);
                return true;
            default: return Fail("primitive type " + std::to_string(static_cast<int>(declared)) + " cannot be written");
        }
    }

    bool CheckSlots(const Object& object) {
        if (static_cast<std::uint64_t>(object.first) + object.count > _doc.values.size()) return Fail("object slots out of range");
        return true;
    }

    // The record of one object; its member or element values follow through NextSlot.
    bool ObjectRecord(std::uint32_t index) {
        if (_written[index]) return Fail("object " + std::to_string(index) + " is written twice");
        _written[index] = true;
        const Object& object = _doc.objects[index];
        if (!CheckSlots(object)) return false;
        std::int32_t id = _ids[index];
        switch (object.kind) {
            case ObjectKind::String:
                if (object.info >= _doc.strings.size()) return Fail("string index out of range");
                U8(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
                I32(id);
                String(_doc.strings[object.info]);
                return true;
            case ObjectKind::Class: return ClassRecord(index, object, id);
            case ObjectKind::Array: return ArrayRecord(index, object, id);
        }
        return Fail("unknown object kind");
    }

    bool ClassRecord(std::uint32_t index, const Object& object, std::int32_t id) {
        if (object.info >= _doc.classes.size()) return Fail("class layout index out of range");
        const ClassInfo& info = _doc.classes[object.info];
        if (object.count != info.members.size()) return Fail("object of " + info.name + " has the wrong number of members");
        if (!Library(info.library)) return false;
        if (info.hasTypes)
            for (const MemberInfo& member : info.members)
                if (member.type.type == BinaryType::Class && !Library(member.type.library)) return false;
        if (_layoutIds[object.info] != 0) {
            U8(static_cast<std::uint8_t>(RecordType::ClassWithId));
            I32(id);
            I32(_layoutIds[object.info]);
        } else {
            bool system = info.library == kNone;
            RecordType record = system ? (info.hasTypes ? RecordType::SystemClassWithMembersAndTypes : RecordType::SystemClassWithMembers)
                                       : (info.hasTypes ? RecordType::ClassWithMembersAndTypes : RecordType::ClassWithMembers);
            U8(static_cast<std::uint8_t>(record));
            I32(id);
            String(info.name);
            I32(static_cast<std::int32_t>(info.members.size()));
            for (const MemberInfo& member : info.members) String(member.name);
            if (info.hasTypes) {
                for (const MemberInfo& member : info.members) U8(static_cast<std::uint8_t>(member.type.type));
                for (const MemberInfo& member : info.members)
                    if (!TypeDetails(member.type)) return false;
            }
            if (!system) I32(_libraryIds[info.library]);
            _layoutIds[object.info] = id;
        }
        if (object.count) _stack.push_back({index, 0});
        return true;
    }

    bool ArrayRecord(std::uint32_t index, const Object& object, std::int32_t id) {
        if (object.info >= _doc.arrays.size()) return Fail("array info index out of range");
        const ArrayInfo& info = _doc.arrays[object.info];
        std::uint64_t count = info.lengths.empty() ? 0 : 1;
        for (std::int32_t length : info.lengths) count *= static_cast<std::uint64_t>(length < 0 ? 0 : length);
        if (count != object.count) return Fail("array lengths do not match its elements");
        switch (object.record) {
            case RecordType::ArraySinglePrimitive:
                U8(static_cast<std::uint8_t>(object.record));
                I32(id);
                I32(static_cast<std::int32_t>(object.count));
                U8(static_cast<std::uint8_t>(info.element.primitive));
                for (const Value& v : _doc.Slots(index))
                    if (!Raw(v, info.element.primitive)) return false;
                return true;
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                U8(static_cast<std::uint8_t>(object.record));
                I32(id);
                I32(static_cast<std::int32_t>(object.count));
                break;
            default: {
                if (info.element.type == BinaryType::Class && !Library(info.element.library)) return false;
                U8(static_cast<std::uint8_t>(RecordType::BinaryArray));
                I32(id);
                U8(static_cast<std::uint8_t>(info.shape));
                I32(static_cast<std::int32_t>(info.lengths.size()));
                for (std::int32_t length : info.lengths) I32(length);
                if (info.shape >= ArrayShape::SingleOffset) {
                    if (info.lowerBounds.size() != info.lengths.size()) return Fail("array lower bounds missing");
                    for (std::int32_t bound : info.lowerBounds) I32(bound);
                }
                U8(static_cast<std::uint8_t>(info.element.type));
                if (!TypeDetails(info.element)) return false;
                if (info.element.type == BinaryType::Primitive) {
                    for (const Value& v : _doc.Slots(index))
                        if (!Raw(v, info.element.primitive)) return false;
                    return true;
                }
            }
        }
        if (object.count) _stack.push_back({index, 0});
        return true;
    }

    bool NextSlot() {
        Frame& frame = _stack.back();
        const Object& object = _doc.objects[frame.object];
        if (frame.next >= object.count) {
            _stack.pop_back();
            return true;
        }
        std::uint32_t slot = object.first + frame.next;
        const Value& v = _doc.values[slot];
        if (object.kind == ObjectKind::Class) {
            const ClassInfo& info = _doc.classes[object.info];
            const MemberInfo& member = info.members[frame.next];
            if (info.hasTypes && member.type.type == BinaryType::Primitive) {
                frame.next++;
                if (v.kind != Value::Kind::Primitive || v.primitive != member.type.primitive)
                    return Fail("member " + member.name + " of " + info.name + " is not " + std::string(ToString(member.type.primitive)));
                return Raw(v, member.type.primitive);
            }
        }
        switch (v.kind) {
            case Value::Kind::Null: {
                std::uint32_t run = 1;
                if (object.kind == ObjectKind::Array)
                    while (frame.next + run < object.count && _doc.values[slot + run].IsNull()) ++run;
                frame.next += run;
                if (run == 1) {
                    U8(static_cast<std::uint8_t>(RecordType::ObjectNull));
                } else if (run < 256) {
                    U8(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256));
                    U8(static_cast<std::uint8_t>(run));
                } else {
                    U8(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple));
                    I32(static_cast<std::int32_t>(run));
                }
                return true;
            }
            case Value::Kind::Primitive:
                frame.next++;
                U8(static_cast<std::uint8_t>(RecordType::MemberPrimitiveTyped));
                U8(static_cast<std::uint8_t>(v.primitive));
                return Raw(v, v.primitive);
            case Value::Kind::Object: break;
        }
        frame.next++;
        std::uint32_t target = v.ObjectIndex();
        if (target >= _doc.objects.size()) return Fail("reference to object " + std::to_string(target) + " out of range");
        const Object& child = _doc.objects[target];
        if (child.kind == ObjectKind::Class && child.inlineValue) {
            if (_ids[target] != 0) return Fail("inline value object " + std::to_string(target) + " is used twice");
            _ids[target] = -(_next++);
            return ObjectRecord(target);
        }
        bool isNew;
        std::int32_t id = Reference(target, isNew);
        if (isNew && child.kind == ObjectKind::String) return ObjectRecord(target);  // strings go inline the first time
        if (isNew) _queue.push_back(target);
        U8(static_cast<std::uint8_t>(RecordType::MemberReference));
        I32(id);
        return true;
    }
};

}  // namespace

Result<std::vector<std::uint8_t>> Write(const Document& document) { return Emitter(document).Run(); }

}  // namespace Tillwick::Engine::Nrbf
