// MS-NRBF writing: records in BinaryFormatter's order, with an explicit stack for inline
// value types and a queue for referenced objects.
#include "platform/serialization/NrbfWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace Tillwick::Engine::Nrbf {
namespace {

// Turns a Document into one binary stream in a single forward pass, appending bytes and not going
// back to change them. Run numbers the root, writes the header and then works through the queue:
// ObjectRecord puts out an object's opening record and, if slots remain to be written, leaves a
// frame for NextSlot to drain. NextSlot in turn adds frames for inline values and queue entries
// for objects it meets for the first time, so the work ends when nothing new turns up. Object and
// library ids come from the same counter, so the order of calls decides the numbers in the stream.
// A failing step stores its error through Fail and returns false, and Run then returns that error
// instead of the bytes.
static_assert(std::endian::native == std::endian::little, "values are copied out in stream byte order");

// Good for one Run, which moves the output away and leaves the counters advanced. It keeps a
// reference to the document, which must outlive it and stay unchanged, since indexes checked when
// a record is written are used again for its slots.
class Emitter {
public:
    explicit Emitter(const Document& doc)
        : _doc(doc), _objects(doc.objects.size()), _numbers(doc.libraries.size() + doc.classes.size(), 0) {
        // Both tables live in one vector: with 2 libraries and 3 classes, entries 0 to 1 are
        // library ids and 2 to 4 layout ids. Resizing _numbers later would leave these pointers
        // dangling.
        _libraryIds = _numbers.data();
        _layoutIds = _numbers.data() + doc.libraries.size();
        _queue.reserve(16);
        _stack.reserve(8);
    }

    Result<std::vector<std::uint8_t>> Run() {
        if (_doc.root >= _doc.objects.size()) return Error{0, "document has no root object"};
        // A first guess at the size, 8256 bytes for 1000 values, to spare regrowth; Room enlarges
        // it when it falls short and the end of Run trims it.
        _out.resize(256 + 8 * _doc.values.size());
        bool isNew;
        // The root must be numbered before the header, which carries its id. With the counter
        // starting at 1, that id is 1.
        Reference(_doc.root, isNew);
        U8(0);
        I32(_objects[_doc.root].id);
        I32(-1);
        I32(1);
        I32(0);
        _queue.push_back(_doc.root);
        // Walked by index because NextSlot appends to the queue meanwhile, which may move its
        // storage and invalidate iterators.
        for (std::size_t next = 0; next < _queue.size(); ++next) {
            std::uint32_t object = _queue[next];
            if (!ObjectRecord(object)) return std::move(*_error);
            // The stack must be empty before the next queued object starts, because slot values
            // belong directly behind the record that announced them.
            while (!_stack.empty())
                if (!NextSlot()) return std::move(*_error);
        }
        U8(static_cast<std::uint8_t>(RecordType::MessageEnd));
        // The vector is usually longer than what was written; this cuts off the unused tail.
        _out.resize(_size);
        return std::move(_out);
    }

private:
    // An object whose opening record is out but whose slots are not finished; next counts from the
    // object's own first slot.
    struct Frame {
        std::uint32_t object;
        std::uint32_t next;
    };

    const Document& _doc;
    std::vector<std::uint8_t> _out;  // written up to _size; grown in steps, not byte by byte
    std::size_t _size = 0;
    struct ObjectState {
        // Positive when given by Reference, negative for an inline value.
        std::int32_t id = 0;  // 0 until numbered
        bool written = false;
    };
    std::vector<ObjectState> _objects;
    std::vector<std::int32_t> _numbers;    // _libraryIds, then _layoutIds
    std::int32_t* _libraryIds = nullptr;   // per library; 0 until written
    std::int32_t* _layoutIds = nullptr;    // per class layout: the object that carried it
    std::vector<std::uint32_t> _queue;     // objects to write at the top level, in order
    // The innermost inline value is on top, and its slots must all go out before its holder
    // continues.
    std::vector<Frame> _stack;
    // Shared by reference objects, inline values and libraries. It starts at 1 because 0 marks an
    // entry as not numbered yet.
    std::int32_t _next = 1;
    std::int64_t _previous = -1;  // the object asked for last: BinaryFormatter skips the count for it
    // Must be set whenever a step returns false, since Run dereferences it without looking.
    std::optional<Error> _error;

    // Matches no object index and not the initial -1, so after a library is numbered even a repeat
    // of the last object counts as a new request.
    static constexpr std::int64_t kLibraryAsked = -2;

    // BinaryFormatter's numbering: every request for a reference object's id moves the
    // count on, even when the object already has one, unless it repeats the last request.
    std::int32_t Reference(std::uint32_t object, bool& isNew) {
        isNew = false;
        // _previous is signed and 64 bits wide, so its negative markers cannot equal any 32-bit
        // index.
        if (_previous == object) return _objects[object].id;
        _previous = object;
        if (_objects[object].id != 0) {
            // The number is used up though nobody receives it. Asking for A, B, A, C from a fresh
            // counter gives 1, 2, 1, 4: the second request for A consumes 3.
            ++_next;
            return _objects[object].id;
        }
        isNew = true;
        return _objects[object].id = _next++;
    }

