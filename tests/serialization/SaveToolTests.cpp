// quillfen-save end to end: dump, check and build on real files.
#include <gtest/gtest.h>

#include <cstring>

#include "shelving/RackFile.h"

#include <nlohmann/json.hpp>

#include "catalogue/ShopSaveFile.h"
#include "platform/storage/AtomicFile.h"
#include "tests/serialization/MonoFixtures.h"
#include "tests/serialization/MonoPeer.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Testing;
using Json = nlohmann::json;

#ifdef QF_SAVE_TOOL

namespace {

// Runs the save tool as a separate process and judges it by its exit status, standard output and
// standard error. Put writes fixture bytes into the test's temporary folder, Run passes the quoted
// path on the command line and JSON input through standard input, and the answers are then parsed
// as JSON, read back as raw bytes or decoded with the game's own readers. Dumps and builds are
// checked against each other, so a change to one side of the format shows up on the other. Error
// texts are compared with their byte offsets, which ties the tests to the exact layout of their
// input. Nothing here is compiled unless QF_SAVE_TOOL names the program.
struct Outcome {
    int status = 0;
    std::string out, err;
};

class SaveToolTest : public ::testing::Test {
protected:
    // The arguments go to a shell as they stand, so callers must wrap each path in ShellQuote
    // themselves. When RunCommand gives back no output, out stays empty and the test has to judge
    // by status and err.
    Outcome Run(const std::string& args, const std::string& input = "") {
        Outcome o;
        auto out = RunCommand(ShellQuote(QF_SAVE_TOOL) + " " + args, input, &o.status, &o.err);
        if (out) o.out = *out;
        return o;
    }

    // Writes the bytes under the given name and returns the unquoted path. A name used twice in
    // one test replaces the earlier file. A failed write is recorded but does not stop the test,
    // so the tool's own complaint about the file may follow it.
    std::string Put(const std::string& name, const std::uint8_t* data, std::size_t size) {
        auto path = dir.path() / name;
        EXPECT_TRUE(Tillwick::Engine::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size)));
        return path.string();
    }
    // Takes the size from the array type, so a whole fixture needs no length. Passing a length as
    // well picks the pointer overload, which is how a test writes a file cut short.
    template <std::size_t N>
    std::string Put(const std::string& name, const std::uint8_t (&fixture)[N]) {
        return Put(name, fixture, N);
    }

    // An unreadable file comes back as an empty vector, so comparing it with a fixture fails
    // instead of throwing.
    std::vector<std::uint8_t> Contents(const std::string& path) { return Tillwick::Engine::ReadFileBytes(path).value_or(std::vector<std::uint8_t>{}); }

    // GoogleTest makes a new fixture object for each test, so files with the same name in two
    // tests never meet.
    TempFolder dir;
};

}  // namespace

TEST_F(SaveToolTest, DumpPrintsEachFileAsJson) {
    Outcome shop = Run("dump " + ShellQuote(Put("shop.dat", kMonoShopFile)));
    ASSERT_EQ(shop.status, 0) << shop.err;
    // Both sides are parsed before they are compared, so key order, spacing and 0 against 0.0 make
    // no difference.
    EXPECT_EQ(Json::parse(shop.out), Json::parse(R"({"kind":"shop","salePrices":[2.5,0,1.25],"licenses":[true,false],"expends":[],"cashierHire":true})"));

    Outcome box = Run("dump " + ShellQuote(Put("box.dat", kMonoBoxFile)));
    ASSERT_EQ(box.status, 0) << box.err;
    Json boxes = Json::parse(box.out);
    // The literal is a double, so this holds only if the tool prints the few digits that identify
    // the float. Printing the float widened to a double, 0.7071067690849304, would fail.
    EXPECT_EQ(boxes["boxes"][0]["rotation"]["y"].get<double>(), 0.70710677);  // shortest digits of the float
    EXPECT_EQ(boxes["boxes"][1]["orderType"], "Furniture");
    EXPECT_EQ(boxes["boxes"][0]["quantity"], 8);

    Outcome order = Run("dump " + ShellQuote(Put("order.dat", kMonoOrderFile)));
    ASSERT_EQ(order.status, 0) << order.err;
    Json orders = Json::parse(order.out);
    EXPECT_EQ(orders["currentDateTime"], "2024-03-05 14:30:00");
    ASSERT_EQ(orders["orderedItems"].size(), 3u);
    EXPECT_EQ(orders["orderedItems"][2], Json::parse(R"({"index":33,"quantity":5,"type":"Product","delivered":false,"timer":135})"));
}

