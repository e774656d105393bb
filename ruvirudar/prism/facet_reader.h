// IFacetReader: the part facet reader's one interface. A client creates "Prism.FacetReader", opens a
// part file and reads its bodies' faces strip by strip as positions, normals and surface parameters.
// Indices are 1-based.
#pragma once

#include "com/unknown.h"
#include "oleauto/types.h"

struct IFacetReader : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{0B70E782-C796-11D4-A3B1-00C04FA154DE}");
  virtual HRESULT Open(BSTR szFilename) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT get_FaceCount(LONG* pVal) = 0;
  virtual HRESULT get_BodyCount(LONG* pVal) = 0;
  virtual HRESULT get_BodyFaceCount(LONG nBody, LONG* pVal) = 0;
  virtual HRESULT get_BodyFaceStripCount(LONG nBody, LONG nFace, LONG* pVal) = 0;
  // ppNorms and ppParams: VT_EMPTY or VT_ERROR when not wanted; VT_ARRAY | VT_R8 (with or without
  // VT_BYREF) with the address of the caller's array pointer in the data field when wanted. S_FALSE
  // when an array could not take the values (fixed size too small, or not of doubles).
  virtual HRESULT GetBodyFaceStrip(LONG nBody, LONG nFace, LONG nStrip, LONG* nVerts, SAFEARRAY** ppVerts,
                                   VARIANT* ppNorms, VARIANT* ppParams) = 0;
  virtual HRESULT get_BodyFaceStripVertCount(LONG nBody, LONG nFace, LONG nStrip, LONG* pVal) = 0;
  virtual HRESULT get_BodyStyle(LONG nBody, ULONG* pVal) = 0;
  virtual HRESULT get_BodyFaceStyle(LONG nBody, LONG nFace, ULONG* pVal) = 0;
  virtual HRESULT GetBodyFaceStripVertex(LONG nBody, LONG nFace, LONG nStrip, LONG nVert, double* dVertX,
                                         double* dVertY, double* dVertZ, double* dNormX, double* dNormY,
                                         double* dNormZ, double* dTexU, double* dTexV) = 0;
  virtual HRESULT get_BodyConstructionStyle(LONG nBody, ULONG* pVal) = 0;

 protected:
  ~IFacetReader() = default;
};

namespace prism {
inline constexpr CLSID kFacetReaderClsid = lumen::MakeGuid("{0B70E783-C796-11D4-A3B1-00C04FA154DE}");
inline constexpr GUID kPrismLibraryId = lumen::MakeGuid("{0F1764FC-C6CD-11D4-A3B0-00C04FA154DE}");
inline constexpr const char* kFacetReaderProgId = "Prism.FacetReader.1";
inline constexpr const char* kFacetReaderIndependentProgId = "Prism.FacetReader";
inline constexpr const char* kFacetReaderDescription = "FacetReader Class";
}  // namespace prism
