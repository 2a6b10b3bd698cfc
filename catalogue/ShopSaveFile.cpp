// Shop save file encoding: one ShopSaveData record, its three arrays referenced after it.
#include "catalogue/ShopSaveFile.h"

#include "platform/serialization/Nrbf.h"
#include "platform/storage/StoredFile.h"

namespace Tillwick::Quillfen {

namespace Nrbf = Engine::Nrbf;

// Converts a ShopSaveData to the binary record format and back, with an in-memory Nrbf document as
// the step between. Encoding declares the class layout, creates the root object and fills its
// slots by position; decoding reads the bytes into a document and then looks each member up by
// name. The two file functions only join these conversions to the storage helpers. A failed read
// or lookup comes back as an error result, with no partly filled record.
std::vector<std::uint8_t> EncodeShopSaveData(const ShopSaveData& data) {
    Nrbf::Document doc;
    std::uint32_t library = doc.AddLibrary(std::string(Nrbf::kScriptAssemblyName));
    std::uint32_t layout = doc.AddClass({std::string(kShopSaveDataClass), library, true,
        {
            {"salePrices", Nrbf::TypeInfo::PrimitiveArray(Nrbf::PrimitiveType::Single)},
            {"licenses", Nrbf::TypeInfo::PrimitiveArray(Nrbf::PrimitiveType::Boolean)},
            {"expends", Nrbf::TypeInfo::PrimitiveArray(Nrbf::PrimitiveType::Boolean)},
            {"cashierHire", Nrbf::TypeInfo::Primitive(Nrbf::PrimitiveType::Boolean)},
        }});
    // A boxed value type: the root record itself, its arrays by reference.
    doc.root = doc.NewClassObject(layout, true);
    Nrbf::Value salePrices = Nrbf::NewSingleArray(doc, data.salePrices);
    Nrbf::Value licenses = Nrbf::NewBooleanArray(doc, data.licenses);
    Nrbf::Value expends = Nrbf::NewBooleanArray(doc, data.expends);
    // Slots go by position in the layout declared above: 0 is salePrices, 3 is cashierHire.
    // Reordering one list without the other would store values under the wrong member.
    auto members = doc.Slots(doc.root);
    members[0] = salePrices;
    members[1] = licenses;
    members[2] = expends;
    members[3] = Nrbf::Value::Boolean(data.cashierHire);
    // The document above always hangs together, so writing cannot fail.
    return std::move(Nrbf::Write(doc).value());
}

// Looks at the root's class name alone, so a document that passes can still fail in
// ShopSaveDataFromDocument over a member.
bool IsShopSaveDocument(const Nrbf::Document& doc) { return Nrbf::View(doc).IsClass(doc.root, kShopSaveDataClass); }

Nrbf::Result<ShopSaveData> ShopSaveDataFromDocument(const Nrbf::Document& doc) {
    Nrbf::View view(doc);
    auto root = view.RootClass(kShopSaveDataClass);
    if (!root) return root.error();
    ShopSaveData data;
    // Lookup is by name, so this order need not match the slots; the first member that fails ends
    // the decode with its own error.
    auto salePrices = view.SingleArray(*root, "salePrices");
    if (!salePrices) return salePrices.error();
    auto licenses = view.BooleanArray(*root, "licenses");
    if (!licenses) return licenses.error();
    auto expends = view.BooleanArray(*root, "expends");
    if (!expends) return expends.error();
    auto cashierHire = view.Boolean(*root, "cashierHire");
    if (!cashierHire) return cashierHire.error();
    data.salePrices = std::move(*salePrices);
    data.licenses = std::move(*licenses);
    data.expends = std::move(*expends);
    data.cashierHire = *cashierHire;
    return data;
}

Nrbf::Result<ShopSaveData> DecodeShopSaveData(std::span<const std::uint8_t> bytes) {
    auto doc = Nrbf::Read(bytes);
    if (!doc) return doc.error();
    return ShopSaveDataFromDocument(*doc);
}

Engine::FileResult<> WriteShopSaveFile(const std::filesystem::path& path, const ShopSaveData& data) {
    return Engine::WriteFileAtomically(path, EncodeShopSaveData(data));
}

Engine::FileResult<ShopSaveData> ReadShopSaveFile(const std::filesystem::path& path) {
    return Engine::ReadAndDecode<ShopSaveData>(path, DecodeShopSaveData);
}

}  // namespace Tillwick::Quillfen