TEST_F(SaveToolTest, BuildFromADumpGivesBackTheSameBytes) {
    // std::tuple turns the arrays into plain pointers, so their lengths must travel beside them;
    // sizeof serves as the element count because the elements are bytes. Order files are left out
    // because the tool refuses to build them.
    for (auto [name, data, size] : {std::tuple{"shop", kMonoShopFile, sizeof kMonoShopFile}, std::tuple{"box", kMonoBoxFile, sizeof kMonoBoxFile}}) {
        SCOPED_TRACE(name);
        Outcome dump = Run("dump " + ShellQuote(Put(std::string(name) + ".dat", data, size)));
        ASSERT_EQ(dump.status, 0) << dump.err;
        std::string rebuilt = (dir.path() / (std::string(name) + "-rebuilt.dat")).string();
        // The dump's text is fed back unchanged, its "kind" field included, so build has to accept
        // that field when it agrees with the kind on the command line.
        Outcome build = Run(std::string("build ") + name + " " + ShellQuote(rebuilt), dump.out);
        ASSERT_EQ(build.status, 0) << build.err;
        EXPECT_EQ(Contents(rebuilt), std::vector<std::uint8_t>(data, data + size));
    }
}

TEST_F(SaveToolTest, FloatsThatJsonCannotSpellSurviveAsText) {
    std::string path = (dir.path() / "shop.dat").string();
    // JSON has no spelling for NaN or the infinities, so they travel as strings. The null list and
    // the one-element list check that a missing array and a filled one are kept apart.
    Outcome build = Run("build shop " + ShellQuote(path), R"({"salePrices":["NaN","-Infinity",0.1,-0.0],"licenses":null,"expends":[true],"cashierHire":false})");
    ASSERT_EQ(build.status, 0) << build.err;
    auto shop = Tillwick::Quillfen::ReadShopSaveFile(path);
    ASSERT_TRUE(shop.ok());
    // Compares the prices by their bits, since NaN never equals itself: 7fc00000 is NaN, ff800000
    // is minus infinity, 3dcccccd is 0.1 as a float and 80000000 is minus zero. The 4 before them
    // is the number of prices.
    EXPECT_EQ(PeerText(*shop), "shop 4 7fc00000 ff800000 3dcccccd 80000000 null 1 1 0");
    Outcome dump = Run("dump " + ShellQuote(path));
    // Numbers compare by value here, so -0.0 would equal 0.0; the bit pattern checked above is
    // what holds the sign.
    EXPECT_EQ(Json::parse(dump.out)["salePrices"], Json::parse(R"(["NaN","-Infinity",0.1,-0.0])"));
}

TEST_F(SaveToolTest, CheckReportsTheFirstProblemWithItsOffset) {
    Outcome ok = Run("check " + ShellQuote(Put("box.dat", kMonoBoxFile)));
    EXPECT_EQ(ok.status, 0);
    EXPECT_NE(ok.out.find("ok, box file (2 boxes)"), std::string::npos) << ok.out;

    // Cut inside the last float, which starts at byte 677.
    Outcome cut = Run("check " + ShellQuote(Put("cut.dat", kMonoBoxFile, 680)));
    EXPECT_EQ(cut.status, 1);
    // A Single takes four bytes, 677 to 680, and a file of 680 bytes ends at byte 679, so one is
    // lacking. The offset named is where the value starts, not where the data ran out.
    EXPECT_NE(cut.err.find("cut.dat: byte 677: unexpected end of data in Single"), std::string::npos) << cut.err;
    EXPECT_EQ(std::count(cut.err.begin(), cut.err.end(), '\n'), 1) << "one line";
}

