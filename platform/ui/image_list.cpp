#include "ui/image_list.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#include "gdi/top_down_dib.h"
#include "gdi/qt_device.h"

struct _IMAGELIST {
  int cx = 0, cy = 0;
  UINT flags = 0;
  // Counts replacements, so that a list view showing the pictures knows to show them anew.
  unsigned generation = 0;
  std::mutex mutex;
  std::vector<QImage> pictures;
  std::vector<unsigned> versions;  // by picture: the generation it was last replaced in
};

namespace lumen::ui::detail {
namespace {

// The live lists, so that a stale handle is refused rather than followed.
std::mutex g_lists_mutex;
std::set<HIMAGELIST>& Lists() {
  static std::set<HIMAGELIST> lists;
  return lists;
}

// Runs `work` on the list under its lock while the list is known to be alive.
template <typename Work>
auto WithList(HIMAGELIST list, Work work, decltype(work(*list)) failed) {
  std::lock_guard lists(g_lists_mutex);
  if (!list || !Lists().count(list)) return failed;
  std::lock_guard lock(list->mutex);
  return work(*list);
}

int AddPictures(_IMAGELIST& list, QImage image, const COLORREF* mask) {
  if (image.isNull() || list.cx <= 0 || list.cy <= 0) return -1;
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (mask && (list.flags & ILC_MASK)) {
    const QRgb key = qRgb(GetRValue(*mask), GetGValue(*mask), GetBValue(*mask));
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
      }
    }
  }
  const int first = static_cast<int>(list.pictures.size());
  const int count = std::max(1, image.width() / list.cx);
  for (int i = 0; i < count; ++i) {
    QImage picture(list.cx, list.cy, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const QImage part = image.copy(i * list.cx, 0, list.cx, list.cy);
    for (int y = 0; y < std::min(list.cy, part.height()); ++y) {
      std::copy_n(reinterpret_cast<const QRgb*>(part.constScanLine(y)), std::min(list.cx, part.width()),
                  reinterpret_cast<QRgb*>(picture.scanLine(y)));
    }
    list.pictures.push_back(std::move(picture));
    list.versions.push_back(0);
  }
  return first;
}

}  // namespace

bool ImageListPicture(HIMAGELIST list, int index, QImage* picture) {
  return WithList(list, [&](_IMAGELIST& l) {
    if (index < 0 || index >= static_cast<int>(l.pictures.size())) return false;
    *picture = l.pictures[index];
    return true;
  }, false);
}

int ImageListAddPicture(HIMAGELIST list, const QImage& picture) {
  return WithList(list, [&](_IMAGELIST& l) {
    if (picture.isNull() || l.cx <= 0 || l.cy <= 0) return -1;
    return AddPictures(l, picture.copy(0, 0, l.cx, l.cy), nullptr);
  }, -1);
}

unsigned ImageListGeneration(HIMAGELIST list) {
  return WithList(list, [](_IMAGELIST& l) { return l.generation; }, 0u);
}

unsigned ImageListVersion(HIMAGELIST list, int index) {
  return WithList(list, [&](_IMAGELIST& l) {
    return index >= 0 && index < static_cast<int>(l.versions.size()) ? l.versions[static_cast<size_t>(index)] : 0u;
  }, 0u);
}

}  // namespace lumen::ui::detail

using lumen::ui::detail::WithList;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  (void)grow;
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
  auto* list = new _IMAGELIST;
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  list->pictures.reserve(static_cast<size_t>(std::clamp(initial, 0, 4096)));
  std::lock_guard lists(lumen::ui::detail::g_lists_mutex);
  lumen::ui::detail::Lists().insert(list);
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  {
    std::lock_guard lists(lumen::ui::detail::g_lists_mutex);
    if (!list || !lumen::ui::detail::Lists().erase(list)) return FALSE;
  }
  delete list;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  return WithList(list, [](_IMAGELIST& l) { return static_cast<int>(l.pictures.size()); }, 0);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask) {
  // The bitmap is read before the lock: reading it may take the drawing layer's own locks.
  QImage picture = lumen::gdi::BitmapToImage(image);
  return WithList(list, [&](_IMAGELIST& l) { return lumen::ui::detail::AddPictures(l, picture, &mask); }, -1);
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  (void)mask;
  QImage picture = lumen::gdi::BitmapToImage(image);
  return WithList(list, [&](_IMAGELIST& l) { return lumen::ui::detail::AddPictures(l, picture, nullptr); }, -1);
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask) {
  (void)mask;
  QImage picture = lumen::gdi::BitmapToImage(image);
  return WithList(list, [&](_IMAGELIST& l) {
    if (index < 0 || index >= static_cast<int>(l.pictures.size()) || picture.isNull()) return FALSE;
    QImage replaced(l.cx, l.cy, QImage::Format_ARGB32);
    replaced.fill(Qt::transparent);
    const QImage part = picture.convertToFormat(QImage::Format_ARGB32).copy(0, 0, l.cx, l.cy);
    for (int y = 0; y < std::min(l.cy, part.height()); ++y) {
      std::copy_n(reinterpret_cast<const QRgb*>(part.constScanLine(y)), std::min(l.cx, part.width()),
                  reinterpret_cast<QRgb*>(replaced.scanLine(y)));
    }
    l.pictures[static_cast<size_t>(index)] = std::move(replaced);
    l.versions[static_cast<size_t>(index)] = ++l.generation;
    return TRUE;
  }, FALSE);
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  return WithList(list, [&](_IMAGELIST& l) {
    if (cx) *cx = l.cx;
    if (cy) *cy = l.cy;
    return TRUE;
  }, FALSE);
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  if (style & ~ILD_TRANSPARENT) return FALSE;
  QImage picture;
  if (!lumen::ui::detail::ImageListPicture(list, index, &picture) || picture.isNull()) return FALSE;
  picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  void* bits = nullptr;
  HBITMAP bitmap = lumen::gdi::CreateTopDownDib(dc, picture.width(), picture.height(), 32, &bits);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return FALSE;
  }
  // Premultiplied ARGB32 lies in memory as the blue, green, red, alpha bytes the blend reads.
  for (int row = 0; row < picture.height(); ++row) {
    std::copy_n(picture.constScanLine(row), picture.width() * 4, static_cast<uchar*>(bits) + row * picture.width() * 4);
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL drawn = AlphaBlend(dc, x, y, picture.width(), picture.height(), memory, 0, 0, picture.width(),
                                picture.height(), blend);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return drawn;
}
