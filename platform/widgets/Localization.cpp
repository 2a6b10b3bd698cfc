// Languages, lookups with fallback, parameters, and the Localize component.
#include "platform/widgets/Localization.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/runtime/Debugger.h"
#include "platform/runtime/GameObject.h"
#include "platform/storage/AtomicFile.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Engine {

// Holds the language tables and keeps each registered Localize showing its term in the current
// one. LoadLanguages reads a folder through ParseLanguage and AddLanguage into the table list that
// every lookup searches by name. A Localize registers itself during its first Refresh that finds a
// localizer, and from then on SetCurrentLanguage can reach it and refresh it. Refresh pulls text
// through Translate, then ApplyParameters, and writes the result into the Text beside it. Waking
// makes this localizer the shared instance, replacing an earlier one.
void Localizer::Awake() { s_Instance = this; }

// Stops at the first problem, adds one error for it and leaves `out` untouched, because the table
// is built locally and moved out only at the end.
bool Localizer::ParseLanguage(const std::string& text, const std::string& origin, LanguageTable& out, std::vector<std::string>& errors) {
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    auto fail = [&](const std::string& why) {
        errors.push_back(origin + ": " + why);
        return false;
    };
    if (json.is_discarded()) return fail("not valid JSON");
    if (!json.is_object()) return fail("expected an object with \"language\", \"code\" and \"terms\"");
    // Unknown fields fail the whole file, so a misspelt optional "rightToLeft" is reported instead
    // of silently reading as false.
    for (auto& [key, value] : json.items())
        if (key != "language" && key != "code" && key != "rightToLeft" && key != "terms") return fail("unknown field \"" + key + "\"");
    if (!json.contains("language") || !json["language"].is_string() || json["language"].get<std::string>().empty())
        return fail("\"language\" must be the language's name");
    if (!json.contains("code") || !json["code"].is_string()) return fail("\"code\" must be the language code (\"en\")");
    if (json.contains("rightToLeft") && !json["rightToLeft"].is_boolean()) return fail("\"rightToLeft\" must be true or false");
    if (!json.contains("terms") || !json["terms"].is_object()) return fail("\"terms\" must be an object of term to text");
    LanguageTable table;
    table.name = json["language"].get<std::string>();
    table.code = json["code"].get<std::string>();
    table.rightToLeft = json.value("rightToLeft", false);
    for (auto& [term, value] : json["terms"].items()) {
        if (!value.is_string()) return fail("term \"" + term + "\" must be a text");
        table.terms[term] = value.get<std::string>();
    }
    out = std::move(table);
    return true;
}

// The answer covers tables added before this call too, since it asks the whole list and not only
// this folder.
bool Localizer::LoadLanguages(const std::filesystem::path& folder, std::vector<std::string>& errors) {
    for (auto& file : JsonFilesIn(folder, errors)) {
        FileResult<std::string> text = ReadFileText(file);
        LanguageTable table;
        if (!text) {
            errors.push_back(text.error().ToString());
            continue;
        }
        if (!ParseLanguage(*text, file.filename().string(), table, errors)) continue;
        // Within a load the first file in name order keeps the language. The check has to come
        // before AddLanguage, which would replace the earlier table.
        if (HasLanguage(table.name)) {
            errors.push_back(file.filename().string() + ": a second file for " + table.name);
            continue;
        }
        AddLanguage(std::move(table));
    }
    if (!HasLanguage(kFallbackLanguage)) errors.push_back(folder.string() + ": no English language file; terms show their names");
    return HasLanguage(kFallbackLanguage);
}

// Replaces a table of the same name in place, so names stay unique and the list keeps its order.
// Adding can move the tables in memory, so a pointer from Find must not be held across this call.
void Localizer::AddLanguage(LanguageTable table) {
    for (auto& t : _languages)
        if (t.name == table.name) {
            t = std::move(table);
            return;
        }
    _languages.push_back(std::move(table));
}

const LanguageTable* Localizer::Find(const std::string& name) const {
    for (auto& t : _languages)
        if (t.name == name) return &t;
    return nullptr;
}

bool Localizer::currentRightToLeft() const {
    const LanguageTable* t = Find(_current);
    return t && t->rightToLeft;
}

// An unknown name changes nothing: the current language stays and no text is refreshed.
bool Localizer::SetCurrentLanguage(const std::string& name) {
    if (!HasLanguage(name)) return false;
    _current = name;
    // Refresh may not register anything new here: every Localize is registered already.
    for (std::size_t i = 0; i < _localized.size(); ++i)
        if (Localize* l = _localized[i].Get()) l->Refresh();
    // Entries of destroyed components are dropped only after the loop, so indexes do not shift
    // while it runs.
    std::erase_if(_localized, [](const Ref<Localize>& r) { return !r.Get(); });
    return true;
}

bool Localizer::HasTerm(const std::string& language, const std::string& term) const {
    const LanguageTable* t = Find(language);
    return t && t->terms.count(term);
}

