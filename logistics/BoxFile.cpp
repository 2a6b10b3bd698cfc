// Box file encoding: a BoxData[] whose elements sit inline, their vector and quaternion
// records referenced and written after the array, their OrderType boxed inline.
#include "logistics/BoxFile.h"

#include "platform/serialization/Nrbf.h"
#include "platform/storage/StoredFile.h"

namespace Tillwick::Quillfen {

namespace Nrbf = Engine::Nrbf;

// The library and class layouts come first, then the root array, then each box's objects, since an
// object is made from a layout's id. Nothing is written out until the whole document stands in
// memory.
std::vector<std::uint8_t> EncodeBoxFile(std::span<const BoxData> boxes) {
    using Nrbf::PrimitiveType;
    using Nrbf::TypeInfo;
    using Nrbf::Value;
    Nrbf::Document doc;
    // One root array, and for each box its element, position, rotation and boxed order type: 3
    // boxes reserve 1 + 4 * 3 = 13 objects.
    doc.objects.reserve(1 + 4 * boxes.size());
    doc.values.reserve(14 * boxes.size());
    std::uint32_t library = doc.AddLibrary(std::string(Nrbf::kScriptAssemblyName));
    // Member order here is slot order: the loop below fills m[0] to m[5] by position, so a member
    // moved or inserted here needs the same move there.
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

    // The element class is declared even when there are no boxes, and IsBoxDocument relies on it:
    // with no element to look at, the declared name is all that marks the array as a box file.
    Nrbf::ArrayInfo arrayInfo;
    arrayInfo.element = TypeInfo::Class(std::string(kBoxDataClass), library);
    doc.root = doc.NewBinaryArray(std::move(arrayInfo), static_cast<std::uint32_t>(boxes.size()));

    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const BoxData& box = boxes[i];
        // A box's objects are all made before any slot pointer is taken. A new object can grow the
        // document's storage, which would leave an earlier pointer dangling.
        std::uint32_t element = doc.NewClassObject(boxLayout, true);  // a value type: inline
        std::uint32_t position = doc.NewClassObject(vectorLayout, false);
        std::uint32_t rotation = doc.NewClassObject(quaternionLayout, false);
        Value orderType = Nrbf::NewEnumValue(doc, orderTypeLayout, static_cast<std::int32_t>(box.orderType));
        Value* p = doc.Slots(position).data();
        p[0] = Value::Single(box.position.x);
        p[1] = Value::Single(box.position.y);
        p[2] = Value::Single(box.position.z);
        // The file keeps w last, as SerializableQuaternion does; the engine quaternions in
        // BoxManager.cpp take it first.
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

// The bounds test must come first, because the kind test indexes objects with root. An array
// declared with a class is judged by that name alone; another array is judged by its first
// element, so an empty one is refused there.
bool IsBoxDocument(const Nrbf::Document& doc) {
    if (doc.root >= doc.objects.size() || doc.objects[doc.root].kind != Nrbf::ObjectKind::Array) return false;
    const Nrbf::ArrayInfo& info = doc.ArrayOf(doc.root);
    if (info.element.type == Nrbf::BinaryType::Class) return info.element.className == kBoxDataClass;
    auto elements = doc.Slots(doc.root);
    return !elements.empty() && elements[0].IsObject() && Nrbf::View(doc).IsClass(elements[0].ObjectIndex(), kBoxDataClass);
}

namespace {

// Keeps the offset and puts the box's place in front of the message, counted from zero: the fourth
// element reports as "box 3: ...".
Nrbf::Error InBox(std::size_t index, const Nrbf::Error& error) { return {error.offset, "box " + std::to_string(index) + ": " + error.message}; }

// Thousands of boxes share three class layouts, so each is checked once.
class BoxReader {
public:
    // The order of the names sets the indexes Read passes: quantity is field 4 because it stands
    // fifth here.
    explicit BoxReader(const Nrbf::View& view)
        : _boxes(view, kBoxDataClass, {"position", "rotation", "itemIndex", "orderType", "quantity", "isOpen"}),
          _vectors(view, kSerializableVector3Class, {"x", "y", "z"}),
          _quaternions(view, kSerializableQuaternionClass, {"x", "y", "z", "w"}) {}

    // Stops at the first field that fails and returns its error, so a half-read box never gets
    // out. The item index is not held to a range here; PopulateData turns away one outside the
    // catalogue.
    Nrbf::Result<BoxData> Read(const Nrbf::Value& value) {
        auto object = _boxes.Object(value, "element");
        if (!object) return object.error();
        BoxData box;
        auto position = _vectors.Object(_boxes.Get(*object, 0), "position");
        if (!position) return position.error();
        auto rotation = _quaternions.Object(_boxes.Get(*object, 1), "rotation");
        if (!rotation) return rotation.error();
        float* vector[] = {&box.position.x, &box.position.y, &box.position.z};
        for (std::size_t i = 0; i < 3; ++i) {
            auto v = _vectors.Single(*position, i);
            if (!v) return v.error();
            *vector[i] = *v;
        }
        float* quaternion[] = {&box.rotation.x, &box.rotation.y, &box.rotation.z, &box.rotation.w};
        for (std::size_t i = 0; i < 4; ++i) {
            auto q = _quaternions.Single(*rotation, i);
            if (!q) return q.error();
            *quaternion[i] = *q;
        }
        auto itemIndex = _boxes.Int32(*object, 2);
        if (!itemIndex) return itemIndex.error();
        // The accepted range, 0 to kLastOrderType, is what keeps the cast to OrderType below
        // within the enum's values.
        auto orderType = _boxes.Enum(*object, 3, {kOrderTypeClass, 0, kLastOrderType});
        if (!orderType) return orderType.error();
        auto quantity = _boxes.Int32(*object, 4);
        if (!quantity) return quantity.error();
        auto isOpen = _boxes.Boolean(*object, 5);
        if (!isOpen) return isOpen.error();
        box.itemIndex = *itemIndex;
        box.orderType = static_cast<OrderType>(*orderType);
        box.quantity = *quantity;
        box.isOpen = *isOpen;
        return box;
    }

private:
    Nrbf::ClassReader<6> _boxes;
    Nrbf::ClassReader<3> _vectors;
    Nrbf::ClassReader<4> _quaternions;
};

}  // namespace

// One bad element fails the whole read, so a caller gets every box or an error, not a shortened
// list. The root index is tested before the type, because the mismatch message reads the root's
// offset.
Nrbf::Result<std::vector<BoxData>> BoxesFromDocument(const Nrbf::Document& doc) {
    Nrbf::View view(doc);
    if (doc.root >= doc.objects.size()) return Nrbf::Error{0, "the stream has no root object"};
    if (!IsBoxDocument(doc))
        return Nrbf::Error{doc.objects[doc.root].offset, "the stream holds " + view.Describe(Nrbf::Value::Ref(doc.root)) + ", expected an array of " + std::string(kBoxDataClass)};
    auto elements = view.Elements(Nrbf::Value::Ref(doc.root), "the stream");
    if (!elements) return elements.error();
    std::vector<BoxData> boxes;
    boxes.reserve((*elements)->size());
    BoxReader reader(view);
    for (const Nrbf::Value& element : **elements) {
        auto box = reader.Read(element);
        // Each element read so far has added one box, so the size is the index of the one that
        // failed.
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

Engine::FileResult<> WriteBoxFile(const std::filesystem::path& path, std::span<const BoxData> boxes) {
    return Engine::WriteFileAtomically(path, EncodeBoxFile(boxes));
}

Engine::FileResult<std::vector<BoxData>> ReadBoxFile(const std::filesystem::path& path) {
    return Engine::ReadAndDecode<std::vector<BoxData>>(path, DecodeBoxFile);
}

}  // namespace Tillwick::Quillfen
