// The clipboard. What the process sets is kept here, in the order it was set, and published to the
// desktop clipboard when the clipboard is closed; what another program put there is taken from Qt's
// MIME data and turned into handles when it is asked for. The handles stay the clipboard's.
#include "gdi/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "gdi/dc.h"
#include "gdi/emf_format.h"
#include "gdi/qt_device.h"
#include "kernel/ascii_text.h"
#include "kernel/code_pages.h"
#include "kernel/unicode.h"

namespace lumen::gdi {
namespace {

// Keeps one shared board with at most one entry per format, and the public functions work on it
// under its lock. OpenClipboard, and queries made while the clipboard is closed, call Refresh,
// which replaces the entries with pending ones when the desktop holds another program's data.
// GetClipboardData fills those through Materialize, or derives a format from a related one through
// Synthesize, and keeps the result. EmptyClipboard and SetClipboardData mark the board changed,
// and CloseClipboard then publishes it with its sequence number, by which Refresh knows its own
// data again.
constexpr LONG kErrorClipboardNotOpen = 1418;
// A registered format's number is this plus its index in names: the third name is 0xC002.
constexpr UINT kFirstRegistered = 0xC000;
// Counted in bytes, without the terminator.
constexpr size_t kMaxFormatName = 255;
// Marks the MIME data this layer published, with the sequence number it had.
const char* const kMarker = "application/x-lumen-clipboard";
const char* const kEmfMime = "image/x-emf";
// The largest picture made of a metafile for programs that only read images.
constexpr int kMaxRenderedSide = 2048;

// The board owns the handle in data. Null data with pending false means that the format was
// announced without data or could not be made; it is not tried again.
struct Entry {
  UINT format;
  HANDLE data;
  bool pending = false;  // offered by another program; made on first request
};

// The state behind the public functions. The mutex is recursive, so a thread that comes back in
// through a public function while it holds the lock does not block itself.
struct Clipboard {
  std::recursive_mutex mutex;
  bool open = false;
  // The window that has the clipboard open; null is a possible value even then, so open is the
  // flag to test.
  HWND opener = nullptr;
  // The window that last emptied the clipboard, or null once another program's data has been taken
  // in.
  HWND owner = nullptr;
  // Set by emptying or setting within this session; it decides whether closing publishes.
  bool changed = false;
  std::vector<Entry> entries;
  // Goes up with each change of content and also serves as the mark on published data.
  DWORD sequence = 1;
  const QMimeData* imported = nullptr;  // another program's data, taken already
  // Names are only appended. Removing or reordering them would change the meaning of format
  // numbers already handed out.
  std::vector<std::string> names;  // registered formats from kFirstRegistered on
};

// The board is never deleted, so calls made while the process exits still find it.
Clipboard& Board() {
  static auto* board = new Clipboard;
  return *board;
}

// Qt's clipboard belongs to the application's GUI thread. On another thread, or without a GUI
// application, this returns null, and the callers make do with the entries already on the board.
QClipboard* DesktopClipboard() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return nullptr;
  return QGuiApplication::clipboard();
}

bool IsGlobal(HANDLE h) { return h && GlobalFlags(h) != GMEM_INVALID_HANDLE; }

// Each kind of handle has its own release function. The default case frees global memory only, and
// leaves a handle that is not global memory alone.
void Free(UINT format, HANDLE data) {
  if (!data) return;
  switch (format) {
    case CF_BITMAP:
    case CF_PALETTE: DeleteObject(data); break;
    case CF_ENHMETAFILE: DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data)); break;
    default:
      if (IsGlobal(data)) GlobalFree(data);
      break;
  }
}

// Pending entries have no handle yet. The sequence number is left to the callers.
void FreeAll(Clipboard& b) {
  for (const Entry& e : b.entries)
    if (!e.pending) Free(e.format, e.data);
  b.entries.clear();
}

// The pointer goes into the entries vector, so it must not be used after an entry is added or the
// list is cleared.
Entry* Find(Clipboard& b, UINT format) {
  for (Entry& e : b.entries)
    if (e.format == format) return &e;
  return nullptr;
}

// Copies the whole block, which can be larger than what was stored in it; text readers therefore
// have to look for the terminator. A handle that is not global memory gives an empty vector.
std::vector<uint8_t> GlobalBytes(HANDLE h) {
  std::vector<uint8_t> out;
  if (!IsGlobal(h)) return out;
  SIZE_T n = GlobalSize(h);
  const void* p = GlobalLock(h);
  if (p && n) out.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  GlobalUnlock(h);
  return out;
}

