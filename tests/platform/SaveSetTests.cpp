// Save sets: whatever moment a set's write is cut short, the next start finds the whole
// previous set or the whole new one, files and values alike.
#include <gtest/gtest.h>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/Log.h"
#include "platform/storage/SaveQueue.h"
#include "platform/storage/SaveSet.h"
#include "tests/support/TestGame.h"

namespace Tillwick::Engine {
namespace {

using Testing::TempFolder;

// Checks that a group of files and key-value entries is restored as one set after an interrupted
// write. The tests build a folder in the state that a kill, a damaged manifest or a failed write
// would leave, run the recovery on it, then read back files and values. New contents first lie
// beside the old files under a ".next" name; the manifest decides whether they replace the old
// ones or are thrown away. The two lists here tell the recovery which files and keys belong to the
// set, and whatever is outside them must stay as it was.
const std::vector<std::string> kNames{"rack.json", "box.dat", "shop.dat"};
const std::vector<std::string> kKeys{"UserCash", "Orders"};

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::filesystem::path& p) { return ReadFileText(p).value_or("<missing>"); }

// The generation word is put into each file's text, so a mix of two sets shows up as a mismatch in
// whichever file is wrong.
std::vector<FileWrite> Files(const std::filesystem::path& folder, const std::string& generation) {
    return {{folder / "rack.json", Bytes("racks " + generation)}, {folder / "box.dat", Bytes("boxes " + generation)}, {folder / "shop.dat", Bytes("shop " + generation)}};
}

SaveSetValues Values(float cash, const std::string& orders) { return {{"UserCash", cash}, {"Orders", orders}}; }

void Copy(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The folder already holds the first set's manifest, and copy_file would report an error on an
    // existing target without this option.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// How far the write of the second set got before the kill.
enum class Stage { Nothing, SomeNewFiles, Manifest, ManifestAndOneMove, Everything };

struct KillCase {
    const char* name;
    Stage stage;
    const char* generation;  // of the files and values found after the restart
};

// Found by GoogleTest through argument-dependent lookup, so failures print the case's name and not
// the raw bytes of the struct.
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledWhileWriting : public ::testing::TestWithParam<KillCase> {};

// Lays out the folder as a kill at the given stage would leave it, then recovers. For the stage
// after the first move, rack.json is already new while box.dat and shop.dat still wait under their
// ".next" names; recovery has to finish those two moves and not undo the first.
TEST_P(KilledWhileWriting, RestartsIntoOneWholeSet) {
    TempFolder folder, second;
    const auto& dir = folder.path();
    ASSERT_TRUE(WriteSaveSet(dir, Files(dir, "one"), Values(40, "queue one")));
    // The second set, written whole elsewhere, then laid into the folder as far as it got.
    ASSERT_TRUE(WriteSaveSet(second.path(), Files(second.path(), "two"), Values(34, "queue two")));
    const Stage stage = GetParam().stage;
    // The stages are declared in the order of the write, so each comparison includes what all
    // earlier stages did. Reordering the enum would change the folders being built.
    if (stage >= Stage::SomeNewFiles) {
        Copy(second.path() / "rack.json", dir / "rack.json.next");
        Copy(second.path() / "box.dat", dir / "box.dat.next");
    }
    // The manifest is copied after the last new file, so a new manifest implies that all the new
    // contents are present.
    if (stage >= Stage::Manifest) {
        Copy(second.path() / "shop.dat", dir / "shop.dat.next");
        Copy(second.path() / kSaveSetFileName, dir / kSaveSetFileName);
    }
    if (stage >= Stage::ManifestAndOneMove) std::filesystem::rename(dir / "rack.json.next", dir / "rack.json");
    if (stage == Stage::Everything)
        for (const char* name : {"box.dat", "shop.dat"}) std::filesystem::rename(dir / (std::string(name) + ".next"), dir / name);

    // The key-value store is written at once: it holds the newest money, past either set.
    MemoryKeyValueStore store;
    // Differs from both sets' 40 and 34, so a correct result can't be a value that was simply left
    // alone.
    store.SetFloat("UserCash", 30);
    store.SetString("Orders", "queue three");
    store.SetInt("Unrelated", 7);
    Log log;
    const SaveSetRecovery r = RecoverSaveSet(dir, kNames, kKeys, store, &log);

    const std::string g = GetParam().generation;
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(Text(dir / "rack.json"), "racks " + g);
    EXPECT_EQ(Text(dir / "box.dat"), "boxes " + g);
    EXPECT_EQ(Text(dir / "shop.dat"), "shop " + g);
    EXPECT_EQ(store.GetFloat("UserCash"), g == "one" ? 40.0f : 34.0f);
    EXPECT_EQ(store.GetString("Orders"), "queue " + g);
    EXPECT_EQ(store.GetInt("Unrelated"), 7) << "values outside the set are not the set's";
    for (const std::string& name : kNames) EXPECT_FALSE(std::filesystem::exists(dir / (name + ".next"))) << name;
}

// The outcome turns from the first set to the second at the manifest: before it the new files are
// discarded, from it on they are completed.
const KillCase kKills[] = {
    {"BeforeAnyFile", Stage::Nothing, "one"},
    {"AfterSomeNewFiles", Stage::SomeNewFiles, "one"},
    {"AfterTheManifest", Stage::Manifest, "two"},
    {"AfterTheFirstMove", Stage::ManifestAndOneMove, "two"},
    {"AfterEverything", Stage::Everything, "two"},
};

// Names the tests after their cases; GoogleTest accepts only letters, digits and underscores in
// such names, so the case names have no spaces.
INSTANTIATE_TEST_SUITE_P(SaveSet, KilledWhileWriting, ::testing::ValuesIn(kKills), [](const auto& info) { return std::string(info.param.name); });

TEST(SaveSet, WithoutAManifestTheFilesAreReadAsTheyAreAndLooseNewFilesGo) {
    TempFolder folder;
    const auto& dir = folder.path();
    ASSERT_TRUE(WriteFileAtomically(dir / "rack.json", std::string_view("old racks")));
    ASSERT_TRUE(WriteFileAtomically(dir / "rack.json.next", std::string_view("cut short")));
    MemoryKeyValueStore store;
    store.SetFloat("UserCash", 12);
    const SaveSetRecovery r = RecoverSaveSet(dir, kNames, kKeys, store, nullptr);
    EXPECT_FALSE(r.found);
    // Counts the loose rack.json.next, the only such file in the folder.
    EXPECT_EQ(r.discarded, 1);
    EXPECT_EQ(Text(dir / "rack.json"), "old racks");
    EXPECT_FALSE(std::filesystem::exists(dir / "rack.json.next"));
    EXPECT_EQ(store.GetFloat("UserCash"), 12.0f);
}

// One changed file is enough to make the set incomplete. The stored 99 then stays and isn't put
// back to 40, because the old money would no longer fit the files beside it.
TEST(SaveSet, FilesChangedSinceTheSetKeepTheirContentAndTheValuesStay) {
    TempFolder folder;
    const auto& dir = folder.path();
    ASSERT_TRUE(WriteSaveSet(dir, Files(dir, "one"), Values(40, "queue one")));
    ASSERT_TRUE(WriteFileAtomically(dir / "box.dat", std::string_view("edited by hand")));
    MemoryKeyValueStore store;
    store.SetFloat("UserCash", 99);
    Log log;
    const SaveSetRecovery r = RecoverSaveSet(dir, kNames, kKeys, store, &log);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(Text(dir / "box.dat"), "edited by hand");
    EXPECT_EQ(store.GetFloat("UserCash"), 99.0f);
    EXPECT_TRUE(log.Contains("no longer match"));
}

struct BadManifest {
    const char* name;
    const char* text;
};

void PrintTo(const BadManifest& c, std::ostream* os) { *os << c.name; }

class BadManifests : public ::testing::TestWithParam<BadManifest> {};

// A damaged manifest is kept aside and the files read as they are; one that names other
// files or keys touches none of them.
TEST_P(BadManifests, TouchNothingButThemselves) {
    TempFolder folder;
    const auto& dir = folder.path();
    ASSERT_TRUE(WriteFileAtomically(dir / "rack.json", std::string_view("racks")));
    // Ends in ".next" but belongs to none of the listed names, so clearing away loose new files
    // must pass it by.
    ASSERT_TRUE(WriteFileAtomically(dir / "outside.next", std::string_view("not ours")));
    ASSERT_TRUE(WriteFileAtomically(dir / kSaveSetFileName, std::string_view(GetParam().text)));
    MemoryKeyValueStore store;
    store.SetFloat("UserCash", 5);
    // Not one of the set's keys, so the manifest that gives it the value 9 must not change the 2
    // stored here.
    store.SetInt("SelectedLanguage", 2);
    Log log;
    (void)RecoverSaveSet(dir, kNames, kKeys, store, &log);
    EXPECT_EQ(Text(dir / "rack.json"), "racks");
    EXPECT_EQ(Text(dir / "outside.next"), "not ours");
    EXPECT_EQ(store.GetFloat("UserCash"), 5.0f);
    EXPECT_EQ(store.GetInt("SelectedLanguage"), 2);
}

// Apart from the text cut off after a comma, these are all well-formed JSON in their syntax. They
// fail on the version, on a number too large for a double, on an array where a typed value
// belongs, or on names outside the set.
const BadManifest kBadManifests[] = {
    {"NotJson", "{\"version\":1,"},
    {"WrongVersion", R"({"version":9,"files":[],"values":{"UserCash":{"float":1}}})"},
    {"NumberBeyondRange", R"({"version":1,"files":[],"values":{"UserCash":{"float":1e999}}})"},
    {"ValueOfAnotherShape", R"({"version":1,"files":[],"values":{"UserCash":[1,2]}})"},
    {"OtherFilesAndKeys", R"({"version":1,"files":[{"name":"../outside","digest":"x"}],"values":{"SelectedLanguage":{"int":9}}})"},
};

INSTANTIATE_TEST_SUITE_P(SaveSet, BadManifests, ::testing::ValuesIn(kBadManifests), [](const auto& info) { return std::string(info.param.name); });

TEST(SaveSet, AFailedWriteLeavesThePreviousSetWhole) {
    TempFolder folder;
    const auto& dir = folder.path();
    ASSERT_TRUE(WriteSaveSet(dir, Files(dir, "one"), Values(40, "queue one")));
    // A folder where one new file should go: that file cannot be written.
    std::filesystem::create_directory(dir / "shop.dat.next");
    EXPECT_FALSE(WriteSaveSet(dir, Files(dir, "two"), Values(34, "queue two")));
    // Clears the obstacle, so recovery sees only what the failed attempt itself left behind.
    std::filesystem::remove(dir / "shop.dat.next");
    MemoryKeyValueStore store;
    // Puts the second set's money in the store, as if the values had got ahead of the files.
    // Recovery has to bring it back to the first set's 40.
    store.SetFloat("UserCash", 34);
    const SaveSetRecovery r = RecoverSaveSet(dir, kNames, kKeys, store, nullptr);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(Text(dir / "rack.json"), "racks one");
    EXPECT_FALSE(std::filesystem::exists(dir / "rack.json.next"));
    EXPECT_EQ(store.GetFloat("UserCash"), 40.0f);
}

}  // namespace
}  // namespace Tillwick::Engine
