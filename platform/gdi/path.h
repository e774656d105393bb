// Paths: between BeginPath and EndPath the figure calls of a DC (lines, polylines, Beziers,
// rectangles, ellipses, arcs) build a path instead of drawing; the path is then filled, stroked or
// made the clip region. Points are kept in device coordinates, curves flattened as they are added.
#pragma once

#include "gdi/gdi.h"

inline constexpr BYTE PT_CLOSEFIGURE = 0x01;
inline constexpr BYTE PT_LINETO = 0x02;
inline constexpr BYTE PT_BEZIERTO = 0x04;
inline constexpr BYTE PT_MOVETO = 0x06;

// Opens a path bracket (dropping a path the DC had).
BOOL BeginPath(HDC dc);
// Closes the bracket; the path stays with the DC for the calls below.
BOOL EndPath(HDC dc);
// Drops the path, or closes an open bracket and drops what it held.
BOOL AbortPath(HDC dc);
// Closes the current figure with a line back to its start.
BOOL CloseFigure(HDC dc);
// Fill (with the brush and the polygon fill mode), stroke (with the pen) or both; the path is used up.
BOOL FillPath(HDC dc);
BOOL StrokePath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);
// Combines the path's inside with the clip region (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY).
BOOL SelectClipPath(HDC dc, int mode);
// Curves are flattened when added, so flattening has nothing left to do.
BOOL FlattenPath(HDC dc);
// A region (device units) of the closed path's inside; the path is used up.
HRGN PathToRegion(HDC dc);
// The closed path in logical units: PT_MOVETO / PT_LINETO points, PT_CLOSEFIGURE or-ed into the last
// point of a closed figure. With count 0 gives the number of points; -1 when there is no closed path.
int GetPath(HDC dc, LPPOINT points, LPBYTE types, int count);
// Draws (or adds to the path) points of the given PT_ types, from the current position.
BOOL PolyDraw(HDC dc, const POINT* points, const BYTE* types, int count);