// Asks for at least one byte, so that empty data still gets a usable handle. The block is returned
// unlocked, and belongs to the caller until it is put on the board.
HGLOBAL NewGlobal(const void* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, std::max<size_t>(size, 1));
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  if (size) std::memcpy(p, data, size);
  GlobalUnlock(h);
  return h;
}

// --- Conversions ---

std::u16string WideText(HANDLE h) {
  std::vector<uint8_t> b = GlobalBytes(h);
  std::u16string s;
  // Stops at the first zero character or the last complete pair, so a missing terminator does no
  // harm and an odd last byte is dropped. The low byte comes first: 41 00 is "A".
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    char16_t c = char16_t(b[i] | b[i + 1] << 8);
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

std::string NarrowText(HANDLE h) {
  std::vector<uint8_t> b = GlobalBytes(h);
  // With no zero in the block, find returns the end and the whole block is the text.
  auto end = std::find(b.begin(), b.end(), uint8_t(0));
  return std::string(b.begin(), end);
}

// The terminator is stored too: "Hi" takes 6 bytes.
HGLOBAL WideGlobal(const std::u16string& s) {
  std::u16string z = s;
  z.push_back(0);
  return NewGlobal(z.data(), z.size() * 2);
}

HGLOBAL NarrowGlobal(const std::string& s) { return NewGlobal(s.c_str(), s.size() + 1); }

QImage DibToImage(const std::vector<uint8_t>& dib) {
  DibFormat f;
  if (dib.size() < 12) return {};
  // The header is read as 32-bit fields, so the bytes are moved into storage aligned for them. The
  // size is rounded up: 13 bytes take 4 words.
  std::vector<uint32_t> aligned((dib.size() + 3) / 4);
  std::memcpy(aligned.data(), dib.data(), dib.size());
  if (!ParseDibHeader(aligned.data(), dib.size(), DIB_RGB_COLORS, nullptr, true, &f)) return {};
  const uint8_t* bits = reinterpret_cast<const uint8_t*>(aligned.data()) + f.headerBytes;
  // The min keeps this at 0, rather than wrapping, when the header claims more bytes than there
  // are.
  size_t available = dib.size() - std::min(dib.size(), f.headerBytes);
  std::vector<uint8_t> decoded;
  if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
    // Run-length data has to state its size, and that size has to fit what follows the header.
    if (f.imageSize == 0 || f.imageSize > available || !DecodeRle(bits, f.imageSize, f, &decoded)) return {};
    bits = decoded.data();
    f.compression = BI_RGB;
  } else if (f.stride * size_t(f.height) > available) {
    return {};
  }
  // The image takes four bytes a pixel however small the source is: 2^28 pixels are 32 MiB at 1
  // bit each but 1 GiB here.
  if (uint64_t(f.width) * f.height > (uint64_t(1) << 28)) return {};
  Surface s = SurfaceOverDib(f, bits);
  ColorMapper map(&f.format);
  QImage image(f.width, f.height, QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < f.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < f.width; ++x) {
      COLORREF c = map.ToRgb(s.Get(x, y));
      // COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the colour is rebuilt
      // from its parts.
      line[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
  return image;
}

// A 24-bit bottom-up packed DIB of an image; none for a picture larger than a bitmap may be.
std::vector<uint8_t> ImageToDib(const QImage& source) {
  const int w = source.width(), h = source.height();
  // Rows are padded to a multiple of four bytes: 5 pixels are 15 bytes and take 16.
  const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
  if (w > kMaxBitmapSide || h > kMaxBitmapSide || stride * size_t(h) > kMaxBitmapBytes) return {};
  QImage image = source.convertToFormat(QImage::Format_RGB32);
  // A null source ends here as well, so clipboard data without a usable image gives an empty DIB.
  if (image.isNull()) return {};
  ByteWriter out;
  // The 40-byte BITMAPINFOHEADER, field by field in its fixed order. The positive height makes the
  // rows run from the bottom up.
  out.U32(40);
  out.I32(w);
  out.I32(h);
  out.U16(1);
  out.U16(24);
  out.U32(BI_RGB);
  out.U32(uint32_t(stride * h));
  out.I32(3780);  // 96 dots per inch
  out.I32(3780);
  out.U32(0);
  out.U32(0);
  std::vector<uint8_t> dib = std::move(out.bytes());
  // Filling with zeros also sets the padding at the end of each row.
  dib.resize(40 + stride * h, 0);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // The top line goes into the last row: with h = 3, y = 0 lands in row 2.
    uint8_t* row = dib.data() + 40 + stride * size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = uint8_t(qBlue(line[x]));
      row[3 * x + 1] = uint8_t(qGreen(line[x]));
      row[3 * x + 2] = uint8_t(qRed(line[x]));
    }
  }
  return dib;
}

