// The element record of a binary markup file: one CMarkupEntity in the current layout (a 176-byte
// fixed block, the element's strings, the optional fields its flags word names, the three stamps,
// then the text, point and payload blocks, the last two zlib-compressed where that is smaller),
// written, and read in the layout of every file version, older type codes converted and the
// coordinates fitted to the markup document read into.
//
// Texts are UTF-8 in memory and in the ANSI code page (1252) in files; the border is here. Every
// count and size taken from a record is checked against the bytes the stream still holds (64-bit)
// before anything is allocated for it, so a damaged record fails with LastError 5 rather than
// making the reader allocate, run out of step or read past its buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumen::control {

class CMarkupEntity;
class CMarkupFileTransport;
class CMarkupManager;
struct MarkupFileHeader;

// Bits of the stored flags word: 0x1 marks a deleted element; the others say which optional
// fields follow.
// A stored point: three doubles.
inline constexpr size_t kStoredPointBytes = 24;

namespace markup_record_bit {
inline constexpr uint32_t kDeleted = 0x1;
inline constexpr uint32_t kHyperlink = 0x2, kSymbolName = 0x8, kLibraryName = 0x10, kSymbolID = 0x20;
inline constexpr uint32_t kEntityName = 0x40, kMetaData = 0x80, kDimensionOffset = 0x100, kAreaTextOffset = 0x200;
inline constexpr uint32_t kStampText = 0x800, kSymbolLink = 0x1000, kSymbolDescription = 0x2000, kCustomData = 0x4000;
inline constexpr uint32_t kHatchStyle = 0x200000, kLineStyle = 0x400000, kHoles = 0x800000;
}  // namespace markup_record_bit

// Versions at which the element records change.
inline constexpr uint16_t kCurrentRecords = 28672;     // 0x7000
inline constexpr uint16_t kCompressedBlocks = 28944;   // 0x7110 (this version alone pads raw point blocks)
inline constexpr uint16_t kScrambledRecords = 25344;   // 0x6300
inline constexpr uint16_t kLinkedRecords = 25600;      // 0x6400: Associated and flags
inline constexpr uint16_t kStampedRecords = 25856;     // 0x6500: Created
inline constexpr uint16_t kTypedRecords = 24576;       // 0x6000: Type and SubType stored
inline constexpr uint16_t kWideRecords = 20480;        // 0x5000: 224-byte records
inline constexpr uint16_t kSizedDataRecords = 12944;   // 0x3290: 160-byte records with a data size

// The fitting a reader applies: the markup document's scale and origin (scale 0 keeps the
// coordinates as read, as imports want).
struct MarkupRecordTarget {
  double Scale = 0.0, OrigoX = 0.0, OrigoY = 0.0;
};

// Writes the element in the current layout, setting the presence bits of the fields it has in its
// Flags and raising Revision for a pending modification mark. 1, or 0 with LastError set (4 when a
// block could not be prepared, so that no partial record is reported as written).
int WriteMarkupElement(CMarkupFileTransport& stream, CMarkupEntity& element);

// Reads one record in the layout of `header`'s version into a new element of a set of `document`
// (which gives the layout and view names of old records, the filter name and the geometry to fit
// to; may be null, and then nothing is fitted). A header Scale of 0 is made 1 for the records that
// follow. 1, or 0 with LastError set (5 for a short or damaged record).
int ReadMarkupElement(CMarkupFileTransport& stream, MarkupFileHeader& header, const CMarkupManager* document,
                      const MarkupRecordTarget& target, CMarkupEntity* element);

}  // namespace lumen::control
