// Writes a Document as a BinaryFormatter stream, in the order .NET's own writer uses.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/serialization/NrbfDocument.h"
#include "platform/serialization/NrbfResult.h"

namespace Tillwick::Engine::Nrbf {

// Ids are numbered afresh the way .NET's BinaryFormatter numbers them: the root is 1,
// libraries and objects take the next number when first needed, value types written inside
// their parent get negative ids, and a second reference to an object skips a number as
// .NET's does. A document of the same values therefore comes out byte for byte as .NET
// writes it. Referenced objects follow the record that first refers to them, breadth
// first. Fails only for a document that does not hang together (bad indexes, a value that
// does not fit its declared type, an inline object used twice).
Result<std::vector<std::uint8_t>> Write(const Document& document);

}  // namespace Tillwick::Engine::Nrbf
