// MS-NRBF parsing. Nested records are followed with an explicit stack, never by recursion,
// so a hostile stream cannot exhaust the call stack; references are resolved at the end.
#include "platform/serialization/NrbfReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tillwick::Engine::Nrbf {
namespace {

// Parses the bytes of a BinaryFormatter stream into a Document, or stops at the first error and
// reports its byte offset. Read makes a Parser, which reads the header and then records up to the
// end marker, keeping unfinished objects on a stack whose top one FillNext fills. Object ids
// become table indexes after the last record, because a reference may name an object that comes
// later; finding the root and looking for cycles follow from that. Tables share one memory budget,
// so room is asked for before anything is added to them.
bool IsRawPrimitive(std::uint8_t t) { return t >= 1 && t <= 16 && t != 4; }
// Tested before the cast to BinaryType, so that the switches over it meet known values only.
bool IsBinaryType(std::uint8_t t) { return t <= 7; }

// Smallest encoding of one element; sizes the check before an array is allocated.
std::size_t MinSize(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        // One byte is exact for Boolean, Byte and SByte. For Char and Decimal it is a lower bound:
        // a character takes at least one UTF-8 byte, a Decimal's text at least its length byte.
        default: return 1;
    }
}

// Streams are little-endian, as are the machines the game runs on.
static_assert(std::endian::native == std::endian::little);

