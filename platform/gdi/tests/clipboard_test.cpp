// The clipboard over Qt's desktop clipboard (the offscreen platform): text, pictures and metafiles
// both ways, the formats made from each other, ownership of the data, and the open/close rules.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstdlib>
#include <cstring>

#include "gdi/gdi.h"
#include "gdi_test_util.h"
#include "testing/test_main.h"

namespace lumen::gdi::test {
namespace {

HWND kWindow = reinterpret_cast<HWND>(uintptr_t(0x1234));
HWND kOther = reinterpret_cast<HWND>(uintptr_t(0x5678));

HGLOBAL Global(const void* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  std::memcpy(GlobalLock(h), data, size);
  GlobalUnlock(h);
  return h;
}

std::vector<uint8_t> Bytes(HANDLE h) {
  std::vector<uint8_t> out(GlobalSize(h));
  if (!out.empty()) std::memcpy(out.data(), GlobalLock(h), out.size());
  GlobalUnlock(h);
  return out;
}

// Puts data on the clipboard the way the control does: open, empty, set, close.
void Put(UINT format, HANDLE data) {
  ASSERT_TRUE(OpenClipboard(kWindow));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_EQ(SetClipboardData(format, data), data);
  ASSERT_TRUE(CloseClipboard());
}

TEST(Clipboard, TextGoesToTheDesktopAndComesBackInBothWidths) {
  const char text[] = "Length\t12.50 mm\r\n";
  HGLOBAL h = Global(text, sizeof text);
  Put(CF_TEXT, h);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
  ASSERT_TRUE(OpenClipboard(kWindow));
  EXPECT_EQ(GetClipboardData(CF_TEXT), h);  // still the clipboard's own block
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_TRUE(wide);
  std::vector<uint8_t> w = Bytes(wide);
  ASSERT_EQ(w.size(), (sizeof text) * 2);
  EXPECT_EQ(w[0], 'L');
  EXPECT_EQ(w[1], 0);
  CloseClipboard();

  // Five wide characters take twelve bytes with their terminator.
  const char16_t five[] = u"Vélo!";
  Put(CF_UNICODETEXT, Global(five, sizeof five));
  ASSERT_TRUE(OpenClipboard(kWindow));
  EXPECT_EQ(GlobalSize(GetClipboardData(CF_UNICODETEXT)), 12u);
  // The narrow text is in the ANSI code page.
  std::vector<uint8_t> narrow = Bytes(GetClipboardData(CF_TEXT));
  EXPECT_EQ(std::string(narrow.begin(), narrow.end()), std::string("V\xE9lo!\0", 6));
  CloseClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf16(five));
}

TEST(Clipboard, TextFromAnotherProgramIsOffered) {
  QGuiApplication::clipboard()->setText(QStringLiteral("äußerst"));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  ASSERT_TRUE(OpenClipboard(kWindow));
  std::vector<uint8_t> narrow = Bytes(GetClipboardData(CF_TEXT));
  EXPECT_EQ(std::string(narrow.begin(), narrow.end()), std::string("\xE4u\xDF" "erst\0", 8));
  HANDLE first = GetClipboardData(CF_TEXT);
  EXPECT_EQ(GetClipboardData(CF_TEXT), first);  // made once, then kept
  CloseClipboard();
}

// A 3 x 2 bottom-up 24-bit DIB: red, green, blue over white, black, grey.
std::vector<uint8_t> SmallDib() {
  std::vector<uint8_t> dib(40 + 2 * 12, 0);
  BITMAPINFOHEADER h{40, 3, 2, 1, 24, BI_RGB, 24, 0, 0, 0, 0};
  std::memcpy(dib.data(), &h, 40);
  const uint8_t rows[2][9] = {{255, 255, 255, 0, 0, 0, 128, 128, 128}, {0, 0, 255, 0, 255, 0, 255, 0, 0}};
  std::memcpy(dib.data() + 40, rows[0], 9);
  std::memcpy(dib.data() + 52, rows[1], 9);
  return dib;
}

TEST(Clipboard, PicturesGoBothWaysAsDibsAndBitmaps) {
  std::vector<uint8_t> dib = SmallDib();
  Put(CF_DIB, Global(dib.data(), dib.size()));
  QImage image = QGuiApplication::clipboard()->image();
  ASSERT_EQ(image.size(), QSize(3, 2));
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(2, 1), qRgb(128, 128, 128));
  ASSERT_TRUE(OpenClipboard(kWindow));
  HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_TRUE(bitmap);
  BITMAP bm;
  ASSERT_TRUE(GetObjectA(bitmap, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  CloseClipboard();

  // A picture another program copied: a DIB of its size and pixels.
  QImage other(4, 3, QImage::Format_RGB32);
  other.fill(qRgb(10, 20, 30));
  other.setPixel(0, 0, qRgb(200, 100, 50));
  QGuiApplication::clipboard()->setImage(other);
  ASSERT_TRUE(OpenClipboard(kWindow));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  std::vector<uint8_t> got = Bytes(GetClipboardData(CF_DIB));
  ASSERT_GE(got.size(), 40u + 3 * 12);
  BITMAPINFOHEADER h;
  std::memcpy(&h, got.data(), 40);
  EXPECT_EQ(h.biWidth, 4);
  EXPECT_EQ(h.biHeight, 3);
  EXPECT_EQ(h.biBitCount, 24);
  // The top row is the last in a bottom-up DIB: blue, green, red of pixel (0, 0).
  const uint8_t* top = got.data() + 40 + 2 * 12;
  EXPECT_EQ(top[0], 50);
  EXPECT_EQ(top[1], 100);
  EXPECT_EQ(top[2], 200);
  CloseClipboard();
}

TEST(Clipboard, PicturesLargerThanABitmapMayBeGiveNoDibOrBitmap) {
  // 20000 x 20000 would be a DIB of 1.2 GB, 300000 pixels a row is wider than a bitmap may be.
  for (QSize size : {QSize(20000, 20000), QSize(300000, 2)}) {
    QImage picture(size, QImage::Format_Mono);
    ASSERT_FALSE(picture.isNull());
    picture.fill(0);
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(OpenClipboard(kWindow));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr) << size.width();
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr) << size.width();
    CloseClipboard();
  }
}