    bool Fail(std::string message) {
        // Keeps the first error; the offset is the number of bytes written so far, a position in
        // the output.
        if (!_error) _error = Error{_size, std::move(message)};
        return false;
    }

    // Reserves n bytes and moves the write position past them. The pointer holds only until the
    // next call, which may reallocate, so the caller must fill the space at once.
    std::uint8_t* Room(std::size_t n) {
        // Doubling keeps regrowth rare, and the second operand covers one large item: with 250 of
        // 256 bytes used, a request for 1000 grows to 1250, not 512.
        if (_size + n > _out.size()) _out.resize(std::max(2 * _out.size(), _size + n));
        std::uint8_t* at = _out.data() + _size;
        _size += n;
        return at;
    }
    void U8(std::uint8_t b) { *Room(1) = b; }
    void LE(std::uint64_t v, int bytes) {
        std::uint8_t* at = Room(static_cast<std::size_t>(bytes));
        for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void I32(std::int32_t v) { LE(static_cast<std::uint32_t>(v), 4); }
    void String(std::string_view s) {
        auto length = static_cast<std::uint32_t>(s.size());
        // Length prefix, seven bits at a time, low bits first, with the top bit set while more
        // follow: 300 becomes AC 02. Testing at the end lets an empty string still write its
        // single 0 byte.
        do {
            std::uint8_t b = length & 0x7F;
            length >>= 7;
            if (length) b |= 0x80;
            U8(b);
        } while (length);
        if (!s.empty()) std::memcpy(Room(s.size()), s.data(), s.size());
    }
    // Covers code points up to FFFF in one to three bytes, so 20AC becomes E2 82 AC. Raw turns
    // away larger values and surrogates before calling.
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

    // Writes a whole record the first time a library is needed, so it must be called before the
    // record that names the library has begun.
    bool Library(std::uint32_t library) {
        if (library == kNone) return true;
        if (library >= _doc.libraries.size()) return Fail("library index " + std::to_string(library) + " out of range");
        if (_libraryIds[library] != 0) return true;
        _libraryIds[library] = _next++;
        // Makes the next Reference move the count on, even for the object asked for just before.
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
                // An id of 0 means Library was not called for this type before the record was
                // started; it is too late to insert that record here.
                if (type.library >= _doc.libraries.size() || _libraryIds[type.library] == 0) return Fail("class type " + type.className + " has no library");
                String(type.className);
                I32(_libraryIds[type.library]);
                return true;
            default: return true;
        }
    }

    // Writes the bare value with no type byte, so a reader depends on the type declared earlier.
    // That is why a mismatch is refused: one value of another width would shift everything after
    // it.
    bool Raw(const Value& v, PrimitiveType declared) {
        // Bytes per value of the fixed-size types but Boolean; 0 for the others.
        static constexpr std::uint8_t kSize[19] = {0, 0, 1, 0, 0, 0, 8, 2, 4, 8, 1, 4, 8, 8, 2, 4, 8, 0, 0};
        if (v.kind != Value::Kind::Primitive || v.primitive != declared) [[unlikely]]
            return Fail("a value that is not " + std::string(ToString(declared)) + " where " + std::string(ToString(declared)) + " is declared");
        auto t = static_cast<std::size_t>(declared);
        if (t < 19 && kSize[t]) {
            // Little-endian, as the stream is: the low bytes of the 64 bits are the value.
            std::memcpy(Room(kSize[t]), &v.bits, kSize[t]);
            return true;
        }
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
                // A Decimal travels as text, and its bits are an index into the document's
                // strings.
                if (v.bits >= _doc.strings.size()) return Fail("Decimal text index out of range");
                String(_doc.strings[v.bits]);
                return true;
            default: return Fail("primitive type " + std::to_string(static_cast<int>(declared)) + " cannot be written");
        }
    }

    bool CheckSlots(const Object& object) {
        // Widened to 64 bits first, so a large first plus count cannot wrap round and pass the
        // check.
        if (static_cast<std::uint64_t>(object.first) + object.count > _doc.values.size()) return Fail("object slots out of range");
        return true;
    }

