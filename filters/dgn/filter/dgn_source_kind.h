// What kind of design file a source holds, decided on its bytes: a V8 compound file carries a
// "Dgn~H" stream; a V7 design file is a flat file whose first record is the design file header
// (element type 9 in the record's second byte).
#pragma once

#include <cstdint>
#include <span>

#include "com/unknown.h"
#include "storage/storage.h"

namespace lumen {

enum class DgnSourceKind { kNone, kV7, kV8 };

// True when `head`, the first bytes of a flat file, starts a V7 design file: a whole record header
// whose type is 9.
bool StartsV7DesignFile(std::span<const uint8_t> head);

// The kind of the data object's source (an IStorage or an IStream): kNone for anything else.
DgnSourceKind ClassifyDgnSource(IUnknown* source);

// True when `head`, the first bytes of a "Dgn~H" stream, is that of a protected package: it starts
// 03 00 and what follows its 20 plain bytes is no zlib stream (its elements are stored likewise).
bool StartsProtectedPackage(std::span<const uint8_t> head);
// The same of a V8 source's "Dgn~H" stream.
bool IsProtectedDgnPackage(IStorage* storage);

// Why a protected package is refused, said after the file's name.
inline constexpr const char* kProtectedPackageText = "its elements are stored in a form this viewer cannot read";

}  // namespace lumen
