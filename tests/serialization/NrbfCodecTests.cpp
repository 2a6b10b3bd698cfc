// The generic MS-NRBF reader and writer: shapes BinaryFormatter writes, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/serialization/Nrbf.h"
#include "tests/serialization/MonoFixtures.h"
#include "tests/serialization/StreamBytes.h"

using namespace Tillwick::Engine::Nrbf;
using namespace Tillwick::Testing;

namespace {

// Streams Mono's BinaryFormatter wrote for small graphs of system and user types.
struct Sample {
    // Shown in the trace when a stream fails.
    const char* name;
    const char* hex;
};

// Tests pick entries by position (2, 4, 5 and 6), so add new samples at the end.
const Sample kSamples[] = {
    // object[] { "a", null, 3, <the same "a">, null }
    {"object array", "0001000000ffffffff0100000000000000100100000005000000060200000001610a08080300000009020000000a0b"},
    // string[300] with "x" first and "y" last: one run of 298 nulls
    {"string array", "0001000000ffffffff010000000000000011010000002c010000060200000001780e2a010000060300000001790b"},
    {"int[2,2]", "0001000000ffffffff01000000000000000701000000020200000002000000020000000008010000000200000003000000040000000b"},
    // int[][] { {1}, null }
    {"jagged", "0001000000ffffffff01000000000000000701000000010100000002000000070809020000000a0f020000000100000008010000000b"},
    {"char[]", "0001000000ffffffff01000000000000000f01000000030000000361c3a9e4b8ad0b"},
    // object[] { 1.5m, 'q', TimeSpan 1 s, DateTime 2020-01-01, (byte)3, 2.5 }
    {"boxed primitives", "0001000000ffffffff0100000000000000100100000006000000080503312e35080371080c8096980000000000080d00007c8b4d8ed708080203080600000000000004400b"},
    // object[] { outer, a, b, "x" }: struct Outer { Inner i, j; object boxed = 7L; int[] arr },
    // struct Inner { int a; string s = "x" }, class Node { Node next; string name }, a.next = b.
    {"mixed graph",
     "0001000000ffffffff0100000000000000100100000004000000090200000009030000000904000000060500000001780c060000003a6d69782c2056657273696f6e3d302e302e302e302c2043756c747572653d6e65757472616c2c205075626c69634b6579546f6b656e3d6e756c6c0502000000094d69782e4f75746572040000000169016a05626f7865640361727204040207094d69782e496e6e657206000000094d69782e496e6e657206000000080600000005f9ffffff094d69782e496e6e657202000000016101730001080600000001000000090500000001f7fffffff9ffffff02000000090500000008090700000000000000090a0000000503000000084d69782e4e6f646502000000046e657874046e616d650401084d69782e4e6f646506000000060000000904000000060c00000001610104000000030000000a060d00000001620f0a000000020000000805000000060000000b"},
};

// A Node whose next is itself.
const char* kCycleHex =
    "0001000000ffffffff01000000000000000c020000003a6d69782c2056657273696f6e3d302e302e302e302c2043756c747572653d6e65757472616c2c205075626c69634b6579546f6b656e3d6e756c6c0501000000084d69782e4e6f646502000000046e657874046e616d650401084d69782e4e6f646502000000020000000901000000060400000001630b";

// Reads a stream that is expected to be good. It returns a value, so it cannot use ASSERT; on
// failure it records the error and hands back an empty Document.
Document MustRead(const std::vector<std::uint8_t>& bytes, const Limits& limits = {}) {
    auto doc = Read(bytes, limits);
    EXPECT_TRUE(doc.ok()) << (doc.ok() ? "" : doc.error().ToString());
    return doc.ok() ? std::move(doc).value() : Document{};
}

// Gives a reference into the document, so `doc` must outlive it. The index is not checked here.
const Value& Element(const Document& doc, std::uint32_t array, std::size_t i) { return doc.Slots(array)[i]; }

}  // namespace

// Equal bytes after a read and a write show that the Document keeps what the values alone do not
// tell, such as object ids, record order and how runs of nulls are split.
TEST(NrbfWriterTest, RewritesWhatBinaryFormatterWroteByteForByte) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> streams;
    for (const Sample& s : kSamples) streams.emplace_back(s.name, FromHex(s.hex));
    streams.emplace_back("shop file", std::vector<std::uint8_t>(std::begin(kMonoShopFile), std::end(kMonoShopFile)));
    streams.emplace_back("box file", std::vector<std::uint8_t>(std::begin(kMonoBoxFile), std::end(kMonoBoxFile)));
    streams.emplace_back("order file", std::vector<std::uint8_t>(std::begin(kMonoOrderFile), std::end(kMonoOrderFile)));
    for (const auto& [name, bytes] : streams) {
        SCOPED_TRACE(name);
        Document doc = MustRead(bytes);
        auto written = Write(doc);
        ASSERT_TRUE(written.ok()) << written.error().ToString();
        EXPECT_EQ(*written, bytes);
    }
}

