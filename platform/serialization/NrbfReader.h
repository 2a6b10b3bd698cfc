// Parses a BinaryFormatter stream into a Document. Streams are untrusted: every size is
// checked before anything is allocated. Strings and primitive arrays must fit in the bytes
// that remain; arrays of records may claim more elements than that, since a run of nulls
// takes five bytes however long it is, but all members and elements together stay within
// `maxValues`, which also stops nested arrays from claiming the same bytes over and over.
// Everything the reader holds (the document, its tables, the buffers being regrown) stays
// within `maxMemory`: a claim the input cannot back is refused before it is allocated.
#pragma once

#include <cstdint>
#include <span>

#include "platform/serialization/NrbfDocument.h"
#include "platform/serialization/NrbfResult.h"

namespace Tillwick::Engine::Nrbf {

struct Limits {
    std::uint32_t maxObjects = 1u << 20;
    std::uint32_t maxStringBytes = 1u << 20;
    std::uint32_t maxMembers = 1024;   // per class
    std::uint32_t maxArrayRank = 32;
    std::uint32_t maxDepth = 256;      // records nested inside records
    std::uint64_t maxValues = 0;       // members and elements in all; 0: 4 per input byte, at least 65536
    std::uint64_t maxMemory = 0;       // bytes held while reading; 0: 16 per input byte and 1 MiB
    bool allowCycles = false;          // our save files are trees; a cycle means a damaged file
};

Result<Document> Read(std::span<const std::uint8_t> bytes, const Limits& limits = {});

}  // namespace Tillwick::Engine::Nrbf