    // The record of one object; its member or element values follow through NextSlot.
    bool ObjectRecord(std::uint32_t index) {
        // The caller must have numbered the object already, as its id is read below and goes into
        // the record.
        if (_objects[index].written) return Fail("object " + std::to_string(index) + " is written twice");
        _objects[index].written = true;
        const Object& object = _doc.objects[index];
        if (!CheckSlots(object)) return false;
        std::int32_t id = _objects[index].id;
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
        // NextSlot uses one index for both members and slots, so the two counts must agree.
        if (object.count != info.members.size()) return Fail("object of " + info.name + " has the wrong number of members");
        if (_layoutIds[object.info] != 0) {
            // The layout, and the libraries it names, went out with an earlier object.
            U8(static_cast<std::uint8_t>(RecordType::ClassWithId));
            I32(id);
            I32(_layoutIds[object.info]);
        } else {
            // All libraries the layout names go out ahead of the class record, as nothing can be
            // inserted once it starts. They therefore take their numbers after the object's own.
            if (!Library(info.library)) return false;
            if (info.hasTypes)
                for (const MemberInfo& member : info.members)
                    if (member.type.type == BinaryType::Class && !Library(member.type.library)) return false;
            bool system = info.library == kNone;
            RecordType record = system ? (info.hasTypes ? RecordType::SystemClassWithMembersAndTypes : RecordType::SystemClassWithMembers)
                                       : (info.hasTypes ? RecordType::ClassWithMembersAndTypes : RecordType::ClassWithMembers);
            U8(static_cast<std::uint8_t>(record));
            I32(id);
            String(info.name);
            I32(static_cast<std::int32_t>(info.members.size()));
            for (const MemberInfo& member : info.members) String(member.name);
            if (info.hasTypes) {
                // Two passes: first the type bytes of all members, then the extra details of those
                // that have any.
                for (const MemberInfo& member : info.members) U8(static_cast<std::uint8_t>(member.type.type));
                for (const MemberInfo& member : info.members)
                    if (!TypeDetails(member.type)) return false;
            }
            if (!system) I32(_libraryIds[info.library]);
            // Later objects of this layout name this id instead of repeating the members. It can
            // be negative if an inline value was the first to use the layout.
            _layoutIds[object.info] = id;
        }
        if (object.count) _stack.push_back({index, 0});
        return true;
    }

    bool ArrayRecord(std::uint32_t index, const Object& object, std::int32_t id) {
        if (object.info >= _doc.arrays.size()) return Fail("array info index out of range");
        const ArrayInfo& info = _doc.arrays[object.info];
        if (!info.lengths.empty()) {
            // Lengths 2 and 3 require exactly 6 elements, and a negative length counts as 0 here.
            // An array that lists no lengths skips the check.
            std::uint64_t count = 1;
            for (std::int32_t length : info.lengths) count *= static_cast<std::uint64_t>(length < 0 ? 0 : length);
            if (count != object.count) return Fail("array lengths do not match its elements");
        }
        switch (object.record) {
            case RecordType::ArraySinglePrimitive:
                U8(static_cast<std::uint8_t>(object.record));
                I32(id);
                I32(static_cast<std::int32_t>(object.count));
                U8(static_cast<std::uint8_t>(info.element.primitive));
                // Primitive elements follow the record directly as bare values, so this array
                // needs no frame.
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
                I32(static_cast<std::int32_t>(info.Rank()));
                // Without listed lengths, the element count stands in as the single length.
                if (info.lengths.empty()) I32(static_cast<std::int32_t>(object.count));
                for (std::int32_t length : info.lengths) I32(length);
                if (info.shape >= ArrayShape::SingleOffset) {
                    if (info.lowerBounds.size() != info.Rank()) return Fail("array lower bounds missing");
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

    // Handles one step of the top frame: a value, a run of nulls, or removal of the finished
    // frame. Run repeats it until the stack is empty.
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
            // The layout has already declared the type, so only the bare value goes out. Without
            // types, the same primitive takes the MemberPrimitiveTyped path below.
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
                // Only array elements are merged. Class members are written one null at a time.
                if (object.kind == ObjectKind::Array)
                    while (frame.next + run < object.count && _doc.values[slot + run].IsNull()) ++run;
                // Skips the whole run: for null, null, null, x the next step starts at x. A run of
                // 2 to 255 fits its count in one byte, and a longer one takes four.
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
                // Nothing declared a type for this slot, so the value's own type goes ahead of it
                // and is passed as the declared one.
                return Raw(v, v.primitive);
            case Value::Kind::Object: break;
        }
        // Must come before ObjectRecord, which may push a frame, move the stack's storage and
        // leave this reference dangling.
        frame.next++;
        std::uint32_t target = v.ObjectIndex();
        if (target >= _doc.objects.size()) return Fail("reference to object " + std::to_string(target) + " out of range");
        const Object& child = _doc.objects[target];
        if (child.kind == ObjectKind::Class && child.inlineValue) {
            // Inline values have no later reference form, so a second use is an error. This also
            // stops a value that contains itself from nesting forever.
            if (_objects[target].id != 0) return Fail("inline value object " + std::to_string(target) + " is used twice");
            // Takes a number from the shared count but stores it negated: with the counter at 7
            // the id is -7 and the next new number is 8. _previous stays as it was.
            _objects[target].id = -(_next++);
            return ObjectRecord(target);
        }
        bool isNew;
        std::int32_t id = Reference(target, isNew);
        if (isNew && child.kind == ObjectKind::String) return ObjectRecord(target);  // strings go inline the first time
        // Queued only on first sight, so once per object. The reference below may thus name an id
        // whose record comes later in the stream.
        if (isNew) _queue.push_back(target);
        U8(static_cast<std::uint8_t>(RecordType::MemberReference));
        I32(id);
        return true;
    }
};

}  // namespace

// The emitter lives just for this call, and on failure the partly written bytes are dropped with
// it.
Result<std::vector<std::uint8_t>> Write(const Document& document) { return Emitter(document).Run(); }

}  // namespace Tillwick::Engine::Nrbf
