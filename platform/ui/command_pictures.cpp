// The pictures of commands: the free icon theme's by name, in every size it ships, and SVG pictures
// of a program's own.
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "ui/command_bars.h"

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

void AddSvg(QIcon* icon, QSvgRenderer* renderer) {
  for (int size : kSvgSizes) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer->render(&painter, QRectF(0, 0, size, size));
    painter.end();
    icon->addPixmap(pixmap);
  }
}

}  // namespace

QIcon ThemeIcon(const char* name) {
  QIcon icon;
  if (!name || !*name) return icon;
  for (int size : kThemeSizes) {
    const QString path = ThemeFile(QString("%1x%1").arg(size), name);
    if (!path.isEmpty()) icon.addFile(path, QSize(size, size));
  }
  if (icon.isNull()) {
    for (const char* scalable : {"scalable", "scalable-up-to-32"}) {
      const QString path = ThemeFile(scalable, name);
      if (path.isEmpty()) continue;
      QSvgRenderer renderer(path);
      if (renderer.isValid()) AddSvg(&icon, &renderer);
      break;
    }
  }
  return icon;
}

QIcon SvgIcon(const QByteArray& svg) {
  QIcon icon;
  QSvgRenderer renderer(svg);
  if (renderer.isValid()) AddSvg(&icon, &renderer);
  return icon;
}