template <class T>
T LoadLE(const std::uint8_t* p) {
    T v;
    // Copied rather than read through a cast pointer, because elements in a stream may start at
    // any address.
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::string Hex(std::uint8_t b) {
    const char* digits = "0123456789ABCDEF";
    // High half first: 0x2F gives "0x2F".
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// Length of the valid UTF-8 sequence at s (none of overlong forms, surrogates or values
// past U+10FFFF), or 0 when it is not one; the code point goes to `cp`.
std::size_t DecodeUtf8(const std::uint8_t* s, std::size_t n, std::uint32_t& cp) {
    // Lets callers pass an empty rest of the input without a check. `cp` is meaningful only when
    // the result is not 0.
    if (n == 0) return 0;
    std::uint8_t b0 = s[0];
    std::size_t len;
    std::uint32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        // The bytes E2 82 AC start with `cp` 2; the loop makes it 0x82 and then 0x20AC, and the
        // result is 3.
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) cannot start a sequence, and neither can 0xF8 or
        // above.
        return 0;
    }
    // Checked before the loop, which reads `len` bytes.
    if (n < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // `min` catches overlong forms: C0 80 decodes to 0, which is below 0x80 and should have taken
    // one byte.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Stream ids to object indexes. Writers number objects densely from 1 (value types
// negative), so a vector serves; ids far beyond what the stream could have used go to a
// hash map, so a hostile id costs no memory.
class IdTable {
public:
    // Doubled because positive and negative ids alternate, so id n sits at key 2n. This sets
    // capacity alone; Insert still grows the size and marks new entries free.
    void Reserve(std::size_t ids) { _dense.reserve(2 * ids); }

    // False when the id is already there.
    bool Insert(std::int32_t id, std::uint32_t value, std::uint64_t denseLimit) {
        std::uint64_t key = Key(id);
        // Grows to the key or to double the size, whichever is more. In an empty table id 5 has
        // key 10 and gives 11 entries; id 6 then has key 12 and gives 22. New entries hold kNone,
        // which means free.
        if (key >= _dense.size() && key <= 2 * denseLimit + 1) _dense.resize(std::max<std::uint64_t>(key + 1, 2 * _dense.size()), kNone);
        if (key < _dense.size()) {
            // An id may have gone to the hash map while its key was past the limit, and the vector
            // may have grown over that key since. Both places must be asked, or a duplicate would
            // slip in.
            if (_dense[key] != kNone || (!_sparse.empty() && _sparse.count(id))) return false;
            _dense[key] = value;
            return true;
        }
        // Emplace leaves an existing entry alone and reports it, which is how duplicates show up
        // here.
        return _sparse.emplace(id, value).second;
    }

    // Bytes it holds, and would hold once `id` were in.
    std::size_t Footprint() const { return _dense.capacity() * sizeof(std::uint32_t) + _sparse.size() * kSparseEntryBytes; }
    std::size_t FootprintWith(std::int32_t id, std::uint64_t denseLimit) const {
        // Follows the same branches as Insert and must be changed together with it, or the budget
        // check would price a different growth from the one that happens.
        std::uint64_t key = Key(id);
        if (key < _dense.size()) return Footprint();
        if (key <= 2 * denseLimit + 1) {
            // The size Insert would resize to for this key.
            std::uint64_t grown = std::max<std::uint64_t>(key + 1, 2 * _dense.size());
            // The old table is held while the new one is filled.
            return Footprint() + static_cast<std::size_t>(std::max<std::uint64_t>(grown, _dense.capacity())) * sizeof(std::uint32_t);
        }
        return Footprint() + kSparseEntryBytes;
    }

    std::uint32_t Find(std::int32_t id) const {
        std::uint64_t key = Key(id);
        // A free entry does not prove the id absent, since it may sit in the hash map; the search
        // then goes on there.
        if (key < _dense.size() && _dense[key] != kNone) return _dense[key];
        if (_sparse.empty()) return kNone;
        auto it = _sparse.find(id);
        return it == _sparse.end() ? kNone : it->second;
    }

private:
    // A node of the hash map with its share of the buckets and the allocator's overhead.
    static constexpr std::size_t kSparseEntryBytes = 48;

    // Positive and negative ids interleaved: 0, -1, 1, -2, 2, ...
    static std::uint64_t Key(std::int32_t id) {
        // Id 3 has key 6 and id -3 has key 5. The id is widened before it is negated because the
        // smallest 32-bit value has no positive counterpart in 32 bits.
        return id >= 0 ? 2 * static_cast<std::uint64_t>(id) : 2 * static_cast<std::uint64_t>(-static_cast<std::int64_t>(id)) - 1;
    }

    // Indexed by Key; kNone marks an entry no id has taken.
    std::vector<std::uint32_t> _dense;
    // Ids whose keys the vector did not cover when they were inserted. They stay here even if it
    // grows over them later.
    std::unordered_map<std::int32_t, std::uint32_t> _sparse;
};

// Parses one stream, once. The input and the limits are borrowed and must outlive it. Methods that
// return bool give false once an error has been recorded, and callers pass that straight up.
class Parser {
public:
    Parser(std::span<const std::uint8_t> in, const Limits& limits) : _in(in), _limits(limits) {
        // A limit of 0 means "derive it from the input". A 1000-byte stream gets the minimum of
        // 65536 values, since 4 per byte would be 4000.
        _valueBudget = limits.maxValues ? limits.maxValues : std::max<std::uint64_t>(65536, 4ull * in.size());
        // The derived budget is 16 bytes per input byte plus 1 MiB, so a 1000-byte stream gets
        // 1,064,576 bytes before the room for the message is taken off.
        _memoryBudget = limits.maxMemory ? limits.maxMemory : 16ull * in.size() + (1u << 20);
        // The refusal's message is built after the budget ran out: keep room for it.
        _memoryBudget -= std::min<std::uint64_t>(_memoryBudget, kMessageRoom);
        // Typical records take 16 bytes per object and 4 per value; guesses only, to save
        // regrowing, and together well inside the memory budget.
        _doc.objects.reserve(in.size() / 16);
        _doc.values.reserve(in.size() / 4);
        // The extra 16 ids give very short streams a usable table as well.
        _objectIds.Reserve(in.size() / 16 + 16);
        _unresolved.reserve(in.size() / 32);
        _stack.reserve(8);
    }

    Result<Document> Run() {
        // The order is fixed: references and the root need the finished id table. A step that
        // returns false has set `_error`, so it can be taken unchecked.
        if (!ReadHeader() || !ReadBody() || !ResolveReferences() || !FindRoot()) return std::move(*_error);
        // Runs last because it follows object indexes, which the slots hold only after
        // ResolveReferences.
        if (!_limits.allowCycles && !CheckAcyclic()) return std::move(*_error);
        // Moves the document out, so Run is good for one call.
        return std::move(_doc);
    }

private:
    // Holds an index and not a pointer, since the object table can move as it grows. CheckAcyclic
    // uses the same type, with `next` as the next slot to look at.
    struct Frame {
        std::uint32_t object;
        std::uint32_t next;  // next slot to fill
    };

    std::span<const std::uint8_t> _in;
    const Limits& _limits;
    // Next byte to read. Reads check what is left before moving it, so it does not pass the end of
    // the input.
    std::size_t _pos = 0;
    Document _doc;
    std::optional<Error> _error;
    IdTable _objectIds;
    // Kept apart from the object ids, so a library and an object may carry the same number.
    IdTable _libraryIds;
    struct Pending {
        std::uint32_t slot;   // a value that still holds a stream id
        std::uint32_t owner;  // the object whose member or element it is
    };
    // References in the order they were read; their slots hold raw stream ids until
    // ResolveReferences.
    std::vector<Pending> _unresolved;
    bool _backwardReference = false;  // some reference points at its owner or an earlier object
    std::vector<Frame> _stack;
    std::uint64_t _valueBudget = 0;
    static constexpr std::uint64_t kMessageRoom = 512;
    std::uint64_t _memoryBudget = 0;
    // Only ever added to: text counted here stays counted even if it is dropped later.
    std::uint64_t _heldBytes = 0;  // strings, layouts and array shapes, as they are read
    // Known from the header, before any object has been read; FindRoot looks it up at the end.
    std::int32_t _rootId = 0;

    bool Fail(std::size_t offset, std::string message) {
        // Keeps the first error, so a later failure on the way out cannot hide the cause.
        // Returning false lets callers write `return Fail(...)`.
        if (!_error) _error = Error{offset, std::move(message)};
        return false;
    }

    std::size_t Left() const { return _in.size() - _pos; }

    // What the reader holds now: the document's tables at their capacity, the id tables,
    // the references still to resolve, and what strings and layouts took.
    std::uint64_t Footprint() const {
        // Counts capacity and not size, because reserved but unused room is memory held too.
        return _doc.values.capacity() * sizeof(Value) + _doc.objects.capacity() * sizeof(Object) + _unresolved.capacity() * sizeof(Pending) +
               _objectIds.Footprint() + _libraryIds.Footprint() + _heldBytes +
               (_doc.strings.capacity() + _doc.libraries.capacity()) * sizeof(std::string) + _doc.classes.capacity() * sizeof(ClassInfo) +
               _doc.arrays.capacity() * sizeof(ArrayInfo) + _stack.capacity() * sizeof(Frame);
    }

    // Kept out of line so that building the message adds nothing to the checks that call it.
    [[gnu::noinline]] bool OverBudget(std::size_t at) {
        return Fail(at, "the stream claims more than its " + std::to_string(_in.size()) + " bytes can hold (limit " +
                            std::to_string(_memoryBudget) + " bytes of memory)");
    }

    bool Hold(std::uint64_t bytes, std::size_t at) {
        // Called before the memory is allocated, so that a size claimed by the stream is refused
        // without being paid for.
        _heldBytes += bytes;
        return Footprint() <= _memoryBudget || OverBudget(at);
    }

    // Room for `needed` elements, growing as a vector would unless that would break the
    // budget; while it regrows, the old buffer and the new one are both held.
    template <class T>
    bool Fit(std::vector<T>& v, std::size_t needed, std::size_t at) {
        if (needed <= v.capacity()) [[likely]]
            return true;
        // Takes this vector's share out of the total, so `v` must be one of the vectors Footprint
        // counts. With any other the subtraction would be wrong.
        const std::uint64_t others = Footprint() - v.capacity() * sizeof(T);
        auto peak = [&](std::uint64_t cap) { return others + (v.capacity() + cap) * sizeof(T); };
        // Also protects the next step: once the smallest growth is known to fit, `reach` is at
        // least `needed` and its subtractions cannot wrap.
        if (peak(needed) > _memoryBudget) return OverBudget(at);
        // Double when that fits, else as far as the budget reaches: never one step at a time.
        const std::uint64_t reach = (_memoryBudget - others) / sizeof(T) - v.capacity();
        // With capacity 100, 101 needed and a reach of 150, this gives 150; with a reach of 1000
        // it gives the usual 200.
        const std::uint64_t cap = std::max<std::uint64_t>(needed, std::min<std::uint64_t>(2 * v.capacity(), reach));
        v.reserve(static_cast<std::size_t>(cap));
        return true;
    }

    // Room for one more of a table the document grows by one at a time.
    template <class T>
    bool FitOne(std::vector<T>& v, std::size_t at) { return Fit(v, v.size() + 1, at); }

    // The dense part of an id table may grow only as far as the budget allows; beyond
    // that, ids go to the hash map, and when even that does not fit the stream is refused.
    bool FitId(const IdTable& table, std::int32_t id, std::uint64_t& denseLimit, std::size_t at) {
        // As in Fit, `table` must be one of the two id tables that Footprint includes.
        const std::uint64_t others = Footprint() - table.Footprint();
        if (others + table.FootprintWith(id, denseLimit) <= _memoryBudget) return true;
        // Changes the caller's limit too, so that the Insert that follows takes the branch priced
        // here. With 0 the vector may still grow for ids 0 and -1, whose keys are 0 and 1.
        denseLimit = 0;
        return others + table.FootprintWith(id, denseLimit) <= _memoryBudget || OverBudget(at);
    }

    // Honest writers never number past one id per object, value and library.
    std::uint64_t DenseIdLimit() const { return 2 * (_doc.objects.size() + _doc.values.size()) + 1024; }

    bool Need(std::size_t n, const char* what) {
        // Checks without moving `_pos`; the caller reads afterwards.
        if (Left() >= n) [[likely]]
            return true;
        return EndOfData(what);
    }

    [[gnu::noinline]] bool EndOfData(const char* what) { return Fail(_pos, std::string("unexpected end of data in ") + what); }

    // The common primitives, read without the general path's checks when they fit.
    bool FastPrimitive(PrimitiveType type, Value& out) {
        // Bytes per value, with the sign bit's position for signed types; 0: not fixed-size.
        static constexpr std::uint8_t kSize[19] = {0, 1, 1, 0, 0, 0, 8, 2, 4, 8, 1, 4, 8, 8, 2, 4, 8, 0, 0};
        // Matters only for types narrower than 8 bytes, as a value that fills all 64 bits needs no
        // extension.
        static constexpr bool kSigned[19] = {false, false, false, false, false, false, false, true, true, true, true, false, true, false, false, false, false, false, false};
        auto t = static_cast<std::size_t>(type);
        // A type outside the table gets size 0 and is refused by the general path.
        std::size_t size = t < 19 ? kSize[t] : 0;
        // Boolean goes the long way because its byte must be 0 or 1, Char and Decimal because
        // their length varies. Data that is too short goes there for the error message.
        if (size == 0 || type == PrimitiveType::Boolean || Left() < size) return Primitive(type, out);
        std::uint64_t bits = 0;
        // Fills the low bytes of a zeroed word, which on a little-endian machine is the value
        // zero-extended.
        std::memcpy(&bits, _in.data() + _pos, size);
        // An Int16 of FE FF gives 0xFFFE; bit 15 is set, so the upper 48 bits are filled and the
        // result is -2. Size 8 is left out because shifting by 64 is undefined.
        if (kSigned[t] && size < 8 && (bits >> (8 * size - 1)) & 1) bits |= ~0ull << (8 * size);
        out.kind = Value::Kind::Primitive;
        out.primitive = type;
        out.offset = static_cast<std::uint32_t>(_pos);
        out.bits = bits;
        _pos += size;
        return true;
    }

    bool U8(std::uint8_t& out, const char* what) {
        if (!Need(1, what)) return false;
        out = _in[_pos++];
        return true;
    }

    // Does no check of its own: callers make sure that `n` bytes are left, and `n` may be at most
    // 8. The result is zero-extended.
    std::uint64_t TakeLE(std::size_t n) {
        std::uint64_t v = 0;
        std::memcpy(&v, _in.data() + _pos, n);
        _pos += n;
        return v;
    }

    bool I32(std::int32_t& out, const char* what) {
        if (!Need(4, what)) return false;
        // The casts keep the bit pattern, so FF FF FF FF reads as -1.
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(TakeLE(4)));
        return true;
    }

    bool Count(std::int32_t& out, const char* what) {
        // Remembered so that a negative count is reported where it starts, not behind it.
        std::size_t at = _pos;
        if (!I32(out, what)) return false;
        // With negatives gone, callers can cast the count to an unsigned type.
        if (out < 0) return Fail(at, std::string("negative ") + what + " " + std::to_string(out));
        return true;
    }

    bool String(std::string& out, const char* what) {
        std::size_t at = _pos;
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            std::uint8_t b;
            if (!U8(b, what)) return false;
            // The fifth byte supplies bits 28 and up, so at most 7 keeps the length below 2^31. It
            // also refuses a fifth byte that announces a sixth.
            if (i == 4 && b > 7) return Fail(at, std::string("bad length prefix of ") + what);
            // Seven bits per byte, lowest first: AC 02 gives 0x2C + (2 << 7) = 300.
            length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
            if (i == 4) return Fail(at, std::string("bad length prefix of ") + what);
        }
        // This check and the next come before memory is claimed or copied, so a large length by
        // itself allocates nothing.
        if (length > _limits.maxStringBytes)
            return Fail(at, std::string(what) + " of " + std::to_string(length) + " bytes is over the limit of " + std::to_string(_limits.maxStringBytes));
        if (length > Left())
            return Fail(at, std::string(what) + " of " + std::to_string(length) + " bytes runs past the end of data");
        // Longer than fits in the string itself: libstdc++ then allocates at least twice the
        // in-place capacity, so a 16-character string takes 31 bytes, not 17.
        if (length > 15 && !Hold(std::max<std::uint64_t>(length, 30) + 1, at)) return false;
        const std::uint8_t* s = _in.data() + _pos;
        for (std::size_t i = 0; i < length;) {
            if (s[i] < 0x80) {  // names are nearly always ASCII
                ++i;
                continue;
            }
            std::uint32_t cp;
            // Bounded by the end of the string, so a sequence cut short cannot borrow bytes from
            // the next field.
            std::size_t n = DecodeUtf8(s + i, length - i, cp);
            // `_pos` still marks the start of the text here, which makes `_pos + i` the offset of
            // the bad byte.
            if (n == 0) return Fail(_pos + i, std::string("invalid UTF-8 in ") + what);
            i += n;
        }
        // The text is copied, so the document does not depend on the input buffer.
        out.assign(reinterpret_cast<const char*>(s), length);
        _pos += length;
        return true;
    }

    // Makes room for one new object with `count` slots. Call it before the document adds them; a
    // string passes 0 because it has no slots.
    bool Reserve(std::uint64_t count, std::size_t at) {
        if (_doc.values.size() + count > _valueBudget)
            return Fail(at, "too many members and elements (limit " + std::to_string(_valueBudget) + ")");
        // Refuses at the limit itself, because one more object is about to follow.
        if (_doc.objects.size() >= _limits.maxObjects)
            return Fail(at, "too many objects (limit " + std::to_string(_limits.maxObjects) + ")");
        return Fit(_doc.values, _doc.values.size() + static_cast<std::size_t>(count), at) && FitOne(_doc.objects, at);
    }

    // Ties a stream id to an object that has just been created. `at` is the record's type byte and
    // becomes the object's offset in later errors.
    bool Register(std::int32_t id, std::uint32_t object, std::size_t at) {
        std::uint64_t denseLimit = DenseIdLimit();
        // Must come before Insert and hand it the same limit, which it may have lowered.
        if (!FitId(_objectIds, id, denseLimit, at)) return false;
        if (!_objectIds.Insert(id, object, denseLimit)) return Fail(at, "object id " + std::to_string(id) + " is used twice");
        // The original id is kept for messages, such as the one about cycles; links between
        // objects use indexes.
        _doc.objects[object].id = id;
        _doc.objects[object].offset = static_cast<std::uint32_t>(at);
        return true;
    }

    bool ReadHeader() {
        std::uint8_t type;
        if (!U8(type, "header")) return false;
        if (type != 0) return Fail(0, "not a BinaryFormatter stream (first byte " + Hex(type) + ")");
        std::int32_t headerId, major, minor;
        // The four fields are read in stream order, with `||` stopping at the first that is cut
        // off. The header id takes part in no check.
        if (!I32(_rootId, "header") || !I32(headerId, "header") || !I32(major, "header") || !I32(minor, "header")) return false;
        // The major version starts at byte 9: one type byte, then two 4-byte ids.
        if (major != 1 || minor != 0)
            return Fail(9, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        return true;
    }

    bool ReadLibrary(std::size_t at) {
        std::int32_t id;
        std::string name;
        if (!I32(id, "library record") || !String(name, "library name")) return false;
        std::uint64_t denseLimit = DenseIdLimit();
        // Room in both tables is secured before AddLibrary changes either of them.
        if (!FitOne(_doc.libraries, at) || !FitId(_libraryIds, id, denseLimit, at)) return false;
        std::uint32_t index = _doc.AddLibrary(std::move(name));
        // The stream's id leads to the library's index, which is what class layouts store.
        if (!_libraryIds.Insert(id, index, denseLimit)) return Fail(at, "library id " + std::to_string(id) + " is used twice");
        return true;
    }

    // Reads one value of any type and checks it. Signed integers are stored sign-extended,
    // unsigned ones zero-extended, and floating-point values as their raw bit pattern.
    bool Primitive(PrimitiveType type, Value& out) {
        out.kind = Value::Kind::Primitive;
        out.primitive = type;
        out.offset = static_cast<std::uint32_t>(_pos);
        std::size_t at = _pos;
        switch (type) {
            case PrimitiveType::Boolean: {
                std::uint8_t b;
                if (!U8(b, "Boolean")) return false;
                if (b > 1) return Fail(at, "invalid Boolean byte " + Hex(b));
                out.bits = b;
                return true;
            }
            case PrimitiveType::Byte: {
                std::uint8_t b;
                if (!U8(b, "Byte")) return false;
                out.bits = b;
                return true;
            }
            case PrimitiveType::SByte: {
                std::uint8_t b;
                if (!U8(b, "SByte")) return false;
                // The chain of casts extends the sign: 0xFE becomes -2 as a signed byte and stays
                // -2 in 64 bits.
                out.bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(b)));
                return true;
            }
            case PrimitiveType::Int16:
                if (!Need(2, "Int16")) return false;
                out.bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(TakeLE(2))));
                return true;
            case PrimitiveType::Int32:
                if (!Need(4, "Int32")) return false;
                out.bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(TakeLE(4))));
                return true;
            case PrimitiveType::UInt16:
                if (!Need(2, "UInt16")) return false;
                out.bits = TakeLE(2);
                return true;
            case PrimitiveType::UInt32:
            case PrimitiveType::Single:
                if (!Need(4, type == PrimitiveType::Single ? "Single" : "UInt32")) return false;
                out.bits = TakeLE(4);
                return true;
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
                // Passes the name on as a C string, so ToString has to return null-terminated
                // text.
                if (!Need(8, ToString(type).data())) return false;
                out.bits = TakeLE(8);
                return true;
            case PrimitiveType::Char: {
                std::uint32_t cp;
                std::size_t n = DecodeUtf8(_in.data() + _pos, Left(), cp);
                // An empty rest and a malformed sequence both decode to length 0; the message
                // tells them apart.
                if (n == 0) return Fail(at, Left() ? "invalid UTF-8 in Char" : "unexpected end of data in Char");
                // A C# char is a single UTF-16 unit, so a code point above 0xFFFF does not fit in
                // one.
                if (cp > 0xFFFF) return Fail(at, "Char outside the basic plane");
                _pos += n;
                out.bits = cp;
                return true;
            }
            case PrimitiveType::Decimal: {
                std::string text;
                // A Decimal travels as text and is kept that way; whether it is a proper number is
                // not checked.
                if (!String(text, "Decimal") || !FitOne(_doc.strings, at)) return false;
                _doc.strings.push_back(std::move(text));
                // The value holds the index of its text in the string table, here the entry just
                // added.
                out.bits = _doc.strings.size() - 1;
                return true;
            }
            default: return Fail(at, "invalid primitive type " + std::to_string(static_cast<int>(type)));
        }
    }

    bool PrimitiveTypeByte(PrimitiveType& out, const char* what) {
        std::size_t at = _pos;
        std::uint8_t b;
        if (!U8(b, what)) return false;
        // Code 4 is not assigned in the format, and the codes above 16 stand for null and strings,
        // which have no raw encoding.
        if (!IsRawPrimitive(b)) return Fail(at, std::string("invalid primitive type ") + std::to_string(b) + " in " + what);
        out = static_cast<PrimitiveType>(b);
        return true;
    }

    bool LibraryRef(std::uint32_t& out, const char* what) {
        std::size_t at = _pos;
        std::int32_t id;
        if (!I32(id, what)) return false;
        // Looked up at once, so the library record must come earlier in the stream, unlike the
        // target of an object reference.
        out = _libraryIds.Find(id);
        if (out == kNone) return Fail(at, "unknown library id " + std::to_string(id) + " in " + what);
        return true;
    }

    // The additional type information that follows a BinaryTypeEnum.
    bool TypeDetails(TypeInfo& info) {
        switch (info.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: return PrimitiveTypeByte(info.primitive, "type information");
            case BinaryType::SystemClass: return String(info.className, "class name");
            case BinaryType::Class: return String(info.className, "class name") && LibraryRef(info.library, "class type information");
            // The other types are complete with their type byte, so nothing more is read for them.
            default: return true;
        }
    }

    bool BinaryTypeByte(BinaryType& out) {
        std::size_t at = _pos;
        std::uint8_t b;
        if (!U8(b, "type information")) return false;
        if (!IsBinaryType(b)) return Fail(at, "invalid binary type " + std::to_string(b));
        out = static_cast<BinaryType>(b);
        return true;
    }

    bool ClassLayout(RecordType record, std::size_t at, std::int32_t& id, std::uint32_t& classIndex) {
        ClassInfo info;
        // Records of system classes carry no library id, so the read further down is skipped for
        // them.
        bool system = record == RecordType::SystemClassWithMembers || record == RecordType::SystemClassWithMembersAndTypes;
        info.hasTypes = record == RecordType::SystemClassWithMembersAndTypes || record == RecordType::ClassWithMembersAndTypes;
        std::int32_t memberCount;
        if (!I32(id, "class record") || !String(info.name, "class name")) return false;
        std::size_t countAt = _pos;
        if (!Count(memberCount, "member count")) return false;
        if (static_cast<std::uint32_t>(memberCount) > _limits.maxMembers)
            return Fail(countAt, "class " + info.name + " has " + std::to_string(memberCount) + " members (limit " + std::to_string(_limits.maxMembers) + ")");
        // Each member name takes at least its length byte, so a count above the bytes left cannot
        // be right. This is settled before the member table is allocated.
        if (static_cast<std::size_t>(memberCount) > Left()) return Fail(countAt, "member count " + std::to_string(memberCount) + " runs past the end of data");
        if (!Hold(static_cast<std::uint64_t>(memberCount) * sizeof(MemberInfo), countAt)) return false;
        info.members.resize(static_cast<std::size_t>(memberCount));
        for (MemberInfo& member : info.members)
            if (!String(member.name, "member name")) return false;
        // Layouts without types are complete after the names; their member values then come as
        // full records.
        if (info.hasTypes) {
            // The stream lists the type bytes of the whole class first and the details after them,
            // so these two loops cannot be merged.
            for (MemberInfo& member : info.members)
                if (!BinaryTypeByte(member.type.type)) return false;
            for (MemberInfo& member : info.members)
                if (!TypeDetails(member.type)) return false;
        }
        if (!system && !LibraryRef(info.library, "class record")) return false;
        // Makes room for the object as well as its layout; ObjectRecord creates the object right
        // after this returns.
        if (!Reserve(info.members.size(), at) || !FitOne(_doc.classes, at)) return false;
        classIndex = _doc.AddClass(std::move(info));
        return true;
    }

    // Reads the elements of a primitive array in one go: there is no record per element.
    bool PrimitiveElements(std::uint32_t object, PrimitiveType type, std::uint64_t count, std::size_t at) {
        // Cannot overflow: the count is below 2^31 and the size at most 8. An array of 100 Int32
        // needs 400 bytes left.
        if (count * MinSize(type) > Left())
            return Fail(at, "array of " + std::to_string(count) + " " + std::string(ToString(type)) + " runs past the end of data");
        if (!Reserve(count, at)) return false;
        // The array was created with no slots; its block now starts at the end of the value table.
        _doc.objects[object].first = static_cast<std::uint32_t>(_doc.values.size());
        _doc.objects[object].count = static_cast<std::uint32_t>(count);
        _doc.values.resize(_doc.values.size() + count);
        // Taken after the resize, which may move the table. Nothing below adds values, so the
        // pointer stays good.
        Value* slot = _doc.values.data() + _doc.objects[object].first;
        const std::size_t size = MinSize(type);
        // The length of these varies, so the check above was a lower bound and each read still
        // tests for the end of data.
        if (type == PrimitiveType::Char || type == PrimitiveType::Decimal) {
            for (std::uint64_t i = 0; i < count; ++i)
                if (!Primitive(type, slot[i])) return false;
            return true;
        }
        // Fixed-size elements, all known to be there: no per-element checks but Boolean's.
        const std::uint8_t* data = _in.data() + _pos;
        // Computes offsets from `_pos`, which is therefore moved only after the elements are
        // filled.
        auto fill = [&](auto read) {
            for (std::uint64_t i = 0; i < count; ++i) {
                slot[i].kind = Value::Kind::Primitive;
                slot[i].primitive = type;
                slot[i].offset = static_cast<std::uint32_t>(_pos + i * size);
                slot[i].bits = read(data + i * size);
            }
        };
        switch (type) {
            case PrimitiveType::Boolean:
                // Tested in a pass of its own, so that the fill needs no way to fail.
                for (std::uint64_t i = 0; i < count; ++i)
                    if (data[i] > 1) return Fail(_pos + i, "invalid Boolean byte " + Hex(data[i]));
                fill([](const std::uint8_t* p) -> std::uint64_t { return *p; });
                break;
            case PrimitiveType::Byte: fill([](const std::uint8_t* p) -> std::uint64_t { return *p; }); break;
            case PrimitiveType::SByte: fill([](const std::uint8_t* p) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(*p))); }); break;
            case PrimitiveType::Int16: fill([](const std::uint8_t* p) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(LoadLE<std::uint16_t>(p)))); }); break;
            case PrimitiveType::UInt16: fill([](const std::uint8_t* p) -> std::uint64_t { return LoadLE<std::uint16_t>(p); }); break;
            case PrimitiveType::Int32: fill([](const std::uint8_t* p) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(LoadLE<std::uint32_t>(p)))); }); break;
            case PrimitiveType::UInt32:
            case PrimitiveType::Single: fill([](const std::uint8_t* p) -> std::uint64_t { return LoadLE<std::uint32_t>(p); }); break;
            default: fill([](const std::uint8_t* p) { return LoadLE<std::uint64_t>(p); }); break;  // the 8-byte types
        }
        _pos += count * size;
        return true;
    }

    // Creates the object for one record (whose type byte is already read) and pushes a
    // frame when its members or elements follow.
    bool ObjectRecord(RecordType record, std::size_t at, bool inlined, std::uint32_t& index) {
        std::int32_t id = 0;
        switch (record) {
            case RecordType::ClassWithId: {
                std::int32_t metadataId;
                if (!I32(id, "class record") || !I32(metadataId, "class record")) return false;
                // The id names an earlier object, not a class: the new object takes over that
                // object's layout. It must already have been read.
                std::uint32_t layout = _objectIds.Find(metadataId);
                if (layout == kNone || _doc.objects[layout].kind != ObjectKind::Class)
                    return Fail(at + 5, "class record refers to unknown class layout " + std::to_string(metadataId));
                std::uint32_t classIndex = _doc.objects[layout].info;
                // Room is made here because this record has no layout to read, while for full
                // class records ClassLayout does it.
                if (!Reserve(_doc.classes[classIndex].members.size(), at)) return false;
                index = _doc.NewClassObject(classIndex, inlined);
                _doc.objects[index].record = record;
                break;
            }
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::SystemClassWithMembers: {
                std::uint32_t classIndex;
                if (!ClassLayout(record, at, id, classIndex)) return false;
                index = _doc.NewClassObject(classIndex, inlined);
                break;
            }
            case RecordType::BinaryObjectString: {
                std::string text;
                if (!I32(id, "string record") || !String(text, "string")) return false;
                if (!Reserve(0, at) || !FitOne(_doc.strings, at)) return false;
                index = _doc.NewString(std::move(text));
                // Returns without a frame, since a string has no slots to fill.
                return Register(id, index, at);
            }
            case RecordType::ArraySinglePrimitive: {
                std::int32_t length;
                PrimitiveType type;
                if (!I32(id, "array record") || !Count(length, "array length") || !PrimitiveTypeByte(type, "array record")) return false;
                if (!Reserve(0, at)) return false;
                // Created empty; PrimitiveElements adds the slots once the data is known to be
                // there.
                index = _doc.NewPrimitiveArray(type, 0);
                return Register(id, index, at) && PrimitiveElements(index, type, static_cast<std::uint64_t>(length), at);
            }
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                std::int32_t length;
                if (!I32(id, "array record") || !Count(length, "array length")) return false;
                // The length is held against the budgets and not against the bytes left, because
                // one short record can fill many slots with nulls.
                if (!Reserve(static_cast<std::uint64_t>(length), at)) return false;
                auto count = static_cast<std::uint32_t>(length);
                index = record == RecordType::ArraySingleObject ? _doc.NewObjectArray(count) : _doc.NewStringArray(count);
                break;
            }
            case RecordType::BinaryArray: return BinaryArray(at, index);
            default: return Fail(at, "unexpected record type " + std::to_string(static_cast<int>(record)));
        }
        // Must come before the members are read: a nested record may reuse this object's layout by
        // its id, as the nodes of a linked list do.
        if (!Register(id, index, at)) return false;
        return PushFrame(index, at);
    }

    bool BinaryArray(std::size_t at, std::uint32_t& index) {
        std::int32_t id, rank;
        std::uint8_t shapeByte;
        ArrayInfo info;
        if (!I32(id, "array record") || !U8(shapeByte, "array record")) return false;
        // Five bytes in: the record's type byte and the 4-byte id come first.
        if (shapeByte > 5) return Fail(at + 5, "invalid array kind " + std::to_string(shapeByte));
        info.shape = static_cast<ArrayShape>(shapeByte);
        std::size_t rankAt = _pos;
        if (!I32(rank, "array rank")) return false;
        if (rank < 1 || static_cast<std::uint32_t>(rank) > _limits.maxArrayRank) return Fail(rankAt, "invalid array rank " + std::to_string(rank));
        // Jagged arrays belong here because they have one dimension, whose elements are arrays
        // themselves.
        bool single = info.shape == ArrayShape::Single || info.shape == ArrayShape::Jagged || info.shape == ArrayShape::SingleOffset || info.shape == ArrayShape::JaggedOffset;
        if (single && rank != 1) return Fail(rankAt, "a single-dimensional array of rank " + std::to_string(rank));
        std::uint64_t count = 1;
        for (std::int32_t d = 0; d < rank; ++d) {
            std::int32_t length;
            if (!Count(length, "array length")) return false;
            info.lengths.push_back(length);
            // Lengths 3, 4 and 5 give 60 elements. Testing inside the loop keeps the product of
            // two factors below 2^31, so 64 bits are enough.
            count *= static_cast<std::uint64_t>(length);
            if (count > 0x7FFFFFFFull) return Fail(rankAt, "array of more than 2^31 elements");
        }
        // Relies on the three shapes with lower bounds having the highest values in ArrayShape.
        if (info.shape >= ArrayShape::SingleOffset) {
            for (std::int32_t d = 0; d < rank; ++d) {
                std::int32_t bound;
                if (!I32(bound, "array lower bound")) return false;
                info.lowerBounds.push_back(bound);
            }
        }
        if (!BinaryTypeByte(info.element.type) || !TypeDetails(info.element)) return false;
        // The eight bytes per dimension cover one length and one lower bound.
        if (!Reserve(0, at) || !FitOne(_doc.arrays, at) || !Hold(2 * sizeof(std::int32_t) * static_cast<std::uint64_t>(rank), at)) return false;
        if (rank == 1) info.lengths.clear();  // a one-dimensional array's length is its count
        bool primitive = info.element.type == BinaryType::Primitive;
        // Copied out now, because `info` is moved into the document before the elements are read.
        PrimitiveType elementType = info.element.primitive;
        // Elements that are records need their slots up front, as FillNext writes into them one
        // after another.
        if (!primitive && !Reserve(count, at)) return false;
        // Slots are made here, not from the lengths: primitive ones once the data is known to be there.
        std::vector<std::int32_t> lengths = std::move(info.lengths);
        index = _doc.NewBinaryArray(std::move(info), primitive ? 0 : static_cast<std::uint32_t>(count));
        _doc.arrays.back().lengths = std::move(lengths);
        if (!Register(id, index, at)) return false;
        return primitive ? PrimitiveElements(index, elementType, count, at) : PushFrame(index, at);
    }

    bool PushFrame(std::uint32_t index, std::size_t at) {
        // An empty object is already complete and takes no part in the depth count.
        if (_doc.objects[index].count == 0) return true;
        // With a limit of 2 two objects may be open at once, and a third is refused.
        if (_stack.size() >= _limits.maxDepth) return Fail(at, "records nested deeper than " + std::to_string(_limits.maxDepth));
        if (!FitOne(_stack, at)) return false;
        _stack.push_back({index, 0});
        return true;
    }

    // Fills the next slot(s) of the innermost open object from the stream.
    bool FillNext() {
        // This reference and the next ones lead into tables that can move when a nested record is
        // read. Nothing past that point may use them.
        Frame& frame = _stack.back();
        const Object& object = _doc.objects[frame.object];
        // A finished object stays on the stack until the following call, which removes it here.
        if (frame.next >= object.count) {
            _stack.pop_back();
            return true;
        }
        if (object.kind == ObjectKind::Class) {
            const ClassInfo& info = _doc.classes[object.info];
            if (info.hasTypes) {
                // A run of primitive members has no records between them: read it in one go.
                while (frame.next < object.count && info.members[frame.next].type.type == BinaryType::Primitive) {
                    if (!FastPrimitive(info.members[frame.next].type.primitive, _doc.values[object.first + frame.next])) return false;
                    frame.next++;
                }
                // The run reached the last member; the next call removes the frame.
                if (frame.next >= object.count) return true;
            }
        }  // arrays of primitives were read whole; any other element is a record
        // What the loop needs is copied into plain numbers here, so it survives growing tables.
        // With `first` 40 and `next` 2 the slot is 42.
        std::uint32_t slot = object.first + frame.next;
        bool inArray = object.kind == ObjectKind::Array;
        std::uint32_t room = object.count - frame.next;
        // The frame is reached by its number from here on, because pushing a nested frame can move
        // the stack.
        std::uint32_t frameIndex = static_cast<std::uint32_t>(_stack.size() - 1);
        while (true) {
            std::size_t at = _pos;
            std::uint8_t typeByte;
            if (!U8(typeByte, "member value")) return false;
            auto record = static_cast<RecordType>(typeByte);
            switch (record) {
                case RecordType::BinaryLibrary:
                    if (!ReadLibrary(at)) return false;
                    // Goes round the loop again: a library record may stand before a value and
                    // fills no slot.
                    continue;
                case RecordType::ObjectNull:
                    _doc.values[slot] = Value::Null();
                    // Set after the assignment, which replaces the whole value including its
                    // offset.
                    _doc.values[slot].offset = static_cast<std::uint32_t>(at);
                    _stack[frameIndex].next++;
                    return true;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    std::uint32_t nulls;
                    if (record == RecordType::ObjectNullMultiple256) {
                        std::uint8_t n;
                        if (!U8(n, "null run")) return false;
                        nulls = n;
                    } else {
                        std::int32_t n;
                        if (!Count(n, "null run")) return false;
                        nulls = static_cast<std::uint32_t>(n);
                    }
                    if (!inArray) return Fail(at, "a run of nulls outside an array");
                    // A run has to fit in what is left: with 10 elements and 7 filled, 3 nulls
                    // pass and 4 do not. An empty run is refused too.
                    if (nulls == 0 || nulls > room)
                        return Fail(at, "a run of " + std::to_string(nulls) + " nulls where " + std::to_string(room) + " elements remain");
                    for (std::uint32_t i = 0; i < nulls; ++i) {
                        _doc.values[slot + i] = Value::Null();
                        _doc.values[slot + i].offset = static_cast<std::uint32_t>(at);
                    }
                    _stack[frameIndex].next += nulls;
                    return true;
                }
                case RecordType::MemberPrimitiveTyped: {
                    PrimitiveType type;
                    if (!PrimitiveTypeByte(type, "primitive value")) return false;
                    _stack[frameIndex].next++;
                    if (!Primitive(type, _doc.values[slot])) return false;
                    // Primitive set the offset to the raw data; this moves it back two bytes to
                    // the start of the record.
                    _doc.values[slot].offset = static_cast<std::uint32_t>(at);
                    return true;
                }
                case RecordType::MemberReference: {
                    std::int32_t id;
                    if (!I32(id, "reference")) return false;
                    if (!FitOne(_unresolved, at)) return false;
                    Value& v = _doc.values[slot];
                    // Holds the stream id for now, not an index. A negative id keeps its bit
                    // pattern in the cast, and ResolveReferences casts it back.
                    v = Value::Ref(static_cast<std::uint32_t>(id));
                    v.offset = static_cast<std::uint32_t>(at);
                    // The owner is kept so that references pointing backwards can be noticed
                    // later.
                    _unresolved.push_back({slot, _stack[frameIndex].object});
                    _stack[frameIndex].next++;
                    return true;
                }
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: {
                    // Advance first: the nested record may push its own frame.
                    _stack[frameIndex].next++;
                    std::uint32_t index;
                    if (!ObjectRecord(record, at, true, index)) return false;
                    // The slot is written by index after the nested record has been opened, since
                    // that may have moved the value table. The nested object's own slots may still
                    // be unfilled.
                    Value v = Value::Ref(index);
                    v.offset = static_cast<std::uint32_t>(at);
                    _doc.values[slot] = v;
                    return true;
                }
                default:
                    // The end marker lands here as well, so a stream cannot end while an object is
                    // open.
                    return Fail(at, "unexpected record type " + std::to_string(typeByte) + " where a value was expected");
            }
        }
    }

    bool ReadBody() {
        while (true) {
            // Open objects have priority: a byte counts as a top-level record only when none is
            // waiting for values.
            if (!_stack.empty()) {
                if (!FillNext()) return false;
                continue;
            }
            std::size_t at = _pos;
            std::uint8_t typeByte;
            if (!U8(typeByte, "record")) return false;
            auto record = static_cast<RecordType>(typeByte);
            switch (record) {
                case RecordType::MessageEnd:
                    // `_pos` is already past the end marker, so anything left is surplus and is
                    // refused.
                    if (Left() != 0) return Fail(_pos, std::to_string(Left()) + " bytes after the end of the stream");
                    return true;
                case RecordType::BinaryLibrary:
                    if (!ReadLibrary(at)) return false;
                    break;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: {
                    std::uint32_t index;
                    // The false marks the object as standing at the top level, where FillNext
                    // passes true for nested ones.
                    if (!ObjectRecord(record, at, false, index)) return false;
                    break;
                }
                case RecordType::MethodCall:
                case RecordType::MethodReturn:
                    return Fail(at, "remoting method records are not supported");
                default:
                    return Fail(at, "unexpected record type " + std::to_string(typeByte) + " at the top level");
            }
        }
    }

    bool ResolveReferences() {
        for (const Pending& pending : _unresolved) {
            Value& v = _doc.values[pending.slot];
            // Takes back the signed id that FillNext stored in the slot.
            auto id = static_cast<std::int32_t>(v.bits);
            std::uint32_t target = _objectIds.Find(id);
            if (target == kNone) return Fail(v.offset, "reference to unknown object id " + std::to_string(id));
            // From here on the slot holds an object index. A second pass would take it for an id,
            // so this runs once.
            v.bits = target;
            // Equality counts, as an object may refer to itself. For owner 5, target 3 sets the
            // flag and target 9 does not.
            _backwardReference |= target <= pending.owner;
        }
        return true;
    }

    bool FindRoot() {
        _doc.root = _objectIds.Find(_rootId);
        // The root id stands at byte 1 of the header, right after the type byte.
        if (_doc.root == kNone) return Fail(1, "root object id " + std::to_string(_rootId) + " is not in the stream");
        return true;
    }

    // Depth-first walk with colours; a grey object met again closes a cycle. Objects are
    // numbered in stream order and a nested record always comes after its parent, so a
    // cycle needs a reference back to an earlier object: without one there is none.
    bool CheckAcyclic() {
        if (!_backwardReference) return true;
        // One colour byte and one frame per object is the most the walk can use, because an object
        // is pushed only when it turns from white to grey.
        if (!Hold(_doc.objects.size() * (1 + sizeof(Frame)), 0)) return false;
        // White is not reached yet, grey is on the stack with slots left to look at, and black is
        // done.
        enum : std::uint8_t { White, Grey, Black };
        std::vector<std::uint8_t> colour(_doc.objects.size(), White);
        std::vector<Frame> stack;
        // Starts from each object and not just the root, so a cycle the root does not lead to is
        // found too.
        for (std::uint32_t start = 0; start < _doc.objects.size(); ++start) {
            if (colour[start] != White) continue;
            colour[start] = Grey;
            stack.push_back({start, 0});
            while (!stack.empty()) {
                Frame& top = stack.back();
                const Object& object = _doc.objects[top.object];
                if (top.next >= object.count) {
                    colour[top.object] = Black;
                    stack.pop_back();
                    continue;
                }
                // Steps on before anything is pushed, because pushing can move the stack and leave
                // `top` dangling.
                const Value& v = _doc.values[object.first + top.next++];
                if (!v.IsObject()) continue;
                std::uint32_t target = v.ObjectIndex();
                if (colour[target] == Grey)
                    return Fail(v.offset, "reference cycle through object id " + std::to_string(_doc.objects[target].id));
                // Black targets are passed over: two objects that share a third one form no cycle,
                // and its slots need no second look.
                if (colour[target] == White) {
                    colour[target] = Grey;
                    stack.push_back({target, 0});
                }
            }
        }
        return true;
    }
};

}  // namespace

Result<Document> Read(std::span<const std::uint8_t> bytes, const Limits& limits) {
    // The parser lives until the result has been built. Its text was copied from the input, so
    // `bytes` and `limits` are needed only during the call.
    return Parser(bytes, limits).Run();
}

}  // namespace Tillwick::Engine::Nrbf
