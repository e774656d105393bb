// Enhanced metafiles and Windows metafiles: recording DCs that write standard EMF records, the bits
// of a metafile in and out, playback into a rectangle of any DC, and enumeration of the records so
// that a caller can change them (colours of pens and brushes, say) while they play.
#pragma once

#include "gdi/gdi.h"

struct HENHMETAFILE__;
struct HMETAFILE__;
using HENHMETAFILE = HENHMETAFILE__*;
using HMETAFILE = HMETAFILE__*;

using RECTL = RECT;
using POINTL = POINT;
using SIZEL = SIZE;
using LPRECTL = RECTL*;

inline constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;  // " EMF"
inline constexpr DWORD ENHMETA_STOCK_OBJECT = 0x80000000;
inline constexpr DWORD PLACEABLE_METAFILE_KEY = 0x9AC6CDD7;

// The header record of an enhanced metafile, as GetEnhMetaFileHeader hands it out.
struct ENHMETAHEADER {
  DWORD iType;  // EMR_HEADER
  DWORD nSize;
  RECTL rclBounds;  // inclusive, device units of the reference device
  RECTL rclFrame;   // inclusive, 0.01 mm
  DWORD dSignature;
  DWORD nVersion;
  DWORD nBytes;
  DWORD nRecords;
  WORD nHandles;
  WORD sReserved;
  DWORD nDescription;  // characters, nulls included
  DWORD offDescription;
  DWORD nPalEntries;
  SIZEL szlDevice;       // reference device, pixels
  SIZEL szlMillimeters;  // reference device, millimetres
  DWORD cbPixelFormat;
  DWORD offPixelFormat;
  DWORD bOpenGL;
  SIZEL szlMicrometers;
};
static_assert(sizeof(ENHMETAHEADER) == 108);

struct ENHMETARECORD {
  DWORD iType;
  DWORD nSize;  // bytes, a multiple of 4
  DWORD dParm[1];
};

struct HANDLETABLE {
  HGDIOBJ objectHandle[1];
};
using LPHANDLETABLE = HANDLETABLE*;

// The records callers of EnumEnhMetaFile commonly rewrite. Their layout is the file's.
struct EMR {
  DWORD iType;
  DWORD nSize;
};
struct LOGBRUSH32 {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG lbHatch;
};
struct EMRCREATEPEN {
  EMR emr;
  DWORD ihPen;
  LOGPEN lopn;
};
struct EMRCREATEBRUSHINDIRECT {
  EMR emr;
  DWORD ihBrush;
  LOGBRUSH32 lb;
};
struct EMRSELECTOBJECT {
  EMR emr;
  DWORD ihObject;
};
struct EMRSETCOLOR {  // EMR_SETTEXTCOLOR and EMR_SETBKCOLOR
  EMR emr;
  COLORREF crColor;
};
static_assert(sizeof(EMRCREATEPEN) == 28);
static_assert(sizeof(EMRCREATEBRUSHINDIRECT) == 24);

// Return 0 to stop the enumeration.
using ENHMFENUMPROC = int (*)(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data);

// Windows metafiles.
struct METAHEADER {
  WORD mtType;
  WORD mtHeaderSize;  // words
  WORD mtVersion;
  DWORD mtSize;  // words
  WORD mtNoObjects;
  DWORD mtMaxRecord;
  WORD mtNoParameters;
};
struct METARECORD {
  DWORD rdSize;  // words
  WORD rdFunction;
  WORD rdParm[1];
};

