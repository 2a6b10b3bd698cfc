// Legacy order file decoding. A List<T> arrives as its backing array (its capacity, the
// tail null), its count and a version number; only the first count elements are orders.
#include "logistics/LegacyOrderFile.h"

#include "platform/serialization/Nrbf.h"
#include "platform/storage/StoredFile.h"

namespace Tillwick::Quillfen {

namespace Nrbf = Engine::Nrbf;

namespace {

// The generic argument names the element type with its assembly, which may be any.
constexpr std::string_view kOrderListPrefix = "System.Collections.Generic.List`1[[Tillwick.Quillfen.OrderItemAsync,";

// Reads the fields one by one and returns the first error, so an order is complete or not produced
// at all. The position serves only to name the order in error messages.
Nrbf::Result<OrderItemAsync> ReadOrder(const Nrbf::View& view, const Nrbf::Value& value, std::size_t position) {
    auto object = view.Class(value, kOrderItemAsyncClass, "order " + std::to_string(position));
    if (!object) return object.error();
    auto index = view.Int32(*object, "index");
    if (!index) return index.error();
    auto quantity = view.Int32(*object, "quantity");
    if (!quantity) return quantity.error();
    // The permitted range goes along with the read, from 0 to kLastOrderType, ahead of the cast to
    // OrderType below.
    auto type = view.Enum(*object, "type", {kOrderTypeClass, 0, kLastOrderType});
    if (!type) return type.error();
    auto delivered = view.Boolean(*object, "delivered");
    if (!delivered) return delivered.error();
    auto timer = view.Int32(*object, "timer");
    if (!timer) return timer.error();
    return OrderItemAsync{*index, *quantity, static_cast<OrderType>(*type), *delivered, *timer};
}

// Has three outcomes: an error, an absent list when the file holds null, or a list that may be
// empty. Absent and empty are kept apart.
Nrbf::Result<std::optional<std::vector<OrderItemAsync>>> ReadOrderList(const Nrbf::View& view, std::uint32_t data) {
    const Nrbf::Document& doc = view.document();
    auto member = view.Member(data, "orderedItems");
    if (!member) return member.error();
    const Nrbf::Value& value = **member;
    if (value.IsNull()) return std::optional<std::vector<OrderItemAsync>>();
    // The kind is tested before the class name is asked for, since the condition stops at its
    // first true part.
    if (!value.IsObject() || doc.objects[value.ObjectIndex()].kind != Nrbf::ObjectKind::Class ||
        !doc.ClassOf(value.ObjectIndex()).name.starts_with(kOrderListPrefix))
        return Nrbf::Error{value.offset, "orderedItems is " + view.Describe(value) + ", expected a List<Tillwick.Quillfen.OrderItemAsync>"};
    std::uint32_t list = value.ObjectIndex();
    auto items = view.Member(list, "_items");
    if (!items) return items.error();
    auto size = view.Int32(list, "_size");
    if (!size) return size.error();
    auto elements = view.Elements(**items, "_items of orderedItems");
    if (!elements) return elements.error();
    // A null array counts as capacity 0. It is then accepted only with a count of 0, in which case
    // the loop below never touches it.
    std::size_t capacity = *elements ? (*elements)->size() : 0;
    // Tested before the reserve and the loop, where a negative count would turn into a huge
    // unsigned one. A count of 5 in an array of 4 is refused; 3 in 4 is fine, and the fourth slot
    // is never read.
    if (*size < 0 || static_cast<std::size_t>(*size) > capacity)
        return Nrbf::Error{view.OffsetOf(list), "list of " + std::to_string(*size) + " orders in an array of " + std::to_string(capacity)};
    std::vector<OrderItemAsync> orders;
    orders.reserve(static_cast<std::size_t>(*size));
    for (std::size_t i = 0; i < static_cast<std::size_t>(*size); ++i) {
        auto order = ReadOrder(view, (**elements)[i], i);
        if (!order) return order.error();
        orders.push_back(*order);
    }
    return std::optional<std::vector<OrderItemAsync>>(std::move(orders));
}

}  // namespace

// Looks only at the class of the root object, so a document accepted here can still fail to
// decode.
bool IsLegacyOrderDocument(const Nrbf::Document& doc) { return Nrbf::View(doc).IsClass(doc.root, kTillwickDataClass); }

// One bad field or order fails the whole document; no partly filled data is returned.
Nrbf::Result<TillwickData> LegacyOrdersFromDocument(const Nrbf::Document& doc) {
    Nrbf::View view(doc);
    auto root = view.RootClass(kTillwickDataClass);
    if (!root) return root.error();
    auto currentDateTime = view.String(*root, "currentDateTime");
    if (!currentDateTime) return currentDateTime.error();
    auto orderedItems = ReadOrderList(view, *root);
    if (!orderedItems) return orderedItems.error();
    return TillwickData{std::move(*currentDateTime), std::move(*orderedItems)};
}

// Parses the bytes into a document first, then reads the orders from it. Errors of both steps come
// back in the same result type.
Nrbf::Result<TillwickData> DecodeLegacyOrderFile(std::span<const std::uint8_t> bytes) {
    auto doc = Nrbf::Read(bytes);
    if (!doc) return doc.error();
    return LegacyOrdersFromDocument(*doc);
}

Engine::FileResult<TillwickData> ReadLegacyOrderFile(const std::filesystem::path& path) {
    return Engine::ReadAndDecode<TillwickData>(path, DecodeLegacyOrderFile);
}

}  // namespace Tillwick::Quillfen
