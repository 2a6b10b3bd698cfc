// The three save-file shapes: exact BinaryFormatter layout, values, and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "catalogue/ShopSaveFile.h"
#include "logistics/BoxFile.h"
#include "logistics/LegacyOrderFile.h"
#include "platform/serialization/Nrbf.h"
#include "tests/serialization/MonoFixtures.h"
#include "tests/serialization/MonoPeer.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Quillfen;
using namespace Tillwick::Testing;
namespace Nrbf = Tillwick::Engine::Nrbf;

namespace {

// The array is taken by reference so that N is deduced from its declaration; a plain pointer would
// not compile, so a fixture's length cannot be lost on the way.
template <std::size_t N>
std::vector<std::uint8_t> Bytes(const std::uint8_t (&fixture)[N]) {
    return {fixture, fixture + N};
}

// Must match kMonoShopFile in both directions, since one test decodes that file to this value and
// another encodes this value to the same bytes. The third list is present but empty, which is
// distinct from an absent one (std::nullopt).
const ShopSaveData kFixtureShop{std::vector<float>{2.5f, 0.0f, 1.25f}, std::vector<bool>{true, false}, std::vector<bool>{}, true};

// The rotation components are given as bit patterns because the encoder test compares bytes: a
// decimal literal that rounded one unit away in the last place would make it fail.
const std::vector<BoxData> kFixtureBoxes{
    {{-0.75f, 5, 10}, {0, std::bit_cast<float>(0x3f3504f3u), 0, std::bit_cast<float>(0x3f3504f3u)}, 12, OrderType::Product, 8, true},
    {{0.25f, 0, -8}, {0, 0, 0, 1}, 3, OrderType::Furniture, 0, false},
};

// Three orders, although the backing array in the file has four slots (see the "array of 4" case
// below), so comparing with this also checks that decoding stops at the list's size and ignores
// the spare slot.
const TillwickData kFixtureOrders{"2024-03-05 14:30:00",
                                  std::vector<OrderItemAsync>{{7, 2, OrderType::Product, false, 69}, {1, 1, OrderType::Furniture, true, 75}, {33, 5, OrderType::Product, false, 135}}};

// Uses EXPECT because a fatal ASSERT can only return from a void function. Callers must pass bytes
// that parse, as the document is taken out of the result whatever the check says.
Nrbf::Document ReadDoc(const std::vector<std::uint8_t>& bytes) {
    auto doc = Nrbf::Read(bytes);
    EXPECT_TRUE(doc.ok()) << doc.error().ToString();
    return std::move(doc).value();
}

// A failed write is recorded and gives an empty vector, so the calling test carries on with an
// empty stream instead of dereferencing a result that holds no value.
std::vector<std::uint8_t> WriteDoc(const Nrbf::Document& doc) {
    auto bytes = Nrbf::Write(doc);
    EXPECT_TRUE(bytes.ok()) << bytes.error().ToString();
    return bytes.ok() ? *bytes : std::vector<std::uint8_t>{};
}

}  // namespace

// Each result is asserted before it is dereferenced, so a refused file ends the test with the
// reader's own message.
TEST(SaveFileTest, BinaryFormatterFilesDecodeToTheirValues) {
    auto shop = DecodeShopSaveData(Bytes(kMonoShopFile));
    ASSERT_TRUE(shop.ok()) << shop.error().ToString();
    EXPECT_EQ(*shop, kFixtureShop);

    auto boxes = DecodeBoxFile(Bytes(kMonoBoxFile));
    ASSERT_TRUE(boxes.ok()) << boxes.error().ToString();
    EXPECT_EQ(*boxes, kFixtureBoxes);

    auto orders = DecodeLegacyOrderFile(Bytes(kMonoOrderFile));
    ASSERT_TRUE(orders.ok()) << orders.error().ToString();
    EXPECT_EQ(*orders, kFixtureOrders);
}

// Stricter than a round trip: an encoder and decoder that share a mistake still agree with each
// other, but not with the fixture's bytes. Order files are only decoded in these tests, so they do
// not appear here.
TEST(SaveFileTest, EncodersWriteExactlyWhatBinaryFormatterWrites) {
    EXPECT_EQ(EncodeShopSaveData(kFixtureShop), Bytes(kMonoShopFile));
    EXPECT_EQ(EncodeBoxFile(kFixtureBoxes), Bytes(kMonoBoxFile));
}