// Enhanced-metafile record types.
inline constexpr DWORD EMR_HEADER = 1;
inline constexpr DWORD EMR_POLYBEZIER = 2;
inline constexpr DWORD EMR_POLYGON = 3;
inline constexpr DWORD EMR_POLYLINE = 4;
inline constexpr DWORD EMR_POLYBEZIERTO = 5;
inline constexpr DWORD EMR_POLYLINETO = 6;
inline constexpr DWORD EMR_POLYPOLYLINE = 7;
inline constexpr DWORD EMR_POLYPOLYGON = 8;
inline constexpr DWORD EMR_SETWINDOWEXTEX = 9;
inline constexpr DWORD EMR_SETWINDOWORGEX = 10;
inline constexpr DWORD EMR_SETVIEWPORTEXTEX = 11;
inline constexpr DWORD EMR_SETVIEWPORTORGEX = 12;
inline constexpr DWORD EMR_SETBRUSHORGEX = 13;
inline constexpr DWORD EMR_EOF = 14;
inline constexpr DWORD EMR_SETPIXELV = 15;
inline constexpr DWORD EMR_SETMAPPERFLAGS = 16;
inline constexpr DWORD EMR_SETMAPMODE = 17;
inline constexpr DWORD EMR_SETBKMODE = 18;
inline constexpr DWORD EMR_SETPOLYFILLMODE = 19;
inline constexpr DWORD EMR_SETROP2 = 20;
inline constexpr DWORD EMR_SETSTRETCHBLTMODE = 21;
inline constexpr DWORD EMR_SETTEXTALIGN = 22;
inline constexpr DWORD EMR_SETCOLORADJUSTMENT = 23;
inline constexpr DWORD EMR_SETTEXTCOLOR = 24;
inline constexpr DWORD EMR_SETBKCOLOR = 25;
inline constexpr DWORD EMR_OFFSETCLIPRGN = 26;
inline constexpr DWORD EMR_MOVETOEX = 27;
inline constexpr DWORD EMR_SETMETARGN = 28;
inline constexpr DWORD EMR_EXCLUDECLIPRECT = 29;
inline constexpr DWORD EMR_INTERSECTCLIPRECT = 30;
inline constexpr DWORD EMR_SCALEVIEWPORTEXTEX = 31;
inline constexpr DWORD EMR_SCALEWINDOWEXTEX = 32;
inline constexpr DWORD EMR_SAVEDC = 33;
inline constexpr DWORD EMR_RESTOREDC = 34;
inline constexpr DWORD EMR_SETWORLDTRANSFORM = 35;
inline constexpr DWORD EMR_MODIFYWORLDTRANSFORM = 36;
inline constexpr DWORD EMR_SELECTOBJECT = 37;
inline constexpr DWORD EMR_CREATEPEN = 38;
inline constexpr DWORD EMR_CREATEBRUSHINDIRECT = 39;
inline constexpr DWORD EMR_DELETEOBJECT = 40;
inline constexpr DWORD EMR_ANGLEARC = 41;
inline constexpr DWORD EMR_ELLIPSE = 42;
inline constexpr DWORD EMR_RECTANGLE = 43;
inline constexpr DWORD EMR_ROUNDRECT = 44;
inline constexpr DWORD EMR_ARC = 45;
inline constexpr DWORD EMR_CHORD = 46;
inline constexpr DWORD EMR_PIE = 47;
inline constexpr DWORD EMR_SELECTPALETTE = 48;
inline constexpr DWORD EMR_CREATEPALETTE = 49;
inline constexpr DWORD EMR_SETPALETTEENTRIES = 50;
inline constexpr DWORD EMR_RESIZEPALETTE = 51;
inline constexpr DWORD EMR_REALIZEPALETTE = 52;
inline constexpr DWORD EMR_EXTFLOODFILL = 53;
inline constexpr DWORD EMR_LINETO = 54;
inline constexpr DWORD EMR_ARCTO = 55;
inline constexpr DWORD EMR_POLYDRAW = 56;
inline constexpr DWORD EMR_SETARCDIRECTION = 57;
inline constexpr DWORD EMR_SETMITERLIMIT = 58;
inline constexpr DWORD EMR_BEGINPATH = 59;
inline constexpr DWORD EMR_ENDPATH = 60;
inline constexpr DWORD EMR_CLOSEFIGURE = 61;
inline constexpr DWORD EMR_FILLPATH = 62;
inline constexpr DWORD EMR_STROKEANDFILLPATH = 63;
inline constexpr DWORD EMR_STROKEPATH = 64;
inline constexpr DWORD EMR_FLATTENPATH = 65;
inline constexpr DWORD EMR_WIDENPATH = 66;
inline constexpr DWORD EMR_SELECTCLIPPATH = 67;
inline constexpr DWORD EMR_ABORTPATH = 68;
inline constexpr DWORD EMR_GDICOMMENT = 70;
inline constexpr DWORD EMR_FILLRGN = 71;
inline constexpr DWORD EMR_FRAMERGN = 72;
inline constexpr DWORD EMR_INVERTRGN = 73;
inline constexpr DWORD EMR_PAINTRGN = 74;
inline constexpr DWORD EMR_EXTSELECTCLIPRGN = 75;
inline constexpr DWORD EMR_BITBLT = 76;
inline constexpr DWORD EMR_STRETCHBLT = 77;
inline constexpr DWORD EMR_MASKBLT = 78;
inline constexpr DWORD EMR_PLGBLT = 79;
inline constexpr DWORD EMR_SETDIBITSTODEVICE = 80;
inline constexpr DWORD EMR_STRETCHDIBITS = 81;
inline constexpr DWORD EMR_EXTCREATEFONTINDIRECTW = 82;
inline constexpr DWORD EMR_EXTTEXTOUTA = 83;
inline constexpr DWORD EMR_EXTTEXTOUTW = 84;
inline constexpr DWORD EMR_POLYBEZIER16 = 85;
inline constexpr DWORD EMR_POLYGON16 = 86;
inline constexpr DWORD EMR_POLYLINE16 = 87;
inline constexpr DWORD EMR_POLYBEZIERTO16 = 88;
inline constexpr DWORD EMR_POLYLINETO16 = 89;
inline constexpr DWORD EMR_POLYPOLYLINE16 = 90;
inline constexpr DWORD EMR_POLYPOLYGON16 = 91;
inline constexpr DWORD EMR_POLYDRAW16 = 92;
inline constexpr DWORD EMR_CREATEMONOBRUSH = 93;
inline constexpr DWORD EMR_CREATEDIBPATTERNBRUSHPT = 94;
inline constexpr DWORD EMR_EXTCREATEPEN = 95;
inline constexpr DWORD EMR_POLYTEXTOUTA = 96;
inline constexpr DWORD EMR_POLYTEXTOUTW = 97;
inline constexpr DWORD EMR_SETICMMODE = 98;
inline constexpr DWORD EMR_CREATECOLORSPACE = 99;
inline constexpr DWORD EMR_SETCOLORSPACE = 100;
inline constexpr DWORD EMR_DELETECOLORSPACE = 101;
inline constexpr DWORD EMR_SMALLTEXTOUT = 108;
inline constexpr DWORD EMR_ALPHABLEND = 114;
inline constexpr DWORD EMR_SETLAYOUT = 115;
inline constexpr DWORD EMR_TRANSPARENTBLT = 116;
inline constexpr DWORD EMR_GRADIENTFILL = 118;
inline constexpr DWORD EMR_SETTEXTJUSTIFICATION = 120;

