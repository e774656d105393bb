// Pictures another program puts on the desktop clipboard, as the markup paste takes them: an enhanced
// metafile ("image/x-emf") or an image of any of Qt's pixel formats, colour tables included, read
// back as CF_ENHMETAFILE, CF_DIB and CF_BITMAP. The first byte picks the kind; for an image the next
// five give its format and size, the rest its pixels.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <cstring>

#include "control/markup/markup_picture.h"
#include "gdi/clipboard.h"
#include "gdi/metafile.h"

namespace {

QGuiApplication* Application() {
  static int argc = 1;
  static char name[] = "fuzz_clipboard_pictures";
  static char* argv[] = {name, nullptr};
  static auto* app = new QGuiApplication(argc, argv);
  return app;
}

QImage ImageOf(const uint8_t* data, size_t size) {
  if (size < 5) return {};
  const int format = 1 + data[0] % (QImage::NImageFormats - 1);
  const int width = 1 + data[1] % 64, height = 1 + data[2] % 64;
  QImage image(width, height, static_cast<QImage::Format>(format));
  if (image.isNull()) return {};
  const int colours = data[3] % 257;
  if (image.colorCount() > 0 || format == QImage::Format_Indexed8 || format <= QImage::Format_MonoLSB) {
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i) table.push_back(qRgb(i, 255 - i, data[4]));
    image.setColorTable(table);
  }
  const size_t bytes = std::min<size_t>(size_t(image.sizeInBytes()), size - 5);
  std::memcpy(image.bits(), data + 5, bytes);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  QClipboard* clipboard = Application()->clipboard();
  auto* offered = new QMimeData;
  if (data[0] & 1) {
    offered->setData("image/x-emf", QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
  } else {
    offered->setImageData(ImageOf(data + 1, size - 1));
  }
  clipboard->setMimeData(offered);
  lumen::control::ClipboardPicture picture;
  lumen::control::ReadClipboardPicture(&picture);
  if (OpenClipboard(nullptr)) {
    GetClipboardData(CF_DIB);
    if (HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
      if (HGLOBAL dib = lumen::control::DibFromBitmap(bitmap, nullptr)) GlobalFree(dib);
    }
    CloseClipboard();
  }
  return 0;
}