TEST(NrbfReaderTest, MixedGraphResolvesReferencesAndInlineValues) {
    Document doc = MustRead(FromHex(kSamples[6].hex));
    ASSERT_EQ(doc.objects[doc.root].kind, ObjectKind::Array);
    ASSERT_EQ(doc.objects[doc.root].count, 4u);
    std::uint32_t outer = Element(doc, doc.root, 0).ObjectIndex();
    ASSERT_EQ(doc.ClassOf(outer).name, "Mix.Outer");
    // Compares just the start of the library name; the version, culture and key follow the comma.
    EXPECT_EQ(doc.libraries.at(doc.ClassOf(outer).library).substr(0, 4), "mix,");
    const Value* i = doc.Member(outer, "i");
    ASSERT_TRUE(i && i->IsObject());
    // A struct held in a field is written in place, yet the Document gives it an object index of
    // its own, marked as inline.
    EXPECT_TRUE(doc.objects[i->ObjectIndex()].inlineValue);
    EXPECT_EQ(doc.Member(i->ObjectIndex(), "a")->AsInt64(), 1);
    EXPECT_EQ(doc.Member(doc.Member(outer, "j")->ObjectIndex(), "a")->AsInt64(), 2);
    // One string object, reached from the array and from both inner values.
    std::uint32_t x = Element(doc, doc.root, 3).ObjectIndex();
    EXPECT_EQ(doc.StringOf(x), "x");
    // Equal indexes, not merely equal text, prove that the string was not duplicated.
    EXPECT_EQ(doc.Member(i->ObjectIndex(), "s")->ObjectIndex(), x);
    EXPECT_EQ(doc.Member(doc.Member(outer, "j")->ObjectIndex(), "s")->ObjectIndex(), x);
    const Value* boxed = doc.Member(outer, "boxed");
    // A boxed number sits in the slot itself as a primitive, with no object behind it.
    EXPECT_TRUE(boxed->IsPrimitive(PrimitiveType::Int64));
    EXPECT_EQ(boxed->AsInt64(), 7);
    std::uint32_t arr = doc.Member(outer, "arr")->ObjectIndex();
    ASSERT_EQ(doc.objects[arr].count, 2u);
    EXPECT_EQ(Element(doc, arr, 1).AsInt64(), 6);
    std::uint32_t a = Element(doc, doc.root, 1).ObjectIndex(), b = Element(doc, doc.root, 2).ObjectIndex();
    // Node a comes before b in the stream, so this link is a forward reference that can be
    // resolved only once b has been read.
    EXPECT_EQ(doc.Member(a, "next")->ObjectIndex(), b);
    EXPECT_TRUE(doc.Member(b, "next")->IsNull());
    EXPECT_EQ(doc.StringOf(doc.Member(b, "name")->ObjectIndex()), "b");
}

TEST(NrbfReaderTest, PrimitiveKindsKeepTheirValues) {
    Document chars = MustRead(FromHex(kSamples[4].hex));
    // Chars are stored as UTF-8: the six bytes 61 c3 a9 e4 b8 ad are three elements of one, two
    // and three bytes.
    ASSERT_EQ(chars.objects[chars.root].count, 3u);
    EXPECT_EQ(Element(chars, chars.root, 0).AsUInt64(), 'a');
    EXPECT_EQ(Element(chars, chars.root, 1).AsUInt64(), 0xE9u);
    EXPECT_EQ(Element(chars, chars.root, 2).AsUInt64(), 0x4E2Du);

    Document doc = MustRead(FromHex(kSamples[5].hex));
    EXPECT_TRUE(Element(doc, doc.root, 0).IsPrimitive(PrimitiveType::Decimal));
    // A decimal is kept as text: the value's bits are its place in doc.strings.
    EXPECT_EQ(doc.strings.at(Element(doc, doc.root, 0).bits), "1.5");
    EXPECT_EQ(Element(doc, doc.root, 1).AsUInt64(), 'q');
    // One second is 10,000,000 ticks of 100 nanoseconds.
    EXPECT_EQ(Element(doc, doc.root, 2).AsInt64(), 10'000'000);  // ticks
    EXPECT_TRUE(Element(doc, doc.root, 3).IsPrimitive(PrimitiveType::DateTime));
    EXPECT_EQ(Element(doc, doc.root, 4).AsUInt64(), 3u);
    EXPECT_DOUBLE_EQ(Element(doc, doc.root, 5).AsDouble(), 2.5);

    Document grid = MustRead(FromHex(kSamples[2].hex));
    // Both dimensions share one flat run of slots with the last index moving fastest, so slot 3 is
    // element [1,1].
    EXPECT_EQ(grid.ArrayOf(grid.root).lengths, (std::vector<std::int32_t>{2, 2}));
    EXPECT_EQ(Element(grid, grid.root, 3).AsInt64(), 4);
}

