// What the list view reads of an image list: its pictures by index, taken under the list's lock.
#pragma once

#include <QImage>

#include "ui/commctrl.h"

namespace lumen::ui::detail {

// A copy of picture `index`; false for a handle that is no live image list or an index beyond it.
bool ImageListPicture(HIMAGELIST list, int index, QImage* picture);
// Adds a picture with its own transparency, cut to the list's size; its index, or -1.
int ImageListAddPicture(HIMAGELIST list, const QImage& picture);
// How often pictures of the list were replaced; 0 for a handle that is no live image list.
unsigned ImageListGeneration(HIMAGELIST list);
// The generation in which picture `index` was last replaced (0: never, or no such picture).
unsigned ImageListVersion(HIMAGELIST list, int index);

}  // namespace lumen::ui::detail
