// The .NET BinaryFormatter (MS-NRBF) codec: record model, reader, writer, mapping helpers.
#pragma once

#include "platform/serialization/NrbfDocument.h"
#include "platform/serialization/NrbfMapping.h"
#include "platform/serialization/NrbfReader.h"
#include "platform/serialization/NrbfResult.h"
#include "platform/serialization/NrbfWriter.h"