HBITMAP DibToBitmap(const std::vector<uint8_t>& dib) {
  DibFormat f;
  std::vector<uint32_t> aligned((dib.size() + 3) / 4);
  // Also catches the empty result ImageToDib gives for a picture it cannot convert.
  if (dib.size() < 12) return nullptr;
  std::memcpy(aligned.data(), dib.data(), dib.size());
  if (!ParseDibHeader(aligned.data(), dib.size(), DIB_RGB_COLORS, nullptr, false, &f)) return nullptr;
  // The first test must come first, since it keeps the subtraction in the second from wrapping.
  if (f.headerBytes > dib.size() || f.stride * size_t(f.height) > dib.size() - f.headerBytes) return nullptr;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(aligned.data());
  const uint8_t* bits = reinterpret_cast<const uint8_t*>(aligned.data()) + f.headerBytes;
  // A bitmap of the screen's kind, as GDI makes from a clipboard DIB.
  HDC screen = GetDC(nullptr);
  // CBM_INIT copies the pixels into the new bitmap, so the aligned buffer can go when this
  // returns.
  HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

std::vector<uint8_t> BitmapToDib(HBITMAP bitmap) {
  QImage image = BitmapToImage(bitmap);
  return image.isNull() ? std::vector<uint8_t>() : ImageToDib(image);
}

// A picture of a metafile at its own size (at most kMaxRenderedSide on a side), on white.
QImage RenderMetafile(HENHMETAFILE mf) {
  ENHMETAHEADER h{};
  if (!GetEnhMetaFileHeader(mf, sizeof h, &h)) return {};
  // The bounds include their last row and column, hence the + 1. Working in double keeps extreme
  // bounds from overflowing.
  double w = double(h.rclBounds.right) - h.rclBounds.left + 1, ht = double(h.rclBounds.bottom) - h.rclBounds.top + 1;
  if (!(w >= 1) || !(ht >= 1)) return {};
  // Only ever shrinks: 4096 x 1024 gives a scale of 0.5 and a picture of 2048 x 512. The max below
  // keeps a very thin picture at least one pixel wide.
  double scale = std::min(1.0, kMaxRenderedSide / std::max(w, ht));
  int pw = std::max(1, int(w * scale)), ph = std::max(1, int(ht * scale));
  BITMAPINFO info{};
  info.bmiHeader = {40, pw, -ph, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  QImage image;
  if (bitmap) {
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, pw, ph};
    // A new DIB section starts out black, and the metafile need not paint its background.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The frame for playing a metafile includes its right and bottom edges, so it ends one pixel
    // earlier than the rectangle for FillRect.
    RECT rect{0, 0, pw - 1, ph - 1};
    PlayEnhMetaFile(dc, mf, &rect);
    SelectObject(dc, old);
    image = BitmapToImage(bitmap);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
  return image;
}

// Publish, Refresh and Materialize must all build the name here, or a registered format would be
// stored under one name and sought under another.
QString WindowsMime(const std::string& name) {
  return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QString::fromStdString(name));
}

// --- The desktop side ---

bool OursOnDesktop(Clipboard& b, const QMimeData* md) {
  // The mark alone is not enough: its number must match the present sequence, so data published
  // before a later change no longer counts.
  return md && md->hasFormat(kMarker) && md->data(kMarker).toUInt() == b.sequence;
}

// Takes what another program put on the desktop clipboard: the formats it offers, made on request.
void Refresh(Clipboard& b) {
  QClipboard* desktop = DesktopClipboard();
  if (!desktop) return;
  const QMimeData* md = desktop->mimeData();
  // Importing now would throw away the handles behind our own published data, or changes not yet
  // published in this session.
  if (OursOnDesktop(b, md) || (b.changed && b.open)) return;
  // The same data object was taken in before. Importing it again would free handles already given
  // to callers.
  if (!md || md == b.imported) return;
  b.imported = md;
  FreeAll(b);
  b.owner = nullptr;
  // Lets callers that watch the sequence number see that the content changed.
  ++b.sequence;
  auto offer = [&](UINT format) { b.entries.push_back({format, nullptr, true}); };
  // EnumClipboardFormats reports formats in the order offered here, so Unicode text comes before
  // its narrow form.
  if (md->hasText()) {
    offer(CF_UNICODETEXT);
    offer(CF_TEXT);
  }
  if (md->hasFormat(kEmfMime)) offer(CF_ENHMETAFILE);
  if (md->hasImage()) {
    offer(CF_DIB);
    offer(CF_BITMAP);
  }
  for (size_t i = 0; i < b.names.size(); ++i)
    if (md->hasFormat(WindowsMime(b.names[i]))) offer(kFirstRegistered + UINT(i));
}

// Makes a handle from the data now on the desktop, and null if that fails. It leaves the entries
// alone, so callers may hold an Entry pointer across the call; they store the handle and clear
// pending themselves.
HANDLE Materialize(Clipboard& b, UINT format) {
  QClipboard* desktop = DesktopClipboard();
  const QMimeData* md = desktop ? desktop->mimeData() : nullptr;
  if (!md) return nullptr;
  switch (format) {
    case CF_UNICODETEXT: return WideGlobal(md->text().toStdU16String());
    case CF_TEXT: return NarrowGlobal(lumen::Utf16ToMultiByte(CP_ACP, md->text().toStdU16String()));
    case CF_ENHMETAFILE: {
      QByteArray bytes = md->data(kEmfMime);
      return SetEnhMetaFileBits(UINT(std::min<qsizetype>(bytes.size(), 0x7FFFFFFF)), reinterpret_cast<const BYTE*>(bytes.constData()));
    }
    case CF_DIB: {
      std::vector<uint8_t> dib = ImageToDib(qvariant_cast<QImage>(md->imageData()));
      return dib.empty() ? nullptr : NewGlobal(dib.data(), dib.size());
    }
    case CF_BITMAP: return DibToBitmap(ImageToDib(qvariant_cast<QImage>(md->imageData())));
    default:
      if (format >= kFirstRegistered && format - kFirstRegistered < b.names.size()) {
        QByteArray bytes = md->data(WindowsMime(b.names[format - kFirstRegistered]));
        return NewGlobal(bytes.constData(), size_t(bytes.size()));
      }
      return nullptr;
  }
}

void Publish(Clipboard& b) {
  QClipboard* desktop = DesktopClipboard();
  if (!desktop) return;
  // setMimeData at the end hands this object over to Qt, which deletes it.
  auto* md = new QMimeData;
  bool image = false;
  // MIME data has one text slot, so narrow text is used only when there is no Unicode text with
  // data.
  if (Entry* e = Find(b, CF_UNICODETEXT); e && e->data) {
    std::u16string text = WideText(e->data);
    md->setText(QString::fromStdU16String(text));
  } else if (Entry* e = Find(b, CF_TEXT); e && e->data) {
    md->setText(QString::fromStdString(lumen::MultiByteToUtf8(CP_ACP, NarrowText(e->data))));
  }
  // There is one image slot too. The DIB is tried first, then the bitmap, then a picture of the
  // metafile; image records that the slot is taken.
  if (Entry* e = Find(b, CF_DIB); e && e->data) {
    QImage picture = DibToImage(GlobalBytes(e->data));
    if (!picture.isNull()) md->setImageData(picture), image = true;
  }
  if (Entry* e = Find(b, CF_BITMAP); !image && e && e->data) {
    QImage picture = BitmapToImage(static_cast<HBITMAP>(e->data));
    if (!picture.isNull()) md->setImageData(picture), image = true;
  }
  if (Entry* e = Find(b, CF_ENHMETAFILE); e && e->data) {
    auto mf = static_cast<HENHMETAFILE>(e->data);
    // The first call only asks for the size, the second fills the buffer.
    QByteArray bytes(int(GetEnhMetaFileBits(mf, 0, nullptr)), '\0');
    GetEnhMetaFileBits(mf, UINT(bytes.size()), reinterpret_cast<LPBYTE>(bytes.data()));
    md->setData(kEmfMime, bytes);
    if (!image) {
      QImage picture = RenderMetafile(mf);
      if (!picture.isNull()) md->setImageData(picture);
    }
  }
  for (const Entry& e : b.entries) {
    // Skips predefined formats, formats announced without data, and numbers that no registered
    // name stands behind.
    if (e.format < kFirstRegistered || !e.data || e.format - kFirstRegistered >= b.names.size()) continue;
    std::vector<uint8_t> bytes = GlobalBytes(e.data);
    md->setData(WindowsMime(b.names[e.format - kFirstRegistered]),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  }
  // Written from the sequence as it stands at closing, so that the next Refresh sees this data as
  // its own.
  md->setData(kMarker, QByteArray::number(b.sequence));
  desktop->setMimeData(md);
}

// The formats the clipboard can give: those set, then those it makes from them.
std::vector<UINT> Formats(Clipboard& b) {
  std::vector<UINT> out;
  for (const Entry& e : b.entries) out.push_back(e.format);
  auto has = [&](UINT f) { return std::find(out.begin(), out.end(), f) != out.end(); };
  // Each pair adds at most one format, as both are present after the first addition: narrow text
  // alone gives CF_TEXT, then CF_UNICODETEXT.
  if (has(CF_UNICODETEXT) && !has(CF_TEXT)) out.push_back(CF_TEXT);
  if (has(CF_TEXT) && !has(CF_UNICODETEXT)) out.push_back(CF_UNICODETEXT);
  if (has(CF_BITMAP) && !has(CF_DIB)) out.push_back(CF_DIB);
  if (has(CF_DIB) && !has(CF_BITMAP)) out.push_back(CF_BITMAP);
  return out;
}

// Derives a format from its partner: wide and narrow text from each other, likewise DIB and
// bitmap. The result is a new handle, which the caller must put on the board or free.
HANDLE Synthesize(Clipboard& b, UINT format) {
  auto source = [&](UINT f) -> HANDLE {
    Entry* e = Find(b, f);
    if (!e) return nullptr;
    // A pending source is made in place, so a later request for that format gets the same handle.
    if (e->pending) {
      e->data = Materialize(b, f);
      e->pending = false;
    }
    return e->data;
  };
  switch (format) {
    case CF_TEXT:
      if (HANDLE w = source(CF_UNICODETEXT)) return NarrowGlobal(lumen::Utf16ToMultiByte(CP_ACP, WideText(w)));
      return nullptr;
    case CF_UNICODETEXT:
      if (HANDLE a = source(CF_TEXT)) return WideGlobal(lumen::MultiByteToUtf16(CP_ACP, NarrowText(a)));
      return nullptr;
    case CF_DIB:
      if (HANDLE bm = source(CF_BITMAP)) {
        std::vector<uint8_t> dib = BitmapToDib(static_cast<HBITMAP>(bm));
        return dib.empty() ? nullptr : NewGlobal(dib.data(), dib.size());
      }
      return nullptr;
    case CF_BITMAP:
      if (HANDLE d = source(CF_DIB)) return DibToBitmap(GlobalBytes(d));
      return nullptr;
    default: return nullptr;
  }
}

// Free and Publish pick their calls by format alone, so a handle of the wrong kind has to be
// stopped before it gets on the board.
bool KindFits(UINT format, HANDLE data) {
  if (!data) return true;  // announced without data
  switch (format) {
    case CF_BITMAP: return GetObjectType(data) == OBJ_BITMAP;
    case CF_PALETTE: return GetObjectType(data) == OBJ_PAL;
    case CF_ENHMETAFILE: return GetObjectType(data) == OBJ_ENHMETAFILE;
    default: return IsGlobal(data);
  }
}

}  // namespace
}  // namespace lumen::gdi

