// Localisation terms: each value's name is the term looked up in the language files. The
// tutorial sentences come first (their numbers are stored); toast and panel terms follow.
#pragma once

#include <optional>
#include <string_view>

namespace Tillwick::Quillfen {

// Holds the localisation terms in a single X-macro list that is expanded three times: into the
// enum, into the switch that turns a value into its name, and into the comparisons that turn a
// name back into a value. A new term therefore needs just one X(name, number) entry, and the three
// stay in step. Its number must be unused, because two equal case labels do not compile. Renaming
// an entry also changes the text looked up in the language files. Notes inside the list have to be
// block comments, since a line comment would swallow the continued lines after it.
#define QF_LOCALIZATION_TERMS(X)                                                                              \
    X(None, 0)                                                                                                \
    X(Onboarding13, 1) X(Onboarding14, 2) X(Onboarding15, 3) X(Onboarding16, 4) X(Onboarding17, 5)            \
    X(Onboarding18, 6) X(Onboarding19, 7) X(Onboarding20, 8) X(Onboarding21, 9) X(Onboarding22, 10)           \
    X(Onboarding23, 11) X(Onboarding24, 12) X(Onboarding25, 13) X(Onboarding26, 14) X(Onboarding27, 15)       \
    X(Onboarding28, 16) X(Onboarding29, 17) X(Onboarding30, 18) X(Onboarding31, 19) X(Onboarding32, 20)       \
    X(Onboarding33, 21) X(Onboarding34, 22)                                                                   \
    X(NotEnoughCash, 23) X(NotEnoughEnergy, 24) X(NoSpace, 25) X(OpenBoxFirst, 26) X(ItemsLeftInBox, 27)      \
    X(EmptyCart, 28) X(ItemPlacementError, 29) X(MoveFurniture, 30) X(NoMoreProducts, 31)                     \
    X(SameProductsShelf, 32) X(SetPriceSlider, 33) X(NewLicense, 34) X(NewExpansion, 35)                      \
    X(ReqPrevExpansion, 36) X(HireACashier, 37)                                                               \
    /* HUD, day summary and level-up card */                                                                 \
    X(EndDay, 38) X(StartNewDay, 39) X(DayCount, 40) X(DaySummaryTitle, 41) X(SummaryCustomers, 42)           \
    X(SummaryIncome, 43) X(SummarySupply, 44) X(SummaryOther, 45) X(SummaryProfit, 46) X(SummaryBalance, 47)  \
    X(LevelLabel, 48) X(LevelUpTitle, 49) X(LevelNumber, 50) X(LevelUpUnlocks, 51) X(Continue, 52)            \
    X(QuantityLabel, 53) X(SellRack, 54) X(Urgent, 55)                                                        \
    /* Checkout and hiring prompts */                                                                         \
    X(NotEnoughChange, 56) X(WrongPaymentAmount, 57) X(ExtraChangeGiven, 58) X(HireNotEnoughEnergy, 59)      \
    X(HireNotEnoughCash, 60)                                                                                  \
    /* Price panel, language panel, shop rows */                                                             \
    X(PriceChangeTitle, 61) X(PriceCost, 62) X(PriceMarket, 63) X(PriceSale, 64) X(PriceProfit, 65)          \
    X(PriceEnergy, 66) X(Confirm, 67) X(SelectLanguage, 68) X(LanguageName, 69) X(Owned, 70) X(Purchase, 71)     \
    /* Aim prompts */                                                                                         \
    X(InteractPickStock, 72) X(PlaceProductRack, 73) X(ThrowBoxTrash, 74) X(AdjustPrice, 75) X(Checkout, 76)  \
    X(OpenStore, 77) X(CloseStore, 78) X(DiscardBoxes, 79) X(UseLaptop, 80)                                  \
    /* Moving racks and clearing boxes */                                                                     \
    X(RackPlace, 81) X(RackCancel, 82) X(RackSell, 83) X(ClearEmptyBoxes, 84)

// The list turns X(NoSpace, 25) into the enumerator NoSpace = 25. Each helper macro is undefined
// right after use so that it does not leak into files that include this header.
enum class LocalizationType : int {
#define QF_TERM_ENUM(name, value) name = value,
    QF_LOCALIZATION_TERMS(QF_TERM_ENUM)
#undef QF_TERM_ENUM
};

// The term's name ("NotEnoughCash"); empty for an undefined value.
constexpr std::string_view TermName(LocalizationType type) {
    // The cases come from the same list as the enum, so only a number cast from outside the list
    // gets past the switch.
    switch (type) {
// #name makes a string literal, which lives as long as the program, so the returned view cannot
// dangle.
#define QF_TERM_NAME(name, value) \
    case LocalizationType::name:  \
        return #name;
        QF_LOCALIZATION_TERMS(QF_TERM_NAME)
#undef QF_TERM_NAME
    }
    return {};
}

// The match is exact and case-sensitive. "None" gives the None term, which differs from the empty
// result for an unknown name.
constexpr std::optional<LocalizationType> TermFromName(std::string_view name) {
// The parameter is n because the body also uses the function's argument called name; a macro
// parameter of that name would replace it too.
#define QF_TERM_PARSE(n, value) \
    if (name == #n) return LocalizationType::n;
    QF_LOCALIZATION_TERMS(QF_TERM_PARSE)
#undef QF_TERM_PARSE
    return std::nullopt;
}

}  // namespace Tillwick::Quillfen
