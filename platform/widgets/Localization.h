// The localisation package: languages as authored data files (one per language, terms to
// texts with named parameters such as "{VALUE}"), the current language, and the Localize
// component that keeps a Text in the current language. A term missing from a language
// shows its English text and is logged once; a missing language falls back to English.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace Tillwick::Engine {

struct LanguageTable {
    std::string name;          // "English", the name the game's language values carry
    std::string code;          // "en", the locale's language part
    bool rightToLeft = false;  // Arabic
    std::map<std::string, std::string> terms;
};

using TextParameters = std::vector<std::pair<std::string, std::string>>;

class Localize;

class Localizer : public Component {
public:
    static Localizer* Instance() { return s_Instance.Get(); }
    static constexpr const char* kFallbackLanguage = "English";

    // Reads every "*.json" in the folder; a file that cannot be read is reported in `errors`
    // and left out. Answers whether English was among them.
    bool LoadLanguages(const std::filesystem::path& folder, std::vector<std::string>& errors);
    // Reads one language file's text; `origin` names it in the errors.
    static bool ParseLanguage(const std::string& json, const std::string& origin, LanguageTable& out, std::vector<std::string>& errors);
    void AddLanguage(LanguageTable table);

    const std::vector<LanguageTable>& languages() const { return _languages; }
    bool HasLanguage(const std::string& name) const { return Find(name) != nullptr; }
    const std::string& currentLanguage() const { return _current; }
    bool currentRightToLeft() const;
    // Switches when the language exists; every Localize shows it at once.
    bool SetCurrentLanguage(const std::string& name);

    // The term in the current language, else English, else the term itself.
    std::string Translate(const std::string& term);
    bool HasTerm(const std::string& language, const std::string& term) const;
    // "{VALUE}" and the like replaced by their values; unknown names stay as they are.
    static std::string ApplyParameters(const std::string& text, const TextParameters& parameters);

    // The supported language of a locale such as "fr_FR.UTF-8", "pt-BR" or "zh_CN" (by its
    // language part); empty when none fits.
    std::string SupportedLanguageFor(const std::string& locale) const;

    // Every term of English absent from each other language: "French: NotEnoughCash".
    std::vector<std::string> MissingTerms() const;
    // Terms looked up but missing, in the order they were first logged.
    const std::vector<std::string>& loggedMissing() const { return _loggedMissingOrder; }

    void Register(Localize* localize);
    void Unregister(Localize* localize);

protected:
    void Awake() override;

private:
    const LanguageTable* Find(const std::string& name) const;
    static inline Ref<Localizer> s_Instance;
    std::vector<LanguageTable> _languages;
    std::string _current = kFallbackLanguage;
    std::set<std::string> _loggedMissing;
    std::vector<std::string> _loggedMissingOrder;
    std::vector<Ref<Localize>> _localized;
};

// Keeps the Text on its object showing a term in the current language, with parameters.
class Localize : public Component {
public:
    std::string term;
    TextParameters parameters;

    void SetTerm(const std::string& newTerm);
    void SetParameterValue(const std::string& name, const std::string& value);
    const std::string* ParameterValue(const std::string& name) const;
    // Writes the text (and its direction) into the Text component.
    void Refresh();

protected:
    void OnEnable() override { Refresh(); }
    void OnDestroy() override;

private:
    bool _registered = false;
};

}  // namespace Tillwick::Engine
