// A bitmap selected into a device context for the life of the object.
#pragma once

#include "gdi/gdi.h"

namespace lumen::control {

class SelectedBitmap {
 public:
  SelectedBitmap(HDC dc, HBITMAP bitmap) : dc_(dc), old_(bitmap ? SelectObject(dc, bitmap) : nullptr) {}
  ~SelectedBitmap() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectedBitmap(const SelectedBitmap&) = delete;
  SelectedBitmap& operator=(const SelectedBitmap&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace lumen::control