TEST_F(SaveToolTest, KindComesFromContentThenFromName) {
    // The name gives no hint of the kind here, so the dump can succeed as a shop file only by
    // looking at the content.
    Outcome renamed = Run("dump " + ShellQuote(Put("backup.bin", kMonoShopFile)));
    ASSERT_EQ(renamed.status, 0);
    EXPECT_EQ(Json::parse(renamed.out)["kind"], "shop");

    // The class name damaged in place: the name says which file it should have been.
    std::vector<std::uint8_t> damaged(std::begin(kMonoShopFile), std::end(kMonoShopFile));
    std::string text(damaged.begin(), damaged.end());
    // Index 11 is the last letter of the twelve in ShopSaveData, which makes it ShopSaveDatX.
    // Overwriting one letter keeps the name's length, so the stream still reads as well formed and
    // only the class is wrong.
    damaged[text.find("ShopSaveData") + 11] = 'X';
    Outcome named = Run("check " + ShellQuote(Put("shop.dat", damaged.data(), damaged.size())));
    EXPECT_EQ(named.status, 1);
    EXPECT_NE(named.err.find("expected an object of Tillwick.Quillfen.ShopSaveData"), std::string::npos) << named.err;

    // The same damaged bytes under a name that says nothing: check now has no kind to hold the
    // file to and refuses it, while dump falls back to a generic listing of the stream's objects
    // and succeeds.
    std::string other = Put("other.bin", damaged.data(), damaged.size());
    Outcome unknown = Run("check " + ShellQuote(other));
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("not one of the game's save files"), std::string::npos) << unknown.err;
    Outcome generic = Run("dump " + ShellQuote(other));
    ASSERT_EQ(generic.status, 0) << generic.err;
    Json doc = Json::parse(generic.out);
    EXPECT_EQ(doc["kind"], "nrbf");
    EXPECT_EQ(doc["objects"][0]["$class"], "Tillwick.Quillfen.ShopSaveDatX");
}

