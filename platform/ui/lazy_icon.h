// Icons whose pictures are read or drawn only when a size of them is first shown: a frame gives every
// one of its commands a picture, but only the few on its visible bars are drawn at start.
#pragma once

#include <functional>
#include <vector>

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace lumen::ui {

// One size of a picture and how to make it (read a file, draw an SVG).
struct LazyPicture {
  QSize size;
  std::function<QPixmap()> make;
};

// An icon of these pictures. A size asked for is answered by the picture a QIcon holding all of them
// would choose (the smallest at least as large, else the largest); that picture is made the first
// time it is chosen and then shows as a QIcon of it does, in every mode and state. Null when there
// are no pictures.
QIcon LazyIcon(std::vector<LazyPicture> pictures);

}  // namespace lumen::ui