TEST(Clipboard, MetafilesTravelAsEmfWithAPictureBeside) {
  HDC rec = CreateEnhMetaFileA(nullptr, nullptr, nullptr, "Lumener\0\0");
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(rec, red);
  Rectangle(rec, 0, 0, 30, 20);
  SelectObject(rec, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  HENHMETAFILE mf = CloseEnhMetaFile(rec);
  std::vector<uint8_t> bits(GetEnhMetaFileBits(mf, 0, nullptr));
  GetEnhMetaFileBits(mf, UINT(bits.size()), bits.data());
  Put(CF_ENHMETAFILE, mf);
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(md);
  QByteArray emf = md->data(QStringLiteral("image/x-emf"));
  EXPECT_EQ(std::vector<uint8_t>(emf.begin(), emf.end()), bits);
  QImage picture = qvariant_cast<QImage>(md->imageData());
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), qRgb(255, 0, 0));

  // An EMF another program offers becomes a metafile handle of the same bits.
  auto* offered = new QMimeData;
  offered->setData(QStringLiteral("image/x-emf"), emf);
  QGuiApplication::clipboard()->setMimeData(offered);
  ASSERT_TRUE(OpenClipboard(kWindow));
  auto got = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  ASSERT_TRUE(got);
  std::vector<uint8_t> back(GetEnhMetaFileBits(got, 0, nullptr));
  GetEnhMetaFileBits(got, UINT(back.size()), back.data());
  EXPECT_EQ(back, bits);
  CloseClipboard();
}

TEST(Clipboard, TheClipboardOwnsWhatIsSetAndFreesItWhenEmptied) {
  const char text[] = "owned";
  HGLOBAL h = Global(text, sizeof text);
  HPALETTE palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  ASSERT_TRUE(OpenClipboard(kWindow));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, h);
  struct {
    WORD version, count;
    PALETTEENTRY e[2];
  } lp{0x300, 2, {{1, 2, 3, 0}, {4, 5, 6, 0}}};
  HPALETTE own = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
  EXPECT_EQ(SetClipboardData(CF_PALETTE, own), own);
  EXPECT_EQ(SetClipboardData(CF_BITMAP, palette), nullptr);  // a handle of the wrong kind
  EXPECT_EQ(GetClipboardOwner(), kWindow);
  // The formats in the order they were set, then what the clipboard makes from them.
  EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), CF_PALETTE);
  EXPECT_EQ(EnumClipboardFormats(CF_PALETTE), CF_UNICODETEXT);
  EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), 0u);
  EXPECT_EQ(GetClipboardData(CF_PALETTE), own);
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
  EXPECT_EQ(GetObjectType(own), 0u);
  EXPECT_TRUE(CloseClipboard());
}

TEST(Clipboard, OpenCloseRules) {
  ASSERT_TRUE(OpenClipboard(kWindow));
  EXPECT_FALSE(OpenClipboard(kOther));  // another window has it open
  EXPECT_EQ(GetOpenClipboardWindow(), kWindow);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(SetClipboardData(CF_TEXT, Global("x", 2)), nullptr);  // not open
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(EnumClipboardFormats(0), 0u);
  EXPECT_TRUE(OpenClipboard(kOther));
  EXPECT_TRUE(CloseClipboard());
}

TEST(Clipboard, RegisteredFormatsKeepTheirNumberAndTravelAsBytes) {
  UINT a = RegisterClipboardFormatA("Lumen Markup");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatA("LUMEN markup"), a);
  EXPECT_NE(RegisterClipboardFormatA("Lumen Markup 2"), a);
  EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
  char name[32];
  EXPECT_EQ(GetClipboardFormatNameA(a, name, sizeof name), 12);
  EXPECT_STREQ(name, "Lumen Markup");
  const uint8_t payload[5] = {1, 2, 0, 4, 5};
  Put(a, Global(payload, sizeof payload));
  // Another program's copy of the same format comes back as bytes.
  QByteArray bytes(reinterpret_cast<const char*>(payload), 5);
  auto* offered = new QMimeData;
  offered->setData(QStringLiteral("application/x-qt-windows-mime;value=\"Lumen Markup\""), bytes);
  QGuiApplication::clipboard()->setMimeData(offered);
  ASSERT_TRUE(IsClipboardFormatAvailable(a));
  ASSERT_TRUE(OpenClipboard(kWindow));
  EXPECT_EQ(Bytes(GetClipboardData(a)), std::vector<uint8_t>(payload, payload + 5));
  CloseClipboard();
}

}  // namespace
}  // namespace lumen::gdi::test

int main(int argc, char** argv) {
  // The desktop clipboard of Qt's offscreen platform: no display is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return lumen::testing::RunAllTests();
}