TEST(NrbfReaderTest, CyclesAreRefusedUnlessAllowed) {
    auto bytes = FromHex(kCycleHex);
    auto refused = Read(bytes);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("reference cycle through object id 1"), std::string::npos);
    // The header takes 17 bytes, the library record 64 and the node's class description 47, so the
    // reference record starts at 128.
    EXPECT_EQ(refused.error().offset, 128u);  // the reference from the node to itself

    Limits limits;
    limits.allowCycles = true;
    Document doc = MustRead(bytes, limits);
    // With cycles allowed, next leads back to the index of the root itself.
    EXPECT_EQ(doc.Member(doc.root, "next")->ObjectIndex(), doc.root);
    auto written = Write(doc);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, bytes);
}

// Builds a document by hand with shapes the samples lack, then checks it twice: writing what was
// read gives the same bytes, and the values read back match those put in.
TEST(NrbfWriterTest, BuiltDocumentsOfEveryRecordKindReadBackAlike) {
    Document doc;
    std::uint32_t lib = doc.AddLibrary("Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    // Members without declared types: the class record leaves the types out, so the Int32 in n
    // must bring its type along with the value.
    std::uint32_t untyped = doc.AddClass({"Lib.Untyped", lib, false, {{"n", {}}, {"s", {}}}});
    // kNone for the library marks a system class, and line by line checks below expect it to come
    // back as kNone.
    std::uint32_t system = doc.AddClass({"System.Thing", kNone, true, {{"v", TypeInfo::Primitive(PrimitiveType::UInt16)}}});
    doc.root = doc.NewObjectArray(9);
    std::uint32_t u = doc.NewClassObject(untyped, false);
    doc.Slots(u)[0] = Value::Int32(-5);
    doc.Slots(u)[1] = Value::Ref(doc.NewString("héllo"));
    // The second argument makes this an inline value, which may be used from one place only.
    std::uint32_t sys = doc.NewClassObject(system, true);
    doc.Slots(sys)[0] = Value::Raw(PrimitiveType::UInt16, 65535);
    ArrayInfo grid;
    grid.shape = ArrayShape::RectangularOffset;
    grid.lengths = {2, 3};
    // Lower bounds 1 and -1 with lengths 2 and 3 mean indexes 1..2 and -1..1, six elements in all.
    // Slots still count from 0, so the last one is slot 5 with 2.5.
    grid.lowerBounds = {1, -1};
    grid.element = TypeInfo::Primitive(PrimitiveType::Double);
    std::uint32_t g = doc.NewBinaryArray(grid);
    EXPECT_EQ(doc.objects[g].count, 6u);
    for (int k = 0; k < 6; ++k) doc.Slots(g)[k] = Value::Double(k * 0.5);
    std::uint32_t strings = doc.NewStringArray(3);
    // Slots 0 and 1 stay null while the last holds an empty string, so the two must not be mixed
    // up on the way.
    doc.Slots(strings)[2] = Value::Ref(doc.NewString(""));
    auto root = doc.Slots(doc.root);
    root[0] = Value::Ref(u);
    root[1] = Value::Ref(sys);
    root[2] = Value::Ref(g);
    root[3] = Value::Ref(strings);
    // Raw takes the bits as 64-bit unsigned, so -3 is sign-extended here and AsInt64 must give -3
    // again.
    root[4] = Value::Raw(PrimitiveType::SByte, static_cast<std::uint64_t>(-3));
    root[5] = Value::Raw(PrimitiveType::Char, 0x20AC);
    root[6] = Value::Single(-0.0f);
    root[7] = Value::Raw(PrimitiveType::UInt64, ~0ull);
    root[8] = Value::Ref(u);  // a second reference to the same object

    auto bytes = Write(doc);
    ASSERT_TRUE(bytes.ok()) << bytes.error().ToString();
    Document back = MustRead(*bytes);
    auto again = Write(back);
    ASSERT_TRUE(again.ok());
    // Stable bytes alone would not reveal a value lost on the first write, which is why the values
    // are checked below as well.
    EXPECT_EQ(*again, *bytes);

    auto e = back.Slots(back.root);
    std::uint32_t bu = e[0].ObjectIndex();
    EXPECT_FALSE(back.ClassOf(bu).hasTypes);
    EXPECT_EQ(back.Member(bu, "n")->AsInt64(), -5);
    EXPECT_EQ(back.StringOf(back.Member(bu, "s")->ObjectIndex()), "héllo");
    // The second reference comes back as the same object and not as a copy.
    EXPECT_EQ(e[8].ObjectIndex(), bu);
    EXPECT_EQ(back.ClassOf(e[1].ObjectIndex()).library, kNone);
    EXPECT_EQ(back.Member(e[1].ObjectIndex(), "v")->AsUInt64(), 65535u);
    const ArrayInfo& bg = back.ArrayOf(e[2].ObjectIndex());
    EXPECT_EQ(bg.shape, ArrayShape::RectangularOffset);
    EXPECT_EQ(bg.lowerBounds, (std::vector<std::int32_t>{1, -1}));
    EXPECT_DOUBLE_EQ(back.Slots(e[2].ObjectIndex())[5].AsDouble(), 2.5);
    EXPECT_TRUE(back.Slots(e[3].ObjectIndex())[0].IsNull());
    EXPECT_EQ(back.StringOf(back.Slots(e[3].ObjectIndex())[2].ObjectIndex()), "");
    EXPECT_EQ(e[4].AsInt64(), -3);
    EXPECT_EQ(e[5].AsUInt64(), 0x20ACu);
    // -0.0f equals 0.0f, so only the sign bit shows that it survived.
    EXPECT_TRUE(std::signbit(e[6].AsSingle()));
    EXPECT_EQ(e[7].AsUInt64(), ~0ull);
}

TEST(NrbfWriterTest, InconsistentDocumentsAreErrorsNotCrashes) {
    struct Case {
        const char* name;
        // Breaks one thing in an otherwise valid document.
        std::function<void(Document&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"no root", [](Document& d) { d.root = kNone; }, "no root object"},
        {"wrong primitive", [](Document& d) { d.Slots(d.root)[0] = Value::Single(1); }, "member n of T is not Int32"},
        {"dangling object", [](Document& d) { d.Slots(d.root)[1] = Value::Ref(99); }, "out of range"},
        {"inline value twice",
         [](Document& d) {
             // Class 0 is T, the one class that the loop below adds.
             std::uint32_t v = d.NewClassObject(0, true);
             // Filled with a proper Int32 so that the double use is the one thing wrong with the
             // document.
             d.Slots(v)[0] = Value::Int32(1);
             d.Slots(d.root)[1] = Value::Ref(v);
             d.Slots(d.root)[2] = Value::Ref(v);
         },
         "used twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        std::uint32_t lib = doc.AddLibrary("L");
        doc.AddClass({"T", lib, true, {{"n", TypeInfo::Primitive(PrimitiveType::Int32)}, {"a", TypeInfo::Object()}, {"b", TypeInfo::Object()}}});
        doc.root = doc.NewClassObject(0, false);
        // n must hold an Int32; a and b can stay null. Up to here the document is valid, so an
        // error comes from `spoil`.
        doc.Slots(doc.root)[0] = Value::Int32(1);
        c.spoil(doc);
        auto written = Write(doc);
        ASSERT_FALSE(written.ok());
        EXPECT_NE(written.error().message.find(c.message), std::string::npos) << written.error().message;
    }
}

// Each case pairs a damaged stream with the offset and part of the message it must give. Offsets
// follow from the record sizes, so a change to the bytes of a case means counting again.
TEST(NrbfReaderTest, DamagedStreamsReportTheByteAtFault) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t offset;
        const char* message;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, StreamBytes s, std::size_t offset, const char* message) { cases.push_back({name, s.bytes, offset, message}); };
    // The header is one byte and four 32-bit integers, 17 bytes in all, so the first record starts
    // at offset 17.
    auto h = [] { return StreamBytes().Header(); };

    add("empty", StreamBytes(), 0, "unexpected end of data in header");
    add("not a stream", StreamBytes().Raw({'P', 'K', 3, 4}), 0, "not a BinaryFormatter stream (first byte 0x50)");
    // The major version follows the record type, the root id and the header id: 1 + 4 + 4 = 9.
    add("version", StreamBytes().U8(0).I32(1).I32(-1).I32(2).I32(0), 9, "unsupported format version 2.0");
    add("no end record", h().U8(15).I32(1).I32(1).U8(8).I32(5), 31, "unexpected end of data in record");
    add("bytes after the end", h().U8(6).I32(1).Str("a").U8(11).U8(0), 25, "1 bytes after the end");
    add("unknown record", h().U8(0x20), 17, "unexpected record type 32 at the top level");
    add("remoting record", h().U8(21), 17, "remoting method records are not supported");
    add("dangling reference", h().U8(16).I32(1).I32(1).U8(9).I32(9).U8(11), 26, "reference to unknown object id 9");
    add("id used twice", h().U8(16).I32(1).I32(2).U8(6).I32(2).Str("a").U8(6).I32(2).Str("b").U8(11), 33, "object id 2 is used twice");
    // Blamed on the root id in the header, at offset 1, though its absence shows only once the
    // whole stream has been read.
    add("root missing", StreamBytes().Header(5).U8(6).I32(1).Str("a").U8(11), 1, "root object id 5 is not in the stream");
    // Length prefixes hold seven bits per byte, lowest first: E8 07 is 0x68 + 7 * 128 = 1000.
    add("string past the end", h().U8(6).I32(1).Raw({0xE8, 0x07}).Raw({'a', 'b'}), 22, "string of 1000 bytes runs past the end of data");
    add("string over the limit", h().U8(6).I32(1).Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x07}), 22, "over the limit");
    // A 32-bit length needs at most five bytes, and here the fifth still announces a sixth.
    add("length prefix too long", h().U8(6).I32(1).Raw({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), 22, "bad length prefix of string");
    // C3 opens a two-byte sequence, but 28 is no continuation byte.
    add("invalid UTF-8", h().U8(6).I32(1).Raw({2, 0xC3, 0x28}).U8(11), 23, "invalid UTF-8 in string");
    add("huge primitive array", h().U8(15).I32(1).I32(0x7FFFFFFF).U8(8), 17, "array of 2147483647 Int32 runs past the end of data");
    // The length cannot be checked against the bytes left, as with primitives, because one short
    // record can stand for many nulls. A limit on the total of members and elements stops it
    // instead.
    add("huge object array", h().U8(16).I32(1).I32(0x7FFFFFFF).U8(11), 17, "too many members and elements");
    add("negative length", h().U8(16).I32(1).I32(-1), 22, "negative array length -1");
    add("rank 0", h().U8(7).I32(1).U8(2).I32(0), 23, "invalid array rank 0");
    add("rank 2 single", h().U8(7).I32(1).U8(0).I32(2), 23, "a single-dimensional array of rank 2");
    // 65536 * 65536 is 2^32, which would wrap to 0 in 32-bit arithmetic and look like an empty
    // array.
    add("2^31 elements", h().U8(7).I32(1).U8(2).I32(2).I32(65536).I32(65536), 23, "array of more than 2^31 elements");
    add("bad array kind", h().U8(7).I32(1).U8(9), 22, "invalid array kind 9");
    add("bad binary type", h().U8(7).I32(1).U8(0).I32(1).I32(1).U8(9), 31, "invalid binary type 9");
    add("bad primitive type", h().U8(15).I32(1).I32(1).U8(4), 26, "invalid primitive type 4");
    add("invalid Boolean", h().U8(15).I32(1).I32(1).U8(1).U8(2).U8(11), 27, "invalid Boolean byte 0x02");
    add("too many members", h().U8(4).I32(1).Str("T").I32(5000), 24, "has 5000 members (limit 1024)");
    add("unknown library", h().U8(5).I32(1).Str("T").I32(0).I32(7).U8(11), 28, "unknown library id 7 in class record");
    add("unknown layout", h().U8(1).I32(1).I32(9).U8(11), 22, "unknown class layout 9");
    // The run is longer than the array, and accepting it would fill slots past the end.
    add("null run past the array", h().U8(16).I32(1).I32(2).U8(13).U8(3).U8(11), 26, "a run of 3 nulls where 2 elements remain");
    add("null run in a class", h().U8(4).I32(1).Str("T").I32(1).Str("m").U8(2).U8(13).U8(2).U8(11), 31, "a run of nulls outside an array");
    add("value where a record ends", h().U8(16).I32(1).I32(1).U8(11), 26, "unexpected record type 11 where a value was expected");
    add("self reference", h().U8(16).I32(1).I32(1).U8(9).I32(1).U8(11), 26, "reference cycle through object id 1");
    // Neither array refers to itself; the second one's reference, at 17 + 9 + 5 + 9 = 40, closes
    // the circle.
    add("two-array cycle", h().U8(16).I32(1).I32(1).U8(9).I32(2).U8(16).I32(2).I32(1).U8(9).I32(1).U8(11), 40, "reference cycle");

    StreamBytes deep = h();
    for (int i = 0; i < 300; ++i) deep.U8(16).I32(i + 1).I32(1);
    // An array record of length 1 takes nine bytes. The first 256 are accepted and the next,
    // starting at 17 + 256 * 9 = 2321, is refused.
    add("nesting too deep", deep, 17 + 256 * 9, "records nested deeper than 256");

    // Each array claims more elements than the stream has bytes; together they exceed the
    // memory budget (16 bytes per input byte and 1 MiB) long before the nesting limit,
    // before the second array is allocated.
    StreamBytes greedy = h();
    for (int i = 0; i < 10; ++i) greedy.U8(16).I32(i + 1).I32(30000);
    // Ten records of nine bytes and the header make 107 bytes, a budget of 107 * 16 + 1,048,576 =
    // 1,050,288. The first array fits; the second, at offset 26, does not.
    add("arrays claiming the same bytes", greedy, 17 + 1 * 9, "the stream claims more than its 107 bytes can hold");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Read(c.bytes);
        ASSERT_FALSE(doc.ok());
        EXPECT_EQ(doc.error().offset, c.offset) << doc.error().ToString();
        EXPECT_NE(doc.error().message.find(c.message), std::string::npos) << doc.error().ToString();
    }
}

