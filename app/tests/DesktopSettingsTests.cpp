// The desktop settings file and the command line: what a player may write, what is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "app/AppOptions.h"
#include "app/DesktopSettings.h"

namespace Tillwick::App {
namespace {

// One row of the table below. The name becomes the end of the test's name, so it must be unique
// and hold letters, digits or underscores. The json text must itself be well formed, because the
// test parses it before the settings code sees it.
struct SettingsCase {
    const char* name;
    const char* json;
    const char* problem;  // empty: accepted
};

// GoogleTest finds this through the type's namespace and prints the row's name when a case fails,
// instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SettingsCase& c) { return out << c.name; }

class DesktopSettingsCases : public ::testing::TestWithParam<SettingsCase> {};

// A row holds at most one bad entry, so the parser must report either nothing or exactly one
// problem, word for word as the row has it.
TEST_P(DesktopSettingsCases, ReportsEachBadEntry) {
    std::vector<std::string> problems;
    ParseDesktopSettings(nlohmann::json::parse(GetParam().json), problems);
    // The first character is the terminator only in an empty string, which marks a row that must
    // be accepted.
    if (*GetParam().problem == 0) {
        // The streamed part runs only when the check fails, so front() is not reached on an empty
        // list.
        EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
        // An ASSERT, since front() on the next line needs an element.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems.front(), GetParam().problem);
    }
}

// Messages are compared whole, down to the six decimals in the uiScale range. The rows cover a
// wrong type, a number out of range (10 is below 640), an unknown name at the top level and inside
// keys, and a list without entries.
INSTANTIATE_TEST_SUITE_P(
    Entries, DesktopSettingsCases,
    ::testing::Values(SettingsCase{"Empty", "{}", ""},
                      SettingsCase{"Windowed", R"({"window": {"mode": "windowed", "width": 1600, "height": 900}})", ""},
                      SettingsCase{"UnknownMode", R"({"window": {"mode": "huge"}})", "window.mode: needs \"fullscreen\" or \"windowed\""},
                      SettingsCase{"TinyWindow", R"({"window": {"width": 10}})", "window.width: needs a number from 640 to 16384"},
                      SettingsCase{"ScaleText", R"({"uiScale": "big"})", "uiScale: needs a number from 0.500000 to 3.000000"},
                      SettingsCase{"UnknownKey", R"({"keys": {"Jump": ["NoSuchKey"]}})", "keys.Jump: \"NoSuchKey\" is not a key"},
                      SettingsCase{"UnknownAction", R"({"keys": {"Fly": ["F"]}})", "keys.Fly: no such action"},
                      SettingsCase{"EmptyList", R"({"keys": {"Jump": []}})", "keys.Jump: needs a list of key names"},
                      SettingsCase{"AdCardsOff", R"({"adCards": false})", ""},
                      SettingsCase{"AdCardsText", R"({"adCards": "no"})", "adCards: needs true or false"},
                      SettingsCase{"UnknownSetting", R"({"colour": 3})", "colour: not a setting"}),
    [](const auto& info) { return std::string(info.param.name); });

// One list may mix keys and mouse buttons, and the parser sorts them into two tables: "Left Shift"
// goes to keys and "Mouse Middle" to mouseButtons. Each vector is compared whole, so the player's
// list has to replace what Jump had before, not add to it.
TEST(DesktopSettings, RebindsKeysAndButtons) {
    std::vector<std::string> problems;
    auto s = ParseDesktopSettings(nlohmann::json::parse(R"({"keys": {"Jump": ["Left Shift", "Mouse Middle"]}})"), problems);
    ASSERT_TRUE(problems.empty());
    EXPECT_EQ(s.bindings.keys[Action::Jump], std::vector<SDL_Scancode>{SDL_SCANCODE_LSHIFT});
    EXPECT_EQ(s.bindings.mouseButtons[Action::Jump], std::vector<std::uint8_t>{SDL_BUTTON_MIDDLE});
    // Other actions keep theirs.
    EXPECT_EQ(s.bindings.keys[Action::Act], Bindings::Defaults().keys[Action::Act]);
}

// Dumping to text and parsing again takes the settings through the same form as the file.
// Comparing both binding tables whole means that each default key and button must be written under
// a name the parser knows.
TEST(DesktopSettings, WritesWhatItReads) {
    DesktopSettings s;
    s.fullscreen = false;
    s.windowWidth = 1024;
    s.uiScale = 1.5f;
    std::vector<std::string> problems;
    DesktopSettings back = ParseDesktopSettings(nlohmann::json::parse(DesktopSettingsJson(s).dump()), problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_FALSE(back.fullscreen);
    EXPECT_EQ(back.windowWidth, 1024);
    EXPECT_FLOAT_EQ(back.uiScale, 1.5f);
    EXPECT_EQ(back.bindings.keys, s.bindings.keys);
    EXPECT_EQ(back.bindings.mouseButtons, s.bindings.mouseButtons);
}

// Gives each test an empty folder of its own, so that a settings file written by one cannot change
// what another loads.
class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the tests of this fixture apart. The seed can be the same in
        // another run, which is why the folder is emptied before it is created.
        folder = std::filesystem::temp_directory_path() / ("qf-desktop-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    // Runs after a failed ASSERT as well, so the folder does not stay behind.
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

// With no file in the folder, loading has to return the defaults and also write them out. The
// written file then goes through the parser, because defaults that their own parser refuses would
// greet a new player with problems.
TEST_F(SettingsFolder, FirstStartWritesTheDefaults) {
    DesktopSettings s = LoadDesktopSettings(folder, nullptr);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.adCards);
    // Stops here if the file is missing, since parsing an empty stream below would throw.
    ASSERT_TRUE(std::filesystem::exists(folder / kDesktopSettingsFile));
    std::vector<std::string> problems;
    std::ifstream in(folder / kDesktopSettingsFile);
    ParseDesktopSettings(nlohmann::json::parse(in), problems);
    EXPECT_TRUE(problems.empty());
}

// What the settings panel's desktop section changed is what the next start reads.
TEST_F(SettingsFolder, ChangesWrittenBackAreReadAtTheNextStart) {
    // This first load already writes the defaults, so the save further down has to replace an
    // existing file, not just create one.
    DesktopSettings s = LoadDesktopSettings(folder, nullptr);
    s.fullscreen = false;
    s.windowWidth = 1600;
    s.windowHeight = 900;
    s.uiScale = 1.25f;
    // 0.3 has no exact binary form, so it is compared with a float's tolerance after its way
    // through decimal text.
    s.bindings.mouseDegreesPerPixel = 0.3f;
    s.adCards = false;
    ASSERT_TRUE(SaveDesktopSettings(folder, s, nullptr));
    DesktopSettings back = LoadDesktopSettings(folder, nullptr);
    EXPECT_FALSE(back.fullscreen);
    EXPECT_EQ(back.windowWidth, 1600);
    EXPECT_EQ(back.windowHeight, 900);
    EXPECT_FLOAT_EQ(back.uiScale, 1.25f);
    EXPECT_FLOAT_EQ(back.bindings.mouseDegreesPerPixel, 0.3f);
    EXPECT_FALSE(back.adCards);
    EXPECT_EQ(back.bindings.keys, s.bindings.keys);
}

// A file the player damaged by hand may still hold settings worth rescuing, so it is renamed, not
// overwritten, and the game starts with the defaults.
TEST_F(SettingsFolder, AFileThatIsNotJsonIsKeptAsideAndReplaced) {
    { std::ofstream(folder / kDesktopSettingsFile) << "{ window: oops"; }
    // The temporary stream above is destroyed at the end of its statement, so the broken text is
    // flushed and closed before it is loaded.
    DesktopSettings s = LoadDesktopSettings(folder, nullptr);
    EXPECT_TRUE(s.fullscreen);
    int broken = 0;
    // rfind from position 0 matches only at the start of the name, whatever follows the dash. Each
    // match adds 1, and exactly one copy is expected.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        broken += e.path().filename().string().rfind("desktop.json.broken-", 0) == 0;
    EXPECT_EQ(broken, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / kDesktopSettingsFile));
}

// One command line, already split into words without the program's name, and the message it must
// give.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    const char* error;  // empty: accepted
};

std::ostream& operator<<(std::ostream& out, const OptionCase& c) { return out << c.name; }

class AppOptionCases : public ::testing::TestWithParam<OptionCase> {};

// The result and the message must agree: accepted options leave the error empty, and refused ones
// return no value and name the reason.
TEST_P(AppOptionCases, ParsesOrRefuses) {
    std::string error;
    auto o = ParseAppOptions(GetParam().args, error);
    EXPECT_EQ(o.has_value(), *GetParam().error == 0);
    EXPECT_EQ(error, GetParam().error);
}

// "12x7" has the form of a size and is refused all the same, with the message for a malformed one.
// The camera gives one message both for too few numbers and for five fields of which one is no
// number. A screenshot is refused for what is missing beside it, not for its own value.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, AppOptionCases,
    ::testing::Values(OptionCase{"Nothing", {}, ""}, OptionCase{"Version", {"--version"}, ""},
                      OptionCase{"Windowed", {"--windowed", "1280x720"}, ""},
                      OptionCase{"BadSize", {"--windowed", "12x7"}, "--windowed needs a size like 1280x720"},
                      OptionCase{"Camera", {"--camera", "1,2,3,90,-10"}, ""},
                      OptionCase{"CameraShort", {"--camera", "1,2,3"}, "--camera needs X,Y,Z,YAW,PITCH"},
                      OptionCase{"CameraNotANumber", {"--camera", "1,2,x,4,5"}, "--camera needs X,Y,Z,YAW,PITCH"},
                      OptionCase{"RenderScale", {"--render-scale", "0.75"}, ""},
                      OptionCase{"RenderScaleTooSmall", {"--render-scale", "0.2"}, "--render-scale needs a number from 0.5 to 1"},
                      OptionCase{"Benchmark", {"--benchmark", "300"}, ""},
                      OptionCase{"BenchmarkZero", {"--benchmark", "0"}, "--benchmark needs a number of frames, 1 to 100000"},
                      OptionCase{"ScreenshotAlone", {"--screenshot", "a.png"}, "--screenshot needs --frames or --play"},
                      OptionCase{"Unknown", {"--fly"}, "unknown option --fly"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tillwick::App