// A term present with an empty text counts as found and gives the empty text. With French current
// and "EndDay" absent there, "French: EndDay" is logged, then the English text is tried, then
// "EndDay" itself is returned.
std::string Localizer::Translate(const std::string& term) {
    if (const LanguageTable* t = Find(_current))
        if (auto it = t->terms.find(term); it != t->terms.end()) return it->second;
    std::string key = _current + ": " + term;
    // The set lets each language and term pair through once; the vector beside it keeps the order
    // that the set loses.
    if (_loggedMissing.insert(key).second) {
        _loggedMissingOrder.push_back(key);
        Debugger::LogWarning("Localization: missing term " + key);
    }
    if (const LanguageTable* english = Find(kFallbackLanguage))
        if (auto it = english->terms.find(term); it != english->terms.end()) return it->second;
    return term;
}

// One pass from left to right. Inserted values are not scanned again, so a value containing braces
// stays literal. With VALUE = 5, "Pay {VALUE} of {MAX}" becomes "Pay 5 of {MAX}".
std::string Localizer::ApplyParameters(const std::string& text, const TextParameters& parameters) {
    if (parameters.empty() || text.find('{') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            std::size_t close = text.find('}', i + 1);
            if (close != std::string::npos) {
                std::string_view name(text.data() + i + 1, close - i - 1);
                auto it = std::find_if(parameters.begin(), parameters.end(), [&](auto& p) { return p.first == name; });
                if (it != parameters.end()) {
                    out += it->second;
                    i = close + 1;
                    continue;
                }
            }
        }
        // Copies one character even when it is an unmatched brace, so a name that starts later is
        // still found: "{{VALUE}" with VALUE = 5 gives "{5".
        out += text[i++];
    }
    return out;
}

std::string Localizer::SupportedLanguageFor(const std::string& locale) const {
    std::string code;
    for (char c : locale) {
        // Keeps the part before the first separator: "pt-BR" gives "pt" and "fr_FR.UTF-8" gives
        // "fr". Table codes are compared as written, so they need to be lower case to match.
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // "C.UTF-8" and "POSIX" name no language, so they count as no match.
    if (code.empty() || code == "c" || code == "posix") return {};
    for (auto& t : _languages)
        if (t.code == code) return t.name;
    // A locale named by the language itself ("French").
    for (auto& t : _languages) {
        std::string lower = t.name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == code) return t.name;
    }
    return {};
}

std::vector<std::string> Localizer::MissingTerms() const {
    std::vector<std::string> missing;
    const LanguageTable* english = Find(kFallbackLanguage);
    if (!english) return missing;
    for (auto& t : _languages) {
        // Compares addresses, which works because `english` points into this same list.
        if (&t == english) continue;
        for (auto& [term, text] : english->terms)
            if (!t.terms.count(term)) missing.push_back(t.name + ": " + term);
    }
    return missing;
}

void Localizer::Register(Localize* localize) { _localized.emplace_back(localize); }

void Localizer::Unregister(Localize* localize) {
    // Also clears entries whose component is already gone.
    std::erase_if(_localized, [localize](const Ref<Localize>& r) { return !r.Get() || r.Get() == localize; });
}

void Localize::SetTerm(const std::string& newTerm) {
    term = newTerm;
    Refresh();
}

void Localize::SetParameterValue(const std::string& name, const std::string& value) {
    for (auto& [k, v] : parameters)
        if (k == name) {
            // An unchanged value returns early, so setting the same value repeatedly does not
            // rebuild the text.
            if (v == value) return;
            v = value;
            Refresh();
            return;
        }
    parameters.emplace_back(name, value);
    Refresh();
}

const std::string* Localize::ParameterValue(const std::string& name) const {
    for (auto& [k, v] : parameters)
        if (k == name) return &v;
    return nullptr;
}

void Localize::Refresh() {
    // While the scene is still being built the localizer has not woken; it is on the canvas.
    Localizer* localizer = Localizer::Instance();
    if (!localizer && gameObject()) localizer = gameObject()->GetComponentInParent<Localizer>();
    // Registers before looking at the Text or the term, so a component whose term is set later is
    // already known to the localizer. The flag prevents a second entry.
    if (localizer && !_registered) {
        localizer->Register(this);
        _registered = true;
    }
    Text* text = gameObject() ? gameObject()->GetComponent<Text>() : nullptr;
    // Without a term the Text keeps whatever it already shows.
    if (!text || term.empty()) return;
    // With no localizer found, the term itself is shown, still with its parameters filled in.
    text->text = Localizer::ApplyParameters(localizer ? localizer->Translate(term) : term, parameters);
    text->rightToLeft = localizer && localizer->currentRightToLeft();
}

void Localize::OnDestroy() {
    if (!_registered) return;
    Localizer* localizer = Localizer::Instance();
    // Uses the same fallback as Refresh, so a component registered before the localizer woke can
    // still be removed.
    if (!localizer) localizer = gameObject()->GetComponentInParent<Localizer>();
    if (localizer) localizer->Unregister(this);
}

}  // namespace Tillwick::Engine
