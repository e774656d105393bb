#include "control/markup/markup_context.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "control/core/text_limits.h"
#include "control/markup/markup_manager.h"
#include "control/markup/markup_pictures.h"
#include "control/markup/markup_user_set.h"
#include "kernel/system_colors.h"
#include "ui/winuser.h"

namespace lumen::control {

LOGFONT DefaultMarkupFont() {
  LOGFONT font{};
  font.lfHeight = -16;
  font.lfWeight = 400;
  font.lfCharSet = 1;
  font.lfOutPrecision = 3;
  font.lfClipPrecision = 2;
  font.lfQuality = 1;
  font.lfPitchAndFamily = 0x22;
  std::memcpy(font.lfFaceName, "Arial", 6);
  return font;
}

template <class T>
T* MarkupScratchBuffers::Reserve(std::vector<T>* buffer, size_t count) {
  if (count > buffer->size()) {
    try {
      buffer->resize(count);
    } catch (const std::bad_alloc&) {
      return nullptr;
    } catch (const std::length_error&) {
      return nullptr;
    }
  }
  return buffer->data();
}
template MarkupPoint* MarkupScratchBuffers::Reserve(std::vector<MarkupPoint>*, size_t);
template POINT* MarkupScratchBuffers::Reserve(std::vector<POINT>*, size_t);

CMarkupContext::CMarkupContext(CMarkupFacade* facade, HINSTANCE instance) : Facade(facade) {
  const int colours[] = {COLOR_BTNFACE, COLOR_MENUTEXT, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW};
  for (size_t i = 0; i < SysColors.size(); ++i) SysColors[i] = GetSysColor(colours[i]);
  ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  // The pictures ship with the markup engine; a module given here may hold its own in their place.
  for (size_t i = 0; i < Bitmaps.size(); ++i) {
    const LPCSTR name = MAKEINTRESOURCEA(kBitmapResources[i]);
    Bitmaps[i] = instance ? LoadBitmap(instance, name) : nullptr;
    if (!Bitmaps[i]) Bitmaps[i] = LoadBitmap(MarkupPictureInstance(), name);
  }
  Canvas.reset(new (std::nothrow) CMarkupCanvas(ScreenWidth, ScreenHeight, 24));
  BackgroundDC = CreateCompatibleDC(nullptr);
}

CMarkupContext::~CMarkupContext() {
  for (int i = 0; i < DocumentCount; ++i) {
    delete Documents[i];
    Documents[i] = nullptr;
  }
  DocumentCount = 0;
  Canvas.reset();
  for (HBITMAP& bitmap : Bitmaps) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
  }
  if (BackgroundDC) DeleteDC(BackgroundDC);
  BackgroundDC = nullptr;
}

}  // namespace lumen::control

namespace lumen::control {

namespace {
CMarkupEntity* FindIn(const CMarkupUserSet* set, int32_t handle) {
  if (!set) return nullptr;
  for (int i = 0; i < set->Count; ++i) {
    if (set->Elements[i] && set->Elements[i]->Handle == handle) return set->Elements[i];
  }
  return nullptr;
}
}  // namespace

CMarkupUserSet* CMarkupContext::ActiveUserSet() const {
  CMarkupManager* document = ActiveManager();
  return document ? document->GetUser(document->ActiveUser) : nullptr;
}

CMarkupUserSet* CMarkupContext::UserAt(int user) const {
  CMarkupManager* document = ActiveManager();
  return document ? document->GetUser(user) : nullptr;
}

CMarkupEntity* CMarkupContext::FindElement(int32_t handle) const {
  CMarkupManager* document = ActiveManager();
  if (!document) return nullptr;
  CMarkupUserSet* active = ActiveUserSet();
  if (CMarkupEntity* found = FindIn(active, handle)) return found;
  for (int i = 0; i < document->UserCount; ++i) {
    if (document->Users[i] == active) continue;
    if (CMarkupEntity* found = FindIn(document->Users[i], handle)) return found;
  }
  return nullptr;
}

CMarkupEntity* CMarkupContext::FindActiveUserElement(int32_t handle) const {
  return FindIn(ActiveUserSet(), handle);
}

CMarkupEntity* CMarkupContext::SelectedElement() const {
  if (!Selecting) return nullptr;
  CMarkupUserSet* set = ActiveUserSet();
  return set ? set->GetElement(set->Current) : nullptr;
}

}  // namespace lumen::control
