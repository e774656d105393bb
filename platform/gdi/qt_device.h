// Where the device contexts meet Qt and the layers above: printer and PDF contexts over a Qt paged
// device, the hooks through which the window layer hands out window DCs, and pictures of bitmaps.
#pragma once

#include <string>

#include "gdi/gdi.h"

class QImage;
class QPagedPaintDevice;

namespace lumen::gdi {

// A printer DC that writes a PDF file; pages are opened with StartDoc/StartPage as on any printer.
// The drawable area is the whole page at `dpi` dots per inch (no unprintable margins).
HDC CreatePdfDC(const std::string& path, double pageWidthMm, double pageHeightMm, int dpi);

// A printer DC over a device the caller keeps alive until DeleteDC (a QPrinter, a QPdfWriter).
// The device's resolution and page layout give LOGPIXELS, HORZRES, PHYSICALOFFSET and so on.
HDC CreatePrinterDC(QPagedPaintDevice* device);

// A printer DC that describes a printer without a print job behind it (an information context): the
// metrics GetDeviceCaps reports are the ones given; StartDoc on it fails. Sizes in device pixels;
// null for a resolution or page size that is not positive.
HDC CreatePrinterInfoDC(int dpiX, int dpiY, int pageWidth, int pageHeight, int offsetX, int offsetY);

// GetDC/ReleaseDC of a window are answered by the window layer through these hooks.
using WindowDCGetter = HDC (*)(HWND window);
using WindowDCReleaser = int (*)(HWND window, HDC dc);
void SetWindowDCProvider(WindowDCGetter get, WindowDCReleaser release);

// A DC of the window kind that draws into `backing` (the window's back buffer, a DIB section the
// window layer owns). SelectObject of another bitmap into it is refused.
HDC CreateWindowSurfaceDC(HBITMAP backing);

// A copy of a bitmap's pixels as a QImage (Format_RGB32; null image for a bad handle).
QImage BitmapToImage(HBITMAP bitmap);

}  // namespace lumen::gdi