// The edges of two checks: the binary type byte ends at 7, and the string limit admits a
// string of exactly its size.
TEST(NrbfReaderTest, TheFirstValueOverEachLimitIsRefused) {
    auto h = [] { return StreamBytes().Header(); };
    // Taken from the default Limits, so the test follows when the limit is changed.
    const std::uint32_t limit = Limits{}.maxStringBytes;
    struct Case {
        const char* name;
        StreamBytes stream;
        const char* message;  // null: read
    };
    const Case cases[] = {
        {"binary type 8", h().U8(7).I32(1).U8(0).I32(1).I32(1).U8(8), "invalid binary type 8"},
        {"string at the limit", h().U8(6).I32(1).Str(std::string(limit, 'a')).U8(11), nullptr},
        {"string one byte over", h().U8(6).I32(1).Str(std::string(limit + 1, 'a')).U8(11), "over the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Read(c.stream.bytes);
        // A null message marks a stream that must be read without error, so the checks for a
        // refusal are skipped.
        if (!c.message) {
            EXPECT_TRUE(doc.ok()) << doc.error().ToString();
            continue;
        }
        ASSERT_FALSE(doc.ok());
        EXPECT_NE(doc.error().message.find(c.message), std::string::npos) << doc.error().ToString();
    }
}

TEST(NrbfReaderTest, DeepNestingNeedsNoCallStack) {
    // 200,000 arrays each inside the last: far deeper than any recursion would survive.
    constexpr int kDepth = 200'000;
    StreamBytes s = StreamBytes().Header();
    for (int i = 0; i < kDepth; ++i) s.U8(16).I32(i + 1).I32(1);
    // The innermost array gets a null as its element, which closes all the others, and then the
    // end record follows.
    s.U8(10).U8(11);
    Limits limits;
    // The default limit stops at 256 levels, so it has to be raised for the reader to go this
    // deep.
    limits.maxDepth = kDepth + 1;
    auto doc = Read(s.bytes, limits);
    ASSERT_TRUE(doc.ok()) << doc.error().ToString();
    // One object per array; the null at the bottom adds none.
    EXPECT_EQ(doc->objects.size(), static_cast<std::size_t>(kDepth));
    // The writer has to manage the same depth, and reading its output again shows that no level
    // was lost.
    auto written = Write(*doc);
    ASSERT_TRUE(written.ok());
    auto back = Read(*written, limits);
    ASSERT_TRUE(back.ok()) << back.error().ToString();
    EXPECT_EQ(back->objects.size(), static_cast<std::size_t>(kDepth));
}
