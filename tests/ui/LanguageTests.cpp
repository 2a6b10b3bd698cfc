// The shipped languages and the language panel: every term in every language, the quoted
// Chinese texts, the device language at first launch, stepping and closing the panel.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/LanguageType.h"
#include "core/LocalizationType.h"
#include "catalogue/ItemManager.h"
#include "core/Prefs.h"
#include "monetization/EventsTracking/EventsTracker.h"
#include "platform/runtime/Debugger.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TestGame.h"
#include "ui/UIManager.h"

using namespace Tillwick::Quillfen;
using Tillwick::Engine::LanguageTable;
using Tillwick::Engine::Localizer;
using Tillwick::Testing::GameFixture;
using Tillwick::Testing::TempFolder;

namespace {

// Expands the term list macro so that each entry pushes its own name as a string; the value beside
// it is dropped. A term added to QF_LOCALIZATION_TERMS therefore comes under these checks with no
// edit here.
std::vector<std::string> AllTerms() {
    std::vector<std::string> terms;
#define QF_TERM_LIST(name, value) terms.push_back(#name);
    QF_LOCALIZATION_TERMS(QF_TERM_LIST)
#undef QF_TERM_LIST
    return terms;
}

// Gathers the names between braces, so "Quantity: {VALUE}" gives the set {"VALUE"}. A set is
// compared because a translation may put its parameters in another order or repeat one. Names with
// small letters or digits do not match the pattern and would go unnoticed.
std::set<std::string> ParametersOf(const std::string& text) {
    std::set<std::string> out;
    static const std::regex parameter(R"(\{([A-Z]+)\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), parameter); it != std::sregex_iterator(); ++it) out.insert((*it)[1]);
    return out;
}

// Loads the language files into a bare runtime, with no game scene around them. The members are
// initialised in the order they are declared, so the runtime must stay above the localizer that is
// created in it.
struct Shipped {
    Tillwick::Testing::HeadlessRuntime h;
    Localizer* localizer = h.runtime.CreateObject("L")->AddComponent<Localizer>();
    std::vector<std::string> errors;
    Shipped() { localizer->LoadLanguages(Tillwick::Testing::AssetsFolder() / "localization", errors); }
    // Searches by exact name and hands out a reference to the table, not a copy, so the Shipped
    // object has to outlive what it returns.
    const LanguageTable& Table(const std::string& name) const {
        for (auto& t : localizer->languages())
            if (t.name == name) return t;
        // Throwing makes a misspelt or absent language fail the test that asked for it, since
        // there is no table a reference could point to.
        throw std::out_of_range(name);
    }
};

// Works in two directions: English is held against the term list, then the other tables against
// English. The count together with the name checks also shows up a language that was added but not
// declared.
TEST(LanguageDataTest, EveryLanguageHasEveryTermWithTheSameParameters) {
    Shipped s;
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(s.errors.empty()) << s.errors.front();
    ASSERT_EQ(s.localizer->languages().size(), static_cast<std::size_t>(kLanguageCount));
    for (auto name : kLanguageNames) EXPECT_TRUE(s.localizer->HasLanguage(std::string(name))) << name;
    const LanguageTable& english = s.Table("English");
    for (const std::string& term : AllTerms()) EXPECT_TRUE(english.terms.count(term)) << "English lacks " << term;
    EXPECT_EQ(s.localizer->MissingTerms(), std::vector<std::string>{});
    for (auto& table : s.localizer->languages())
        for (auto& [term, text] : table.terms) {
            // This must stop the test, not just record a failure, because the next line reads the
            // English text with at(), which throws on a missing term. It catches surplus terms;
            // MissingTerms above covers the opposite case.
            ASSERT_TRUE(english.terms.count(term)) << table.name << " has a term English lacks: " << term;
            EXPECT_EQ(ParametersOf(text), ParametersOf(english.terms.at(term))) << table.name << ": " << term;
        }
}

// Names of products and furniture may read the same ("Kiwi"); every other text is translated.
TEST(LanguageDataTest, NoLanguageLeavesATextInEnglish) {
    Shipped s;
    const LanguageTable& english = s.Table("English");
    for (auto& table : s.localizer->languages()) {
        if (table.name == "English") continue;
        for (const std::string& term : AllTerms())
            if (term != "None") {
                // at() throws if either table lacks the term, so a missing text fails the test
                // here too instead of slipping past the comparison.
                EXPECT_NE(table.terms.at(term), english.terms.at(term)) << table.name << ": " << term;
            }
    }
}

// The name in the catalogue data doubles as the localization key. Renaming a product or a piece of
// furniture therefore needs a term of the same name, or this fails and prints the name.
TEST(LanguageDataTest, EveryProductAndFurnitureNameIsATerm) {
    Shipped s;
    GameFixture g;
    const LanguageTable& english = s.Table("English");
    for (auto& item : g.scene.items->product.items) EXPECT_TRUE(english.terms.count(item.name)) << item.name;
    for (auto& furniture : g.scene.items->shop.shop.furnitures) EXPECT_TRUE(english.terms.count(furniture.name)) << furniture.name;
}

// The comparison is exact, byte for byte, so punctuation and spacing count as well as the words,
// and this source has to stay UTF-8.
TEST(LanguageDataTest, TheQuotedChineseTextsAreTheSimplifiedChineseEntries) {
    Shipped s;
    const LanguageTable& zh = s.Table("Chinese");
    EXPECT_EQ(zh.terms.at("QuantityLabel"), "数量: {VALUE}");
    EXPECT_EQ(zh.terms.at("NotEnoughChange"), "不够找零!");
    EXPECT_EQ(zh.terms.at("WrongPaymentAmount"), "付款金额错误!");
    // The dollar sign is plain text in front of the {VALUE} parameter, not part of the parameter's
    // own syntax.
    EXPECT_EQ(zh.terms.at("ExtraChangeGiven"), "你给了 ${VALUE} 额外找零!");
    EXPECT_EQ(zh.terms.at("HireNotEnoughEnergy"), "能量不足");
    EXPECT_EQ(zh.terms.at("HireNotEnoughCash"), "现金不够");
    EXPECT_EQ(s.Table("English").terms.at("QuantityLabel"), "Quantity: {VALUE}");
    EXPECT_TRUE(s.Table("Arabic").rightToLeft);
    EXPECT_FALSE(s.Table("Thai").rightToLeft);
}

TEST(LanguageTest, ConvertStringToEnumIgnoresCaseAndFallsBackToEnglish) {
    Tillwick::Testing::HeadlessRuntime h;
    // Logging is switched on and the recent messages cleared first, so that the Logged checks
    // below see only what these conversions write.
    Debugger::SetEnabled(true);
    Debugger::ClearRecent();
    EXPECT_EQ(UIManager::ConvertStringToEnum("arabic"), LanguageType::Arabic);
    EXPECT_EQ(UIManager::ConvertStringToEnum("KOREAN"), LanguageType::Korean);
    EXPECT_EQ(UIManager::ConvertStringToEnum(""), LanguageType::English);
    // An empty string falls back to English quietly, while an unknown name is logged as well. This
    // check has to come before the Klingon line, which does write the message.
    EXPECT_FALSE(Debugger::Logged("Failed to convert"));
    EXPECT_EQ(UIManager::ConvertStringToEnum("Klingon"), LanguageType::English);
    EXPECT_TRUE(Debugger::Logged("Failed to convert string to enum: Klingon"));
}

struct DeviceCase { const char* locale; LanguageType language; };

// The cases cover a locale with a country and an encoding, one without the encoding, one whose
// language ends up as English, and an empty one.
TEST(LanguageTest, TheFirstLaunchTakesTheDeviceLanguageAndShowsThePanel) {
    for (DeviceCase c : {DeviceCase{"fr_FR.UTF-8", LanguageType::French}, {"pt_BR", LanguageType::Portuguese}, {"de_DE.UTF-8", LanguageType::English},
                         {"", LanguageType::English}, {"ar_EG.UTF-8", LanguageType::Arabic}}) {
        // A new folder for each case keeps the language stored by the previous pass out of the
        // next, so every pass is a first launch.
        TempFolder dir;
        Tillwick::Engine::HeadlessPlatform platform(dir.path());
        // Set before the scene is built and stepped, since the language is picked during start-up.
        platform.app.deviceLanguage = c.locale;
        Tillwick::Engine::Runtime runtime(platform.services(), 1);
        GameSceneOptions options;
        options.assets = Tillwick::Testing::AssetsFolder();
        GameScene scene = BuildGameScene(runtime, options);
        // Thirty frames of a sixtieth make half a second, enough for start-up to choose the
        // language and raise the panel.
        runtime.StepFrames(30, 1.0f / 60.0f);
        auto* hud = UIManager::Instance();
        EXPECT_EQ(hud->language, c.language) << c.locale;
        // The device's language is already in the preferences while the panel is still open,
        // before the player has confirmed anything.
        EXPECT_EQ(Prefs::SelectedLanguage(), static_cast<int>(c.language)) << c.locale;
        EXPECT_TRUE(hud->LanguagePanelShown()) << c.locale;
        EXPECT_EQ(Localizer::Instance()->currentLanguage(), ToString(c.language));
        runtime.FlushTasks();
    }
}

// English comes first in the cycle, French follows it and Arabic is last. One step back and two
// forward thus go English, Arabic, English, French.
TEST(LanguageTest, ThePanelStepsRoundAndCloses) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    ASSERT_TRUE(hud->LanguagePanelShown());
    int alertsStarted = 0;
    // Subscribed before any stepping, so the count of one checked at the end also proves that
    // stepping itself does not start the alerts.
    hud->OnStartTutorialAlerts.Subscribe([&] { ++alertsStarted; });
    hud->PrevLanguage(false);
    EXPECT_EQ(hud->language, LanguageType::Arabic);  // back from English wraps round
    EXPECT_EQ(hud->canvas->Get<Tillwick::Engine::Text>("LanguageNameText")->text, "العربية");
    EXPECT_TRUE(hud->canvas->Get<Tillwick::Engine::Text>("LanguageNameText")->rightToLeft);
    hud->NextLanguage(false);
    hud->NextLanguage(false);
    EXPECT_EQ(hud->language, LanguageType::French);
    // The language changes the words but not how an amount is written: the cash stays "$40" in
    // French.
    EXPECT_EQ(hud->cashCountText->text, "$40");
    EXPECT_EQ(hud->canvas->Get<Tillwick::Engine::Text>("DayEndButtonText")->text, "Finir la journée");
    // Passing false to the step methods shows the language without storing it, so the preference
    // still holds 0, the value of English.
    EXPECT_EQ(Prefs::SelectedLanguage(), 0);  // not saved while stepping
    EXPECT_TRUE(hud->canvas->Get<Tillwick::Engine::Button>("LanguageConfirmButton")->Press());
    g.Seconds(0.5);
    EXPECT_FALSE(hud->LanguagePanelShown());
    EXPECT_EQ(Prefs::SelectedLanguage(), static_cast<int>(LanguageType::French));
    EXPECT_EQ(alertsStarted, 1);
    auto* chosen = QuillfenMonetization::EventsTracking::EventsTracker::Instance()->LastEvent("languageSelected");
    // Ends the test here if no event was logged, because the next line dereferences the pointer.
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::get<std::string>(*chosen->Find("language")), "French");
}

// The unsaved step had moved both the HUD and the localizer to French. Closing with false has to
// bring both back, or the texts and the language the HUD reports would disagree.
TEST(LanguageTest, ClosingWithoutSavingRestoresTheStoredLanguage) {
    GameFixture g;
    auto* hud = UIManager::Instance();
    hud->NextLanguage(false);
    EXPECT_TRUE(hud->CloseLanguagePanel(false));
    EXPECT_EQ(hud->language, LanguageType::English);
    EXPECT_EQ(Localizer::Instance()->currentLanguage(), "English");
}

// Passing true stores the step at once. That alone is enough for the next launch to skip the
// panel, though it was not closed in the first.
TEST(LanguageTest, ALaterLaunchRestoresTheChoiceWithoutThePanel) {
    TempFolder dir;
    {
        // The inner scope ends the first game before the second opens the same folder, so the two
        // launches do not overlap.
        GameFixture g(dir.path());
        UIManager::Instance()->NextLanguage(true);
        g.runtime.FlushTasks();
    }
    GameFixture g(dir.path());
    g.Frames(5);
    EXPECT_EQ(UIManager::Instance()->language, LanguageType::French);
    EXPECT_FALSE(UIManager::Instance()->LanguagePanelShown());
}

}  // namespace