using namespace lumen::gdi;

BOOL OpenClipboard(HWND owner) {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  // Opening again with the same window succeeds; a different one has to wait until the clipboard
  // is closed.
  if (b.open && b.opener != owner) return FALSE;
  b.open = true;
  b.opener = owner;
  // Must be cleared before Refresh, which keeps the entries as they are while the board is open
  // and changed.
  b.changed = false;
  Refresh(b);
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  if (!b.open) {
    SetLastError(kErrorClipboardNotOpen);
    return FALSE;
  }
  // A session that only read leaves the desktop clipboard untouched.
  if (b.changed) Publish(b);
  b.changed = false;
  b.open = false;
  b.opener = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  if (!b.open) {
    SetLastError(kErrorClipboardNotOpen);
    return FALSE;
  }
  FreeAll(b);
  // Ownership changes here; setting data does not pass it on.
  b.owner = b.opener;
  // Closing now publishes even an empty board, which clears what the desktop held.
  b.changed = true;
  ++b.sequence;
  return TRUE;
}

// On success the handle belongs to the clipboard and the caller must not free it; on failure it is
// still the caller's. Null data is accepted and only announces the format.
HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  if (!b.open) {
    SetLastError(kErrorClipboardNotOpen);
    return nullptr;
  }
  if (format == 0 || !KindFits(format, data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!b.changed) {
    // Setting data without emptying first replaces what another program offered.
    if (!b.entries.empty() && b.entries.front().pending) FreeAll(b);
    b.changed = true;
  }
  if (Entry* e = Find(b, format)) {
    // Setting the same handle again must not free it, as it is about to be stored.
    if (!e->pending && e->data != data) Free(e->format, e->data);
    e->data = data;
    e->pending = false;
  } else {
    b.entries.push_back({format, data, false});
  }
  ++b.sequence;
  return data;
}

