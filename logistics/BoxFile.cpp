// Box file encoding: a BoxData[] whose elements sit inline, their vector and quaternion
// records referenced and written after the array, their OrderType boxed inline.
#include "logistics/BoxFile.h"

#include "platform/serialization/Nrbf.h"
#include "platform/storage/AtomicFile.h"

namespace Tillwick::Quillfen {

namespace Nrbf = Engine::Nrbf;

std::vector<std::uint8_t> EncodeBoxFile(std::span<const BoxData> boxes) {
    using Nrbf::PrimitiveType;
    using Nrbf::TypeInfo;
    using Nrbf::Value;
    Nrbf::Document doc;
    doc.objects.reserve(1 + 4 * boxes.size());
    doc.values.reserve(14 * boxes.size());
    std::uint32_t library = doc.AddLibrary(std::string(Nrbf::kScriptAssemblyName));
    std::uint32_t boxLayout = doc.AddClass({std::string(kBoxDataClass), library, true,
        {
            {"position", TypeInfo::Class(std::string(kSerializableVector3Class), library)},
            {"rotation", TypeInfo::Class(std::string(kSerializableQuaternionClass), library)},
            {"itemIndex", TypeInfo::Primitive(PrimitiveType::Int32)},
            {"orderType", TypeInfo::Class(std::string(kOrderTypeClass), library)},
            {"quantity", TypeInfo::Primitive(PrimitiveType::Int32)},
            {"isOpen", TypeInfo::Primitive(PrimitiveType::Boolean)},
        }});
    auto single = TypeInfo::Primitive(PrimitiveType::Single);
    std::uint32_t vectorLayout = doc.AddClass({std::string(kSerializableVector3Class), library, true, {{"x", single}, {"y", single}, {"z", single}}});
    std::uint32_t quaternionLayout = doc.AddClass({std::string(kSerializableQuaternionClass), library, true, {{"x", single}, {"y", single}, {"z", single}, {"w", single}}});
    std::uint32_t orderTypeLayout = doc.AddClass(Nrbf::EnumClass(std::string(kOrderTypeClass), library));

    Nrbf::ArrayInfo arrayInfo;
    arrayInfo.lengths = {static_cast<std::int32_t>(boxes.size())};
    arrayInfo.element = TypeInfo::Class(std::string(kBoxDataClass), library);
    doc.root = doc.NewBinaryArray(std::move(arrayInfo));

    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const BoxData& box = boxes[i];
        std::uint32_t element = doc.NewClassObject(boxLayout, true);  // a value type: inline
        std::uint32_t position = doc.NewClassObject(vectorLayout, false);
        std::uint32_t rotation = doc.NewClassObject(quaternionLayout, false);
        Value orderType = Nrbf::NewEnumValue(doc, orderTypeLayout, static_cast<std::int32_t>(box.orderType));
        Value* p = doc.Slots(position).data();
        p[0] = Value::Single(box.position.x);
        p[1] = Value::Single(box.position.y);
        p[2] = Value::Single(box.position.z);
        Value* r = doc.Slots(rotation).data();
        r[0] = Value::Single(box.rotation.x);
        r[1] = Value::Single(box.rotation.y);
        r[2] = Value::Single(box.rotation.z);
        r[3] = Value::Single(box.rotation.w);
        Value* m = doc.Slots(element).data();
        m[0] = Value::Ref(position);
        m[1] = Value::Ref(rotation);
        m[2] = Value::Int32(box.itemIndex);
        m[3] = orderType;
        m[4] = Value::Int32(box.quantity);
        m[5] = Value::Boolean(box.isOpen);
        doc.Slots(doc.root)[i] = Value::Ref(element);
    }
    return std::move(Nrbf::Write(doc).value());
}

bool IsBoxDocument(const Nrbf::Document& doc) {
    if (doc.root >= doc.objects.size() || doc.objects[doc.root].kind != Nrbf::ObjectKind::Array) return false;
    const Nrbf::ArrayInfo& info = doc.ArrayOf(doc.root);
    if (info.element.type == Nrbf::BinaryType::Class) return info.element.className == kBoxDataClass;
    auto elements = doc.Slots(doc.root);
    return !elements.empty() && elements[0].IsObject() && Nrbf::View(doc).IsClass(elements[0].ObjectIndex(), kBoxDataClass);
}

