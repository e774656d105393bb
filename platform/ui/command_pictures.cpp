// The pictures of commands: the free icon theme's by name, in every size it ships, SVG pictures of
// a program's own (each size is read or drawn when it is first shown), and the image manager that
// hands them to the bars.
#include <memory>
#include <vector>

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "gdi/qt_device.h"
#include "ui/command_bars.h"
#include "ui/lazy_icon.h"

namespace {

constexpr const char* kThemeRoot = "/usr/share/icons/Adwaita/";
// The theme's size folders, smallest first; the scalable folders hold SVG files.
constexpr int kThemeSizes[] = {16, 24, 32, 48, 64, 96, 256, 512};
constexpr const char* kThemeFolders[] = {"actions", "legacy",     "mimetypes", "places", "devices", "status",
                                         "ui",      "categories", "apps",      "emblems", "emotes"};
// The sizes an SVG picture is drawn in for bars, menus and lists.
constexpr int kSvgSizes[] = {16, 24, 32, 48};

// The first of the theme's files for the name in one size folder (or "scalable"): the symbolic
// picture, whose look the bars share, before the coloured one.
QString ThemeFile(const QString& size_folder, const char* name) {
  const bool scalable = size_folder.startsWith("scalable");
  const QStringList patterns = scalable ? QStringList{"%1/%2-symbolic.svg", "%1/%2.svg"}
                                        : QStringList{"%1/%2-symbolic.symbolic.png", "%1/%2.png"};
  for (const QString& pattern : patterns) {
    for (const char* folder : kThemeFolders) {
      const QString path = kThemeRoot + size_folder + "/" + pattern.arg(folder, name);
      if (QFile::exists(path)) return path;
    }
  }
  return {};
}

// The sizes of an SVG picture, each drawn when first shown.
std::vector<lumen::ui::LazyPicture> SvgSizes(std::shared_ptr<QSvgRenderer> renderer) {
  std::vector<lumen::ui::LazyPicture> sizes;
  for (int size : kSvgSizes) {
    sizes.push_back({QSize(size, size), [renderer, size] {
                       QPixmap pixmap(size, size);
                       pixmap.fill(Qt::transparent);
                       QPainter painter(&pixmap);
                       painter.setRenderHint(QPainter::Antialiasing);
                       renderer->render(&painter, QRectF(0, 0, size, size));
                       painter.end();
                       return pixmap;
                     }});
  }
  return sizes;
}

// An SVG picture read now, so that one that is no SVG gives a null icon, and drawn later.
QIcon SvgPicture(std::shared_ptr<QSvgRenderer> renderer) {
  return renderer->isValid() ? lumen::ui::LazyIcon(SvgSizes(std::move(renderer))) : QIcon();
}

}  // namespace

QIcon ThemeIcon(const char* name) {
  if (!name || !*name) return {};
  // The files are found now and read when a size of them is first shown.
  std::vector<lumen::ui::LazyPicture> sizes;
  for (int size : kThemeSizes) {
    const QString path = ThemeFile(QString("%1x%1").arg(size), name);
    if (!path.isEmpty()) sizes.push_back({QSize(size, size), [path] { return QPixmap(path); }});
  }
  if (!sizes.empty()) return lumen::ui::LazyIcon(std::move(sizes));
  for (const char* scalable : {"scalable", "scalable-up-to-32"}) {
    const QString path = ThemeFile(scalable, name);
    if (!path.isEmpty()) return SvgPicture(std::make_shared<QSvgRenderer>(path));
  }
  return {};
}

QIcon SvgIcon(const QByteArray& svg) { return SvgPicture(std::make_shared<QSvgRenderer>(svg)); }

CommandImageManager::~CommandImageManager() {
  for (auto& [id, bitmap] : bitmaps_) DeleteObject(bitmap);
}

void CommandImageManager::SetIcon(UINT id, const QIcon& icon) { icons_[id] = icon; }

void CommandImageManager::SetIcons(const std::vector<UINT>& ids, HBITMAP strip) {
  if (!strip) return;
  HDC screen = GetDC(nullptr);
  HDC source = CreateCompatibleDC(screen);
  HDC target = CreateCompatibleDC(screen);
  HGDIOBJ old_source = SelectObject(source, strip);
  for (size_t i = 0; i < ids.size(); ++i) {
    HBITMAP icon = CreateCompatibleBitmap(screen, kButtonImageWidth, kButtonImageHeight);
    if (!icon) continue;
    HGDIOBJ old_target = SelectObject(target, icon);
    BitBlt(target, 0, 0, kButtonImageWidth, kButtonImageHeight, source, static_cast<int>(i) * kButtonImageWidth, 0,
           SRCCOPY);
    SelectObject(target, old_target);
    HBITMAP& slot = bitmaps_[ids[i]];
    if (slot) DeleteObject(slot);
    slot = icon;
    QImage image = lumen::gdi::BitmapToImage(icon).convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = qRgb(GetRValue(mask_), GetGValue(mask_), GetBValue(mask_)) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if ((row[x] & 0xFFFFFF) == mask) row[x] = 0;
      }
    }
    icons_[ids[i]] = QIcon(QPixmap::fromImage(image));
  }
  SelectObject(source, old_source);
  DeleteDC(target);
  DeleteDC(source);
  ReleaseDC(nullptr, screen);
}

QIcon CommandImageManager::Icon(UINT id) const {
  auto found = icons_.find(id);
  return found == icons_.end() ? QIcon() : found->second;
}

HBITMAP CommandImageManager::Bitmap(UINT id) const {
  auto found = bitmaps_.find(id);
  return found == bitmaps_.end() ? nullptr : found->second;
}