// --- Enhanced metafiles ---
// A DC that records what is drawn on it. `reference` gives the device (null: the screen); `frame`
// is the picture's frame in 0.01 mm (null: taken from what is drawn); `description` is
// "application\0picture\0\0" or null; `file` names a file written when recording ends, or null.
HDC CreateEnhMetaFileA(HDC reference, LPCSTR file, const RECT* frame, LPCSTR description);
HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* frame, LPCWSTR description);
inline HDC CreateEnhMetaFile(HDC reference, LPCSTR file, const RECT* frame, LPCSTR description) {
  return CreateEnhMetaFileA(reference, file, frame, description);
}
// Ends the recording and deletes the DC; null when nothing could be made (or the file not written).
HENHMETAFILE CloseEnhMetaFile(HDC dc);
// Records a comment (EMR_GDICOMMENT) on a recording DC.
BOOL GdiComment(HDC dc, UINT size, const BYTE* data);

// A metafile from its bits (copied); null when they are not an enhanced metafile.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
// Copies the bits out; with a null buffer gives their size. 0 for a bad handle or a short buffer.
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE data);
// The header record (at most `size` bytes of it); with a null buffer gives its size.
UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header);
// The description in characters, nulls included; with a null buffer gives its length.
UINT GetEnhMetaFileDescriptionA(HENHMETAFILE metafile, UINT size, LPSTR description);
UINT GetEnhMetaFileDescriptionW(HENHMETAFILE metafile, UINT size, LPWSTR description);
// A copy in memory (null file) or written to a file.
HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE metafile, LPCSTR file);
HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE metafile, LPCWSTR file);
HENHMETAFILE GetEnhMetaFileA(LPCSTR file);
HENHMETAFILE GetEnhMetaFileW(LPCWSTR file);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);

// Plays the metafile with its frame mapped onto `rect` (logical units, edges included). The DC's
// state is the same afterwards; objects the metafile made are deleted.
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect);
// Calls `proc` for each record, in order; a record is played by PlayEnhMetaFileRecord from the
// callback. The callback gets a copy of each record that it may change: the metafile stays as it is.
// With a null DC the records are only listed.
BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC proc, LPVOID data, const RECT* rect);
BOOL PlayEnhMetaFileRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, UINT handles);

// --- Windows metafiles ---
// The bits of a Windows metafile (a placeable header in front is skipped); null when they are not one.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data);
// Plays the records in the DC's current coordinate space; the DC's state is the same afterwards.
BOOL PlayMetaFile(HDC dc, HMETAFILE metafile);
BOOL DeleteMetaFile(HMETAFILE metafile);
