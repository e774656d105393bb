#include "ui/lazy_icon.h"

#include <algorithm>
#include <map>
#include <memory>

#include <QIconEngine>
#include <QPainter>

namespace lumen::ui {
namespace {

// The pictures of one icon, shared by its copies, and those made so far, each as an icon of its own.
struct LazyPictures {
  std::vector<LazyPicture> pictures;
  std::map<size_t, QIcon> made;
};

int Area(const QSize& size) { return size.width() * size.height(); }

class LazyIconEngine final : public QIconEngine {
 public:
  explicit LazyIconEngine(std::shared_ptr<LazyPictures> pictures) : pictures_(std::move(pictures)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    IconFor(rect.size() * ratio).paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return IconFor(size).actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return IconFor(size).pixmap(size, 1.0, mode, state);
  }
  QIconEngine* clone() const override { return new LazyIconEngine(pictures_); }
  QString key() const override { return QStringLiteral("LazyIconEngine"); }
  bool isNull() override { return pictures_->pictures.empty(); }
  // As a QIcon of pixmaps answers: the sizes of the normal pictures only.
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode != QIcon::Normal || state != QIcon::Off) return sizes;
    for (const LazyPicture& picture : pictures_->pictures) sizes.push_back(picture.size);
    return sizes;
  }

 private:
  // The choice QIcon's own pixmap engine makes, pair by pair in the order the pictures were added.
  size_t BestFor(const QSize& size) const {
    const std::vector<LazyPicture>& pictures = pictures_->pictures;
    const int wanted = Area(size);
    size_t best = 0;
    for (size_t i = 1; i < pictures.size(); ++i) {
      const int a = Area(pictures[i].size), b = Area(pictures[best].size);
      const int chosen = std::min(a, b) >= wanted ? std::min(a, b) : std::max(a, b);
      if (chosen == a) best = i;
    }
    return best;
  }
  QIcon IconFor(const QSize& size) {
    if (pictures_->pictures.empty()) return {};
    const size_t best = BestFor(size);
    auto [slot, fresh] = pictures_->made.try_emplace(best);
    if (fresh) {
      const QPixmap picture = pictures_->pictures[best].make();
      if (!picture.isNull()) slot->second.addPixmap(picture);
    }
    return slot->second;
  }

  std::shared_ptr<LazyPictures> pictures_;
};

}  // namespace

QIcon LazyIcon(std::vector<LazyPicture> pictures) {
  if (pictures.empty()) return {};
  auto shared = std::make_shared<LazyPictures>();
  shared->pictures = std::move(pictures);
  return QIcon(new LazyIconEngine(std::move(shared)));
}

}  // namespace lumen::ui