// Compares the PeerText of both sides instead of using ==, because == would fail on NaN and would
// not notice -0.0f turning into 0.0f.
TEST(SaveFileTest, ShopValuesSurviveARoundTrip) {
    const float inf = std::numeric_limits<float>::infinity();
    // Values that a conversion or a detour through text could damage: 0.1f has no exact binary
    // form, -0.0f differs from zero only in its sign bit, and denorm_min is lost where subnormals
    // are flushed to zero.
    std::vector<float> awkward{0.1f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::max(), -123456.789f};
    // Quarters from 0 to 12.75, each exact in binary.
    std::vector<float> fullList(52);
    for (int i = 0; i < 52; ++i) fullList[i] = i * 0.25f;
    // Absent and empty lists must stay apart, so the first two cases differ only in that respect
    // for the lists. The third puts an absent list between two present ones, where a reader that
    // mixed up the members would show it.
    const ShopSaveData cases[] = {
        {},                                                                    // first launch: nothing saved
        {std::vector<float>{}, std::vector<bool>{}, std::vector<bool>{}, false},  // present but empty
        {awkward, std::nullopt, std::vector<bool>{true}, true},
        {fullList, std::vector<bool>(10, true), std::vector<bool>{true, false, true}, false},
    };
    for (const ShopSaveData& data : cases) {
        auto back = DecodeShopSaveData(EncodeShopSaveData(data));
        ASSERT_TRUE(back.ok()) << back.error().ToString();
        EXPECT_EQ(PeerText(*back), PeerText(data));  // bit for bit, NaN included
    }
}

// The fixed seed makes a failure repeat from run to run. The coordinates are all finite, so the
// boxes can be compared with == here, unlike the shop values above.
TEST(SaveFileTest, BoxValuesSurviveARoundTrip) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-50, 50);
    std::vector<BoxData> many(1000);
    for (BoxData& b : many) {
        b.position = {coordinate(random), coordinate(random), coordinate(random)};
        b.rotation = {coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
        b.itemIndex = static_cast<std::int32_t>(random() % 53);
        // Has to stay at 0 or 1: the decoder refuses an order type outside the enumeration, as the
        // cases with 7 and -1 further down show.
        b.orderType = static_cast<OrderType>(random() % 2);
        b.quantity = static_cast<std::int32_t>(random() % 25);
        b.isOpen = random() % 2;
    }
    // No boxes, a thousand boxes, and the extremes of the integer members. The last list shows
    // that itemIndex and quantity are carried as any 32-bit number, negative ones included, with
    // no range check like the one on the order type.
    const std::vector<BoxData> cases[] = {
        {},
        many,
        {{{}, {}, INT32_MIN, OrderType::Furniture, INT32_MAX, true}, {{}, {}, -1, OrderType::Product, 0, false}},
    };
    for (const auto& boxes : cases) {
        auto back = DecodeBoxFile(EncodeBoxFile(boxes));
        ASSERT_TRUE(back.ok()) << back.error().ToString();
        EXPECT_EQ(*back, boxes);
    }
}

TEST(SaveFileTest, EachFileIsRecognisedByItsContent) {
    // The last file is a box file without boxes, so it can only be recognised from the array
    // itself and not by looking at an element.
    const std::vector<std::uint8_t> files[] = {Bytes(kMonoShopFile), Bytes(kMonoBoxFile), Bytes(kMonoOrderFile), EncodeBoxFile({})};
    // One row per file, with the columns in the order shop, box, legacy order. Each row has a
    // single true, so a check that also accepts another kind of file fails.
    const bool expected[][3] = {{true, false, false}, {false, true, false}, {false, false, true}, {false, true, false}};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(i);
        Nrbf::Document doc = ReadDoc(files[i]);
        EXPECT_EQ(IsShopSaveDocument(doc), expected[i][0]);
        EXPECT_EQ(IsBoxDocument(doc), expected[i][1]);
        EXPECT_EQ(IsLegacyOrderDocument(doc), expected[i][2]);
    }
}

