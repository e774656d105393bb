// The members of the drawing viewer the Visio filter drives, by DISPID, and its class id: what the
// filter and the viewer that stands in for the outside viewer control share.
#pragma once

#include "com/guid.h"
#include "oleauto/types.h"

namespace lumen::visio {

inline constexpr CLSID CLSID_VisioViewer = MakeGuid("{279D6C9A-652E-4833-BEFC-312CA8887857}");

inline constexpr DISPID kDispidSource = 27;        // put: the file to show (text)
inline constexpr DISPID kDispidPageCount = 17;     // get: VT_I4
inline constexpr DISPID kDispidBackColor = -501;   // put: VT_I4 colour
inline constexpr DISPID kDispidToolbars = 28;      // put: VT_BOOL display switches
inline constexpr DISPID kDispidPageTabs = 30;
inline constexpr DISPID kDispidScrollBars = 21;
inline constexpr DISPID kDispidGrid = 10;
inline constexpr DISPID kDispidCurrentPage = 4;    // put and get: VT_I4, from 1
inline constexpr DISPID kDispidPageSize = 0x60020032;  // method: three VT_R8 | VT_BYREF (width, height, unused)
inline constexpr DISPID kDispidZoom = 29;          // put: VT_R8; -1.0 fits the page
inline constexpr DISPID kDispidDraw = 0x60020035;  // method: seven VT_I4 (DC, 0, 0, width, height, 0, 0)

}  // namespace lumen::visio