// The handle returned stays the clipboard's, whether it was set here, made from another program's
// data or derived.
HANDLE GetClipboardData(UINT format) {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  if (!b.open) {
    SetLastError(kErrorClipboardNotOpen);
    return nullptr;
  }
  if (Entry* e = Find(b, format)) {
    if (e->pending) {
      e->data = Materialize(b, format);
      e->pending = false;
    }
    return e->data;
  }
  std::vector<UINT> formats = Formats(b);
  if (std::find(formats.begin(), formats.end(), format) == formats.end()) return nullptr;
  HANDLE made = Synthesize(b, format);
  // Kept so that a second request returns the same handle and FreeAll releases it. Deriving a
  // format is no change of content, so neither changed nor the sequence moves.
  if (made) b.entries.push_back({format, made, false});
  return made;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  // While the clipboard is open the entries are left alone, so a session sees the same content
  // throughout.
  if (!b.open) Refresh(b);
  std::vector<UINT> formats = Formats(b);
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

UINT EnumClipboardFormats(UINT format) {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  if (!b.open) {
    SetLastError(kErrorClipboardNotOpen);
    return 0;
  }
  std::vector<UINT> formats = Formats(b);
  // Cleared so that a 0 at the end of the list can be told from the 0 for a clipboard that is not
  // open.
  SetLastError(ERROR_SUCCESS);
  if (format == 0) return formats.empty() ? 0 : formats.front();
  auto it = std::find(formats.begin(), formats.end(), format);
  // A format that is not in the list ends the enumeration just as the last one does.
  if (it == formats.end() || ++it == formats.end()) return 0;
  return *it;
}

// Derivable formats count as well: a board with only a bitmap reports 2.
int CountClipboardFormats() {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  if (!b.open) Refresh(b);
  return int(Formats(b).size());
}

UINT RegisterClipboardFormatA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Looks at no more than 256 bytes, enough to tell a name that is too long from one of exactly
  // 255.
  std::string text(name, strnlen(name, kMaxFormatName + 1));
  if (text.size() > kMaxFormatName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  for (size_t i = 0; i < b.names.size(); ++i)
    if (lumen::EqualsAsciiNoCase(b.names[i], text)) return kFirstRegistered + UINT(i);
  // The last number given out is 0xC000 + 0x3FFE = 0xFFFE.
  if (b.names.size() >= 0x3FFF) return 0;
  b.names.push_back(text);
  return kFirstRegistered + UINT(b.names.size() - 1);
}

// Names are kept as UTF-8, so both versions share one table and the length limit counts UTF-8
// bytes. Null is passed on to get the same error.
UINT RegisterClipboardFormatW(LPCWSTR name) {
  if (!name) return RegisterClipboardFormatA(nullptr);
  std::string text = lumen::Utf16ToUtf8(std::u16string_view(name, lumen::Utf16Length(name)));
  return RegisterClipboardFormatA(text.c_str());
}

// Only registered formats have names here. A long name is cut to fit and always terminated, and
// the result leaves the terminator out: "Rich Text" with size 5 gives "Rich" and 4.
int GetClipboardFormatNameA(UINT format, LPSTR name, int size) {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  if (!name || size <= 0 || format < kFirstRegistered || format - kFirstRegistered >= b.names.size()) return 0;
  const std::string& text = b.names[format - kFirstRegistered];
  int n = int(std::min<size_t>(text.size(), size_t(size - 1)));
  std::memcpy(name, text.data(), size_t(n));
  name[n] = 0;
  return n;
}

HWND GetClipboardOwner() {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  return b.owner;
}

HWND GetOpenClipboardWindow() {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  return b.open ? b.opener : nullptr;
}

// Reports the count as it stands, without looking at the desktop first.
DWORD GetClipboardSequenceNumber() {
  Clipboard& b = Board();
  std::lock_guard lock(b.mutex);
  return b.sequence;
}
