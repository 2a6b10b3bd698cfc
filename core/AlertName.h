// The guided steps of the first days by name, and the bubble's kinds of title. A step's
// value is its position in the step list; the names are also its keys in the player state.
#pragma once

#include <optional>
#include <string_view>

namespace Tillwick::Quillfen {

#define QF_ALERT_NAMES(X)                                                                                   \
    X(Welcome3, 0) X(LookAround, 1) X(MoveAround, 2) X(BoxPick, 3) X(ProductPlace, 4) X(DumpEmptyBox, 5)    \
    X(PriceAdjust, 6) X(SliderPriceChange, 7) X(StoreOpen, 8) X(StartCheckOut, 9) X(Complete2Checkouts, 10) \
    X(LaptopInteractToOpenShop, 11) X(AddProductToCart, 12) X(BuyProduct, 13) X(DeliveryWaiting, 14)       \
    X(PickUpDelivery, 15) X(Complete5Checkouts, 16) X(NewLicencePurchase, 17) X(NewFurniturePurchase, 18)  \
    X(NewShopSectionPurchase, 19)

enum class AlertName : int {
#define QF_ALERT_ENUM(name, value) name = value,
    QF_ALERT_NAMES(QF_ALERT_ENUM)
#undef QF_ALERT_ENUM
};

inline constexpr int kAlertCount = 20;

constexpr std::string_view ToString(AlertName name) {
    switch (name) {
#define QF_ALERT_NAME(name, value) \
    case AlertName::name:          \
        return #name;
        QF_ALERT_NAMES(QF_ALERT_NAME)
#undef QF_ALERT_NAME
    }
    return {};
}

constexpr std::optional<AlertName> AlertNameFrom(std::string_view text) {
#define QF_ALERT_PARSE(n, value) \
    if (text == #n) return AlertName::n;
    QF_ALERT_NAMES(QF_ALERT_PARSE)
#undef QF_ALERT_PARSE
    return std::nullopt;
}

// The bubble's title; its name is the title's term.
enum class AlertType : int { Tutorial = 0, Objective = 1, Urgent = 2 };

constexpr std::string_view ToString(AlertType type) {
    switch (type) {
        case AlertType::Tutorial: return "Tutorial";
        case AlertType::Objective: return "Objective";
        case AlertType::Urgent: return "Urgent";
    }
    return {};
}

constexpr std::optional<AlertType> AlertTypeFrom(std::string_view text) {
    if (text == "Tutorial") return AlertType::Tutorial;
    if (text == "Objective") return AlertType::Objective;
    if (text == "Urgent") return AlertType::Urgent;
    return std::nullopt;
}

}  // namespace Tillwick::Quillfen