TEST(SaveFileTest, ReadersMatchMembersByNameWhateverTheLibrary) {
    // Another assembly name and the members in another order: BinaryFormatter resolves
    // members by name, and so do we.
    Nrbf::Document doc = ReadDoc(Bytes(kMonoShopFile));
    doc.libraries[0] = "Quillfen.Game, Version=2.1.0.0, Culture=neutral, PublicKeyToken=0123456789abcdef";
    auto& members = doc.classes[doc.objects[doc.root].info].members;
    // A class lists its members and an object holds its values in the same order, so both must be
    // swapped alike. Swapping only the members would put the cashierHire value under another
    // member's name.
    std::swap(members[0], members[3]);
    auto slots = doc.Slots(doc.root);
    std::swap(slots[0], slots[3]);
    auto shop = DecodeShopSaveData(WriteDoc(doc));
    ASSERT_TRUE(shop.ok()) << shop.error().ToString();
    EXPECT_EQ(*shop, kFixtureShop);
}

TEST(SaveFileTest, BoxesOfOneClassMayComeWithDifferentLayouts) {
    // The second box gets a layout of its own with the members reversed: the reader must
    // not carry member positions over from the first.
    Nrbf::Document doc = ReadDoc(Bytes(kMonoBoxFile));
    std::uint32_t second = doc.Slots(doc.root)[1].ObjectIndex();
    // A copy, so that reversing it leaves the layout the first box uses as it was.
    Nrbf::ClassInfo reversed = doc.ClassOf(second);
    std::reverse(reversed.members.begin(), reversed.members.end());
    auto slots = doc.Slots(second);
    std::reverse(slots.begin(), slots.end());
    // Only now does the second box switch to the new layout; its slots were reversed to match, so
    // each value still sits under its own name.
    doc.objects[second].info = doc.AddClass(std::move(reversed));
    auto boxes = DecodeBoxFile(WriteDoc(doc));
    ASSERT_TRUE(boxes.ok()) << boxes.error().ToString();
    EXPECT_EQ(*boxes, kFixtureBoxes);
}

TEST(SaveFileTest, NestedRecordsMayBeInlineOrReferenced) {
    // Had the vector and quaternion been structs, BinaryFormatter would have written them
    // inside each box instead of after the array; either way the values are the same.
    Nrbf::Document doc = ReadDoc(Bytes(kMonoBoxFile));
    for (const Nrbf::Value& element : doc.Slots(doc.root)) {
        // The flag makes the writer nest the record where the reference would have stood. The
        // object keeps its index in the document; only the written layout changes.
        doc.objects[doc.Member(element.ObjectIndex(), "position")->ObjectIndex()].inlineValue = true;
        doc.objects[doc.Member(element.ObjectIndex(), "rotation")->ObjectIndex()].inlineValue = true;
    }
    std::vector<std::uint8_t> bytes = WriteDoc(doc);
    // A reference takes five bytes, a record byte and a four-byte id, so the file must shrink when
    // the records move inside the boxes. Without this check the test could pass by decoding the
    // ordinary layout again.
    ASSERT_LT(bytes.size(), sizeof kMonoBoxFile) << "no references left to write";
    auto boxes = DecodeBoxFile(bytes);
    ASSERT_TRUE(boxes.ok()) << boxes.error().ToString();
    EXPECT_EQ(*boxes, kFixtureBoxes);
}

TEST(SaveFileTest, EnumerationsAlsoReadAsPlainIntegers) {
    Nrbf::Document doc = ReadDoc(Bytes(kMonoBoxFile));
    std::uint32_t first = doc.Slots(doc.root)[0].ObjectIndex();
    // Taken by reference because the boxes share this layout: changing the member's type here
    // changes it for both of them.
    auto& layout = doc.classes[doc.objects[first].info];
    std::uint32_t member = layout.MemberIndex("orderType");
    layout.members[member].type = Nrbf::TypeInfo::Primitive(Nrbf::PrimitiveType::Int32);
    // Since the declared type changed for every box, every box's slot must become an Int32 too.
    // The member's index serves as its slot index.
    for (const Nrbf::Value& element : doc.Slots(doc.root)) doc.Slots(element.ObjectIndex())[member] = Nrbf::Value::Int32(1);
    auto boxes = DecodeBoxFile(WriteDoc(doc));
    ASSERT_TRUE(boxes.ok()) << boxes.error().ToString();
    // The first box was Product in the fixture, so Furniture can only have come from the plain 1
    // written above.
    EXPECT_EQ((*boxes)[0].orderType, OrderType::Furniture);
}

