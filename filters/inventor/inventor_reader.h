// The Inventor reader server as the Inventor filter calls it: its class id, the interfaces the filter
// asks its objects for, and the DISPIDs of the members it reads through IDispatch::Invoke. No such
// server exists on this system; tests script one of their own behind the same members.
#pragma once

#include "com/guid.h"
#include "oleauto/types.h"

namespace lumen::inventor {

inline constexpr CLSID CLSID_InventorReader = MakeGuid("{C343ED84-A129-11D3-B799-0060B0F159EF}");

// The server; its members are reached through IDispatch.
struct IInventorReader : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{C343ED82-A129-11D3-B799-0060B0F159EF}");

 protected:
  ~IInventorReader() = default;
};

// An assembly document: its first member gives an enumerator of definitions (IEnumUnknown).
struct IInventorDocument : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{5DF8600C-6B16-11D3-B794-0060B0F159EF}");
  virtual HRESULT GetDefinitions(IUnknown** enumerator) = 0;

 protected:
  ~IInventorDocument() = default;
};

// A definition the document's enumerator yields: its fourth member gives the enumerator of the
// component occurrences (IEnumUnknown); the three before it are not called.
struct IInventorDefinition : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{7A3B1C52-0E4D-4F7B-9C61-2D8E5F40A913}");
  virtual HRESULT Reserved1() = 0;
  virtual HRESULT Reserved2() = 0;
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT GetOccurrences(IUnknown** enumerator) = 0;

 protected:
  ~IInventorDefinition() = default;
};

// One-at-a-time enumeration of the objects above (IEnumUnknown's Next).
struct IInventorEnumerator : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00000100-0000-0000-C000-000000000046}");
  virtual HRESULT Next(ULONG count, IUnknown** items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IInventorEnumerator** copy) = 0;

 protected:
  ~IInventorEnumerator() = default;
};

// A component occurrence; its members are reached through IDispatch.
struct IInventorItem : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{5DF86020-6B16-11D3-B794-0060B0F159EF}");

 protected:
  ~IInventorItem() = default;
};

// A body; asked for its facets.
struct IInventorBody : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{5DF86089-6B16-11D3-B794-0060B0F159EF}");

 protected:
  ~IInventorBody() = default;
};

// A body's triangles. The arrays handed out are task memory (CoTaskMemAlloc) for the caller to free.
struct IInventorFacets : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{2894395B-1E28-4516-8308-6AD0911B83D5}");
  virtual HRESULT Reserved1() = 0;
  virtual HRESULT GetTolerances(LONG* count, double** tolerances) = 0;
  // Vertices and normals are x, y, z per vertex; indices three a triangle, from 0.
  virtual HRESULT CalculateFacets(double tolerance, LONG* vertexCount, float** vertices, float** normals,
                                  LONG* triangleCount, LONG** indices) = 0;

 protected:
  ~IInventorFacets() = default;
};

// DISPIDs.
inline constexpr DISPID kOpen = 0x3002502;              // server, method (BSTR path) -> document
inline constexpr DISPID kActiveDocument = 0x3002503;    // server, get -> document
inline constexpr DISPID kVersion = 0x3002311;           // document, get -> version object
inline constexpr DISPID kMajorVersion = 0x3003701;      // version object, get VT_I4
inline constexpr DISPID kMinorVersion = 0x3003702;      // version object, get VT_I4
inline constexpr DISPID kComponentDefinition = 0x3002303;  // part document, get
inline constexpr DISPID kDefinitionDetail = 0x4001139;  // component definition, get (read and let go)
inline constexpr DISPID kBodies = 0x4001131;            // component definition, get -> collection
inline constexpr DISPID kCount = 0x7F000006;            // collection, get VT_I4
inline constexpr DISPID kItem = 0;                      // collection, get (VT_I4 index from 1)
inline constexpr DISPID kPartColour = 0x3002314;        // part document, get -> colour object
inline constexpr DISPID kOccurrenceColour = 0x4001344;  // occurrence, get -> colour object
inline constexpr DISPID kColourBytes = 0x3006C01;       // colour object, method (three BYTE pointers)
inline constexpr DISPID kOccurrenceName = 0x400133B;    // occurrence, get BSTR
inline constexpr DISPID kOccurrenceKind = 0x4001349;    // occurrence, get VT_I4
inline constexpr DISPID kOccurrenceBodies = 0x4001338;  // occurrence, get -> collection
inline constexpr DISPID kSubOccurrences = 0x4001335;    // occurrence, get -> collection
inline constexpr DISPID kSheets = 0x7000201;            // drawing document, get -> collection
inline constexpr DISPID kSheetName = 0x7000301;         // sheet, get BSTR
inline constexpr DISPID kSheetSize = 0x7000305;         // sheet, get VT_I4
inline constexpr DISPID kSheetOrientation = 0x7000306;  // sheet, get VT_I4
inline constexpr DISPID kSheetWriter = 0x7000304;       // sheet, get -> writer
inline constexpr DISPID kWriteSheet = 0x1901;           // writer, method (BSTR format, BSTR path)

inline constexpr LONG kSubAssemblyKind = 12291;
inline constexpr LONG kOrientationAsListed = 10242;

}  // namespace lumen::inventor