TEST_F(SaveToolTest, BadInputAndBadUsageAreOneLineErrors) {
    std::string out = ShellQuote((dir.path() / "out.dat").string());
    // Status 1 stands for input that was read and refused, 2 for a command line the tool will not
    // act on; building an order counts as the second, whatever the input. The message needs to
    // appear only somewhere in the error text. The numbers lie just past their types: 3000000000
    // is above 2147483647, and 1e39 is above the largest float, about 3.4e38. A misspelt salePrice
    // is reported as the missing salePrices.
    struct Case {
        std::string args, input;
        int status;
        const char* message;
    } cases[] = {
        {"build box " + out, "{not json", 1, "standard input: invalid JSON"},
        {"build box " + out, R"({"boxes":[{"position":{"x":1,"y":2,"z":3},"rotation":{"x":0,"y":0,"z":0,"w":1},"itemIndex":1,"orderType":"Product","isOpen":true}]})", 1,
         "boxes[0].quantity: missing"},
        {"build box " + out, R"({"boxes":[{"position":{"x":1,"y":2},"rotation":{}}]})", 1, "boxes[0].position.z: missing"},
        {"build box " + out, R"({"boxes":[{"position":{"x":1,"y":2,"z":3},"rotation":{"x":0,"y":0,"z":0,"w":1},"itemIndex":3000000000,"orderType":"Product","quantity":1,"isOpen":true}]})", 1,
         "boxes[0].itemIndex: out of range for a 32-bit integer"},
        {"build box " + out, R"({"boxes":[{"position":{"x":1,"y":2,"z":3},"rotation":{"x":0,"y":0,"z":0,"w":1},"itemIndex":1,"orderType":"Crate","quantity":1,"isOpen":true}]})", 1,
         "boxes[0].orderType: expected"},
        {"build shop " + out, R"({"salePrice":[],"licenses":null,"expends":null,"cashierHire":true})", 1, "salePrices: missing"},
        {"build shop " + out, R"({"salePrices":[1e39],"licenses":null,"expends":null,"cashierHire":true})", 1, "salePrices[0]: out of range for a 32-bit float"},
        {"build shop " + out, R"({"kind":"box","salePrices":null,"licenses":null,"expends":null,"cashierHire":true})", 1, "kind: expected \"shop\""},
        {"build shop " + out, R"({"salePrices":null,"licenses":null,"expends":null,"cashierHire":true,"extra":1})", 1, "extra: unknown field"},
        {"build order " + out, "{}", 2, "only ever read"},
        {"build rack " + out, "[]", 1, "the layout is not a JSON object"},
        {"build rack " + out, R"({"objectDatas":[{"rackType":9}]})", 1, "objectDatas[0].rackType: 9 is not a rack type"},
        {"dump", "", 2, "dump needs exactly one FILE"},
        {"frobnicate", "", 2, "unknown command 'frobnicate'"},
        {"", "", 2, "no command"},
        {"dump " + ShellQuote((dir.path() / "missing.dat").string()), "", 1, "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome o = Run(c.args, c.input);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not search the rest of the text.
        EXPECT_EQ(o.err.rfind("quillfen-save: ", 0), 0u) << o.err;
    }
    // The build cases share this one output path, so a single look after the loop covers them all.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.dat")) << "nothing is written on bad input";

    Outcome help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: quillfen-save"), std::string::npos);
}

TEST_F(SaveToolTest, RackLayoutsAreBuiltDumpedAndCheckedAsTheGameWritesThem) {
    std::string rack = (dir.path() / "rack.json").string();
    // Most rack fields are left out of this input, and the build must still succeed, so absent
    // fields are filled in rather than refused as they are for boxes and shops.
    Outcome built = Run("build rack " + ShellQuote(rack),
                        R"({"objectDatas":[{"position":{"x":1,"y":5,"z":2},"rackType":4,"leftShelves":[{"itemType":15,"quantity":2,"boxesQuantities":[12,3]}]}]})");
    ASSERT_EQ(built.status, 0) << built.err;
    auto text = Tillwick::Engine::ReadFileText(rack);
    ASSERT_TRUE(text);
    auto layout = Tillwick::Quillfen::DecodeRackFile(*text);
    ASSERT_TRUE(layout);
    // Decoding the file and encoding it again must give the same text, which pins spacing, field
    // order and number format without spelling them out here.
    EXPECT_EQ(*text, Tillwick::Quillfen::EncodeRackFile(*layout)) << "written in the game's own form";
    EXPECT_EQ(layout->objectDatas.at(0).leftShelves.at(0).boxesQuantities, (std::vector<int>{12, 3}));
    Outcome dump = Run("dump " + ShellQuote(rack));
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"boxesQuantities\""), std::string::npos) << dump.out;
    Outcome check = Run("check " + ShellQuote(rack));
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("1 racks, 1 stocked shelves"), std::string::npos) << check.out;
    // Replaces the good layout at the same path. A failed write has to stop the test, or the check
    // below would read the old file and pass it.
    ASSERT_TRUE(Tillwick::Engine::WriteFileAtomically(rack, std::string(R"({"objectDatas":[{"leftShelves":[{"itemType":99}]}]})")));
    Outcome bad = Run("check " + ShellQuote(rack));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("objectDatas[0].leftShelves[0].itemType: 99 is not a product"), std::string::npos) << bad.err;
}

// The error holds the rest of the line in full, since the test compares the tool's whole error
// output and not a part of it.
struct LayoutCheck {
    const char* name;
    const char* text;
    const char* error;  // after "quillfen-save: FILE: "
};