// Each case damages a parsed fixture in memory, writes it out again and decodes the result. The
// stream itself stays well formed, so the refusal comes from the shape checks and not from the
// binary reader.
TEST(SaveFileTest, WrongShapesAreReportedWithWhatAndWhere) {
    using Spoil = std::function<void(Nrbf::Document&)>;
    // Returns a reference, so a case can assign to the member in place. The name must exist in the
    // object, because the lookup is dereferenced unchecked.
    auto member = [](Nrbf::Document& d, std::uint32_t object, const char* name) -> Nrbf::Value& { return *d.Member(object, name); };
    auto box = [](Nrbf::Document& d, int i) { return d.Slots(d.root)[i].ObjectIndex(); };
    // The index of the list object, not of its array: the orders are one step further, behind the
    // list's "_items" member, and "_size" says how many of them count.
    auto list = [member](Nrbf::Document& d) { return member(d, d.root, "orderedItems").ObjectIndex(); };
    struct Case {
        const char* name;
        const std::uint8_t* fixture;
        std::size_t size;
        Spoil spoil;
        std::function<Nrbf::Error(const std::vector<std::uint8_t>&)> decode;
        // Matched as a part of the error's message, so a case can leave out whatever surrounds it.
        const char* message;
    };
    // These three take the error without looking at ok(), so each case must really spoil its file.
    auto shop = [](const std::vector<std::uint8_t>& b) { return DecodeShopSaveData(b).error(); };
    auto boxes = [](const std::vector<std::uint8_t>& b) { return DecodeBoxFile(b).error(); };
    auto orders = [](const std::vector<std::uint8_t>& b) { return DecodeLegacyOrderFile(b).error(); };
    const Case cases[] = {
        {"box file read as a shop file", kMonoBoxFile, sizeof kMonoBoxFile, [](Nrbf::Document&) {}, shop,
         "the stream holds an array, expected an object of Tillwick.Quillfen.ShopSaveData"},
        {"shop file read as a box file", kMonoShopFile, sizeof kMonoShopFile, [](Nrbf::Document&) {}, boxes,
         "expected an array of Tillwick.Quillfen.BoxData"},
        {"member renamed", kMonoShopFile, sizeof kMonoShopFile,
         [](Nrbf::Document& d) { d.classes[0].members[3].name = "cashierHired"; }, shop, "Tillwick.Quillfen.ShopSaveData has no member 'cashierHire'"},
        {"prices as booleans", kMonoShopFile, sizeof kMonoShopFile,
         [member](Nrbf::Document& d) { member(d, d.root, "salePrices") = member(d, d.root, "licenses"); }, shop,
         "member 'salePrices' of Tillwick.Quillfen.ShopSaveData is an array, expected an array of Single"},
        {"null position", kMonoBoxFile, sizeof kMonoBoxFile, [member, box](Nrbf::Document& d) { member(d, box(d, 1), "position") = Nrbf::Value::Null(); },
         boxes, "box 1: position is null, expected an object of Tillwick.Quillfen.SerializableVector3"},
        {"rotation where the position goes", kMonoBoxFile, sizeof kMonoBoxFile,
         [member, box](Nrbf::Document& d) { member(d, box(d, 0), "position") = member(d, box(d, 0), "rotation"); }, boxes,
         "box 0: position is an object of Tillwick.Quillfen.SerializableQuaternion"},
        {"item index as a float", kMonoBoxFile, sizeof kMonoBoxFile,
         [member, box](Nrbf::Document& d) {
             // The type belongs to the layout both boxes share, so both slots are changed to
             // Single as well. Box 0 is the one reported because it is met first.
             auto& layout = d.classes[d.objects[box(d, 0)].info];
             layout.members[layout.MemberIndex("itemIndex")].type = Nrbf::TypeInfo::Primitive(Nrbf::PrimitiveType::Single);
             member(d, box(d, 0), "itemIndex") = Nrbf::Value::Single(12);
             member(d, box(d, 1), "itemIndex") = Nrbf::Value::Single(3);
         },
         boxes, "box 0: member 'itemIndex' of Tillwick.Quillfen.BoxData is Single, expected Int32"},
        {"enumeration of another class", kMonoBoxFile, sizeof kMonoBoxFile,
         [](Nrbf::Document& d) {
             // Does not stop at the first match, so every class entry with that name is renamed.
             for (auto& c : d.classes)
                 if (c.name == kOrderTypeClass) c.name = "Evil.Kind";
         },
         boxes, "box 0: member 'orderType' of Tillwick.Quillfen.BoxData is an object of Evil.Kind, expected a Tillwick.Quillfen.OrderType"},
        {"order type out of its range", kMonoBoxFile, sizeof kMonoBoxFile,
         [member, box](Nrbf::Document& d) { member(d, member(d, box(d, 1), "orderType").ObjectIndex(), "value__") = Nrbf::Value::Int32(7); }, boxes,
         "box 1: member 'orderType' of Tillwick.Quillfen.BoxData is 7, not a value of Tillwick.Quillfen.OrderType"},
        {"legacy order type out of its range", kMonoOrderFile, sizeof kMonoOrderFile,
         [member, list](Nrbf::Document& d) {
             // Follows the list to its array, then to the first order; the enumeration is an
             // object of its own, whose number sits in "value__".
             auto order = d.Slots(member(d, list(d), "_items").ObjectIndex())[0].ObjectIndex();
             member(d, member(d, order, "type").ObjectIndex(), "value__") = Nrbf::Value::Int32(-1);
         },
         orders, "member 'type' of Tillwick.Quillfen.OrderItemAsync is -1, not a value of Tillwick.Quillfen.OrderType"},
        {"list longer than its array", kMonoOrderFile, sizeof kMonoOrderFile,
         [member, list](Nrbf::Document& d) { member(d, list(d), "_size") = Nrbf::Value::Int32(9); }, orders, "list of 9 orders in an array of 4"},
        {"null order in the list", kMonoOrderFile, sizeof kMonoOrderFile,
         [member, list](Nrbf::Document& d) { d.Slots(member(d, list(d), "_items").ObjectIndex())[1] = Nrbf::Value::Null(); }, orders,
         "order 1 is null, expected an object of Tillwick.Quillfen.OrderItemAsync"},
        {"list of something else", kMonoOrderFile, sizeof kMonoOrderFile,
         [list](Nrbf::Document& d) { d.classes[d.objects[list(d)].info].name = "System.Collections.Generic.List`1[[System.Int32, mscorlib]]"; }, orders,
         "expected a List<Tillwick.Quillfen.OrderItemAsync>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed afresh for each case, so the damage from one does not reach the next.
        Nrbf::Document doc = ReadDoc({c.fixture, c.fixture + c.size});
        c.spoil(doc);
        std::vector<std::uint8_t> bytes = WriteDoc(doc);
        Nrbf::Error error = c.decode(bytes);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.ToString();
        // The header fills offsets 0 to 16, so 17 is the first offset that can belong to a record.
        EXPECT_GT(error.offset, 16u) << "points into the stream, past the header";
        // Measured against the rewritten bytes, whose length may differ from the fixture's. The
        // bound is strict, unlike for truncated files, where the error may point at the very end.
        EXPECT_LT(error.offset, bytes.size());
    }
}

TEST(SaveFileTest, FilesAreReplacedWholeAndReadBack) {
    TempFolder dir;
    // Nothing here creates "nested", so the writer has to make the missing folder itself.
    auto shopPath = dir.path() / "nested" / std::string(kShopSaveFileName);
    auto written = WriteShopSaveFile(shopPath, kFixtureShop);
    ASSERT_TRUE(written) << written.error().ToString();
    // Writes an empty save over the filled one; anything surviving from the first write would
    // break the comparison with ShopSaveData{} below.
    written = WriteShopSaveFile(shopPath, {});
    ASSERT_TRUE(written) << written.error().ToString();
    auto shop = ReadShopSaveFile(shopPath);
    ASSERT_TRUE(shop.ok()) << shop.error().ToString();
    EXPECT_EQ(*shop, ShopSaveData{});

    auto boxPath = dir.path() / std::string(kBoxFileName);
    written = WriteBoxFile(boxPath, kFixtureBoxes);
    ASSERT_TRUE(written) << written.error().ToString();
    auto boxes = ReadBoxFile(boxPath);
    ASSERT_TRUE(boxes.ok());
    EXPECT_EQ(*boxes, kFixtureBoxes);

    // Nothing but the files themselves is left behind.
    std::size_t entries = 0;
    // Counts folders as well as files, so a temporary file left by either writer would raise the
    // total to four or more.
    for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 3u);  // nested/, nested/shop.dat, box.dat

    // This file was never written. The error must say that it is missing, so that a caller can
    // tell an absent save from a damaged one.
    auto missing = ReadLegacyOrderFile(dir.path() / "order.dat");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().IsMissing());
    EXPECT_NE(missing.error().message.find("cannot open"), std::string::npos);
}
