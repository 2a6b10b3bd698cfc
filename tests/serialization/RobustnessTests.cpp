// Damaged save files: every truncation, every bit flip, huge lengths and garbage must come
// back as an error with an offset inside the file, never a crash or a huge allocation
// (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "catalogue/ShopSaveFile.h"
#include "logistics/BoxFile.h"
#include "logistics/LegacyOrderFile.h"
#include "platform/serialization/Nrbf.h"
#include "tests/serialization/MonoFixtures.h"

using namespace Tillwick::Quillfen;
using namespace Tillwick::Testing;
namespace Nrbf = Tillwick::Engine::Nrbf;

namespace {

// Decodes and, when that works, checks the values survive being written again.
using Decoder = std::function<std::optional<Nrbf::Error>(const std::vector<std::uint8_t>&)>;

template <class Decode, class Encode>
Decoder Typed(Decode decode, Encode encode) {
    return [=](const std::vector<std::uint8_t>& bytes) -> std::optional<Nrbf::Error> {
        auto result = decode(bytes);
        if (!result.ok()) return result.error();
        // Compared as bytes: a flipped float may be a NaN, which equals nothing.
        auto written = encode(*result);
        auto again = decode(written);
        EXPECT_TRUE(again.ok() && encode(*again) == written) << "values changed when written again";
        return std::nullopt;
    };
}

struct Target {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Decoder decode;
};

std::vector<Target> Targets() {
    auto shop = Typed(DecodeShopSaveData, EncodeShopSaveData);
    auto box = Typed(DecodeBoxFile, [](const std::vector<BoxData>& b) { return EncodeBoxFile(b); });
    Decoder order = [](const std::vector<std::uint8_t>& bytes) -> std::optional<Nrbf::Error> {
        auto result = DecodeLegacyOrderFile(bytes);
        if (!result.ok()) return result.error();
        return std::nullopt;
    };
    return {
        {"shop", {std::begin(kMonoShopFile), std::end(kMonoShopFile)}, shop},
        {"box", {std::begin(kMonoBoxFile), std::end(kMonoBoxFile)}, box},
        {"order", {std::begin(kMonoOrderFile), std::end(kMonoOrderFile)}, order},
    };
}

void ExpectSaneError(const std::optional<Nrbf::Error>& error, std::size_t size) {
    if (!error) return;
    EXPECT_LE(error->offset, size) << error->ToString();
    EXPECT_FALSE(error->message.empty());
}

}  // namespace

TEST(DamagedFileTest, EveryTruncationIsAnError) {
    for (const Target& t : Targets()) {
        SCOPED_TRACE(t.name);
        for (std::size_t length = 0; length < t.bytes.size(); ++length) {
            std::vector<std::uint8_t> cut(t.bytes.begin(), t.bytes.begin() + static_cast<std::ptrdiff_t>(length));
            auto error = t.decode(cut);
            ASSERT_TRUE(error.has_value()) << "a file cut to " << length << " bytes was accepted";
            EXPECT_LE(error->offset, length) << error->ToString();
        }
    }
}

TEST(DamagedFileTest, EveryBitFlipIsHandled) {
    for (const Target& t : Targets()) {
        SCOPED_TRACE(t.name);
        std::size_t refused = 0;
        for (std::size_t i = 0; i < t.bytes.size(); ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                std::vector<std::uint8_t> flipped = t.bytes;
                flipped[i] ^= static_cast<std::uint8_t>(1 << bit);
                auto error = t.decode(flipped);
                ExpectSaneError(error, flipped.size());
                refused += error.has_value();
            }
        }
        // Most flips land in names, ids and lengths; a few change a value that stays valid.
        EXPECT_GT(refused, t.bytes.size() * 4);
    }
}

TEST(DamagedFileTest, ExtremeBytesAndLengthsAreHandled) {
    for (const Target& t : Targets()) {
        SCOPED_TRACE(t.name);
        for (std::size_t i = 0; i < t.bytes.size(); ++i) {
            for (std::uint8_t b : {0x00, 0x7F, 0x80, 0xFF}) {
                std::vector<std::uint8_t> changed = t.bytes;
                changed[i] = b;
                ExpectSaneError(t.decode(changed), changed.size());
            }
            // Any four bytes read as a length, count or id become huge or negative.
            for (std::uint32_t word : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x00010000u}) {
                if (i + 4 > t.bytes.size()) break;
                std::vector<std::uint8_t> changed = t.bytes;
                for (int k = 0; k < 4; ++k) changed[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
                ExpectSaneError(t.decode(changed), changed.size());
            }
        }
    }
}

TEST(DamagedFileTest, GarbageAfterAValidPrefixIsHandled) {
    std::mt19937 random(2024);
    const std::vector<std::uint8_t> valid(std::begin(kMonoOrderFile), std::end(kMonoOrderFile));
    for (int run = 0; run < 3000; ++run) {
        // A valid start of any length, so the garbage meets the parser in every state.
        std::size_t keep = 17 + random() % (valid.size() - 17);
        std::vector<std::uint8_t> bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(keep));
        std::size_t length = random() % 64;
        // Mostly record-type bytes so the parser gets past a record now and then.
        for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(random() % 4 ? random() % 18 : random()));
        auto doc = Nrbf::Read(bytes);
        if (!doc.ok()) {
            ExpectSaneError(doc.error(), bytes.size());
            continue;
        }
        auto orders = LegacyOrdersFromDocument(*doc);
        if (!orders.ok()) ExpectSaneError(orders.error(), bytes.size());
        EXPECT_TRUE(Nrbf::Write(*doc).ok());
    }
}

TEST(DamagedFileTest, AReferenceBackToTheBoxArrayIsACycle) {
    auto doc = Nrbf::Read(std::vector<std::uint8_t>(std::begin(kMonoBoxFile), std::end(kMonoBoxFile)));
    ASSERT_TRUE(doc.ok());
    std::uint32_t box = doc->Slots(doc->root)[1].ObjectIndex();
    *doc->Member(box, "position") = Nrbf::Value::Ref(doc->root);
    auto bytes = Nrbf::Write(*doc);
    ASSERT_TRUE(bytes.ok());
    auto decoded = DecodeBoxFile(*bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().message.find("reference cycle"), std::string::npos) << decoded.error().ToString();
}