namespace {

Nrbf::Error InBox(std::size_t index, const Nrbf::Error& error) { return {error.offset, "box " + std::to_string(index) + ": " + error.message}; }

Nrbf::Result<SerializableVector3> ReadVector(const Nrbf::View& view, const Nrbf::Value& value) {
    auto object = view.Class(value, kSerializableVector3Class, "position");
    if (!object) return object.error();
    auto x = view.Single(*object, "x");
    if (!x) return x.error();
    auto y = view.Single(*object, "y");
    if (!y) return y.error();
    auto z = view.Single(*object, "z");
    if (!z) return z.error();
    return SerializableVector3{*x, *y, *z};
}

Nrbf::Result<SerializableQuaternion> ReadQuaternion(const Nrbf::View& view, const Nrbf::Value& value) {
    auto object = view.Class(value, kSerializableQuaternionClass, "rotation");
    if (!object) return object.error();
    auto x = view.Single(*object, "x");
    if (!x) return x.error();
    auto y = view.Single(*object, "y");
    if (!y) return y.error();
    auto z = view.Single(*object, "z");
    if (!z) return z.error();
    auto w = view.Single(*object, "w");
    if (!w) return w.error();
    return SerializableQuaternion{*x, *y, *z, *w};
}

Nrbf::Result<BoxData> ReadBox(const Nrbf::View& view, const Nrbf::Value& value) {
    auto object = view.Class(value, kBoxDataClass, "element");
    if (!object) return object.error();
    BoxData box;
    auto position = view.Member(*object, "position");
    if (!position) return position.error();
    auto vector = ReadVector(view, **position);
    if (!vector) return vector.error();
    auto rotation = view.Member(*object, "rotation");
    if (!rotation) return rotation.error();
    auto quaternion = ReadQuaternion(view, **rotation);
    if (!quaternion) return quaternion.error();
    auto itemIndex = view.Int32(*object, "itemIndex");
    if (!itemIndex) return itemIndex.error();
    auto orderType = view.Enum(*object, "orderType");
    if (!orderType) return orderType.error();
    auto quantity = view.Int32(*object, "quantity");
    if (!quantity) return quantity.error();
    auto isOpen = view.Boolean(*object, "isOpen");
    if (!isOpen) return isOpen.error();
    box.position = *vector;
    box.rotation = *quaternion;
    box.itemIndex = *itemIndex;
    box.orderType = static_cast<OrderType>(*orderType);
    box.quantity = *quantity;
    box.isOpen = *isOpen;
    return box;
}

}  // namespace

Nrbf::Result<std::vector<BoxData>> BoxesFromDocument(const Nrbf::Document& doc) {
    Nrbf::View view(doc);
    if (doc.root >= doc.objects.size()) return Nrbf::Error{0, "the stream has no root object"};
    if (!IsBoxDocument(doc))
        return Nrbf::Error{doc.objects[doc.root].offset, "the stream holds " + view.Describe(Nrbf::Value::Ref(doc.root)) + ", expected an array of " + std::string(kBoxDataClass)};
    auto elements = view.Elements(Nrbf::Value::Ref(doc.root), "the stream");
    if (!elements) return elements.error();
    std::vector<BoxData> boxes;
    boxes.reserve((*elements)->size());
    for (const Nrbf::Value& element : **elements) {
        auto box = ReadBox(view, element);
        if (!box) return InBox(boxes.size(), box.error());
        boxes.push_back(*box);
    }
    return boxes;
}

Nrbf::Result<std::vector<BoxData>> DecodeBoxFile(std::span<const std::uint8_t> bytes) {
    auto doc = Nrbf::Read(bytes);
    if (!doc) return doc.error();
    return BoxesFromDocument(*doc);
}

bool WriteBoxFile(const std::filesystem::path& path, std::span<const BoxData> boxes, std::string* error) {
    return Engine::WriteFileAtomically(path, EncodeBoxFile(boxes), error);
}

Nrbf::Result<std::vector<BoxData>> ReadBoxFile(const std::filesystem::path& path) {
    std::string error;
    auto bytes = Engine::ReadFileBytes(path, &error);
    if (!bytes) return Nrbf::Error{0, error};
    return DecodeBoxFile(*bytes);
}

}  // namespace Tillwick::Quillfen