// Each refused value named by its byte, line, column and path, with the rule it breaks.
TEST_F(SaveToolTest, CheckNamesTheRackLayoutFieldWhereItStandsAndTheRuleBroken) {
    const LayoutCheck cases[] = {
        {"text for a number", "{\n  \"objectDatas\": [\n    {\"rackType\": \"one\"}\n  ]\n}",
         "byte 38 (line 3, column 18): objectDatas[0].rackType: expected a whole number"},
        {"a rack type out of range", "{\"objectDatas\": [{\"rackType\": 1},\n {\"rackType\": 9}]}",
         "byte 48 (line 2, column 15): objectDatas[1].rackType: 9 is not a rack type"},
        {"text among box counts", R"({"objectDatas":[{"leftShelves":[{"boxesQuantities":[1,"a"]}]}]})",
         "byte 54 (line 1, column 55): objectDatas[0].leftShelves[0].boxesQuantities[1]: expected a number"},
        {"a box count below 0", R"({"objectDatas":[{"rightShelves":[{},{"boxesQuantities":[3,-1]}]}]})",
         "byte 58 (line 1, column 59): objectDatas[0].rightShelves[1].boxesQuantities[1]: below 0"},
        {"a rack that is not an object", R"({"objectDatas": [{}, 7]})", "byte 21 (line 1, column 22): objectDatas[1]: expected an object"},
        {"a position that is an array", R"({"objectDatas":[{"position":[1,0,2]}]})",
         "byte 28 (line 1, column 29): objectDatas[0].position: expected an object"},
        {"a layout that is an array", "[1]", "byte 0 (line 1, column 1): the layout is not a JSON object"},
    };
    for (const LayoutCheck& c : cases) {
        SCOPED_TRACE(c.name);
        // The length comes from strlen, so the terminating zero stays out of the file.
        const std::string file = Put("rack.json", reinterpret_cast<const std::uint8_t*>(c.text), std::strlen(c.text));
        Outcome o = Run("check " + ShellQuote(file));
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "quillfen-save: " + file + ": " + c.error + "\n");
    }
    // The parser refuses a number beyond a double without saying where; the check finds it.
    const char* huge = R"({"objectDatas":[{"position":{"x":1e400}}]})";
    const std::string file = Put("rack.json", reinterpret_cast<const std::uint8_t*>(huge), std::strlen(huge));
    Outcome o = Run("check " + ShellQuote(file));
    // Only the start is compared, because what follows the last colon is the reason given for the
    // unreadable JSON and its wording is not fixed here.
    EXPECT_EQ(o.err.rfind("quillfen-save: " + file + ": byte 33 (line 1, column 34): unreadable JSON: ", 0), 0u) << o.err;
}

TEST_F(SaveToolTest, BuildNamesTheFieldOfItsInputWhereItStands) {
    const std::string file = (dir.path() / "out.dat").string();
    // Input from a pipe has no file name, so errors name standard input in its place and keep the
    // same position and path form as check.
    Outcome box = Run("build box " + ShellQuote(file), R"({"kind":"box","boxes":[{"position":{"x":"left","y":0,"z":0}}]})");
    EXPECT_EQ(box.err, "quillfen-save: standard input: byte 40 (line 1, column 41): boxes[0].position.x: expected a number\n");
    Outcome shop = Run("build shop " + ShellQuote(file), "{\"kind\": \"shop\",\n \"salePrices\": [], \"licenses\": [], \"expends\": []}");
    EXPECT_EQ(shop.err, "quillfen-save: standard input: byte 0 (line 1, column 1): cashierHire: missing\n") << "the object it is missing from";
    // The first line takes 18 bytes with its newline, and the 2 stands in column 21 of the second,
    // so its byte is 18 + 20 = 38.
    Outcome rack = Run("build rack " + ShellQuote(file), "{\"objectDatas\": [\n  {\"variationType\": 2}]}");
    EXPECT_EQ(rack.err, "quillfen-save: standard input: byte 38 (line 2, column 21): objectDatas[0].variationType: 2 is not a variation\n");
    EXPECT_FALSE(std::filesystem::exists(file));
}

#endif  // QF_SAVE_TOOL
