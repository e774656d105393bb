#include "control/markup/markup_context.h"

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "control/core/text_limits.h"
#include "control/markup/markup_facade.h"
#include "control/markup/markup_manager.h"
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

CMarkupUserSet::CMarkupUserSet(CMarkupContext* context, CMarkupManager* document, std::string_view name)
    : Context(context), Document(document), Name(name) {
  CutUtf8(&Name, kNameBytes - 1);
}

CMarkupUserSet::~CMarkupUserSet() {
  for (int i = 0; i < Count; ++i) delete Elements[i];
}

CMarkupEntity* CMarkupUserSet::AddElement(CMarkupEntity* element) {
  if (!element) return nullptr;
  if (Count >= kMaxElements) {
    delete element;
    return nullptr;
  }
  Elements[Count++] = element;
  return element;
}

void CMarkupUserSet::OnMouse(HDC, int32_t, int16_t, int16_t, const MarkupPoint&) {}

int CMarkupUserSet::HitTestHover(HDC, int force_pick, int* type, int* layer, const MarkupPoint& point,
                                 int* has_link) {
  if (!Visible) return -1;
  for (int i = 0; i < Count; ++i) {
    const CMarkupEntity* e = Elements[i];
    if (!e || e->IsDeleted) continue;
    // The element's box stands in for its drawn bounds.
    if (point.x < std::fmin(e->Corner1.x, e->Corner2.x) || point.x > std::fmax(e->Corner1.x, e->Corner2.x) ||
        point.y < std::fmin(e->Corner1.y, e->Corner2.y) || point.y > std::fmax(e->Corner1.y, e->Corner2.y))
      continue;
    const bool note_or_link = (e->Type == 5 && e->SubType == 2) || e->Type == 6;
    if (!force_pick && !note_or_link && e->Hyperlink.empty()) continue;
    *type = e->Type;
    *layer = e->Layer;
    if (force_pick || note_or_link) {
      if (Context->Facade) Context->Facade->OnElementPicked(e->Handle);
    } else {
      *has_link = 1;
    }
    return i;
  }
  return -1;
}

int CMarkupUserSet::Draw(HDC, int) { return 1; }
void CMarkupUserSet::DrawToSinkAll(IUnknown*) {}
void CMarkupUserSet::DrawSnapMark(HDC, int32_t, int16_t, COLORREF, int32_t, int32_t) {}
int CMarkupUserSet::Undo() { return 0; }

int CMarkupUserSet::EndEdit() {
  const int was_active = Context->Creating || Context->Selecting ? 1 : 0;
  Context->Creating = Context->Selecting = 0;
  return was_active;
}

void CMarkupUserSet::DeleteSelected() {}
void CMarkupUserSet::DeleteByHandle(int32_t) {}
void CMarkupUserSet::AttachCaption(int32_t, std::string_view) {}
void CMarkupUserSet::PushSelected(int32_t) {}
void CMarkupUserSet::PushElement(int32_t, int32_t) {}
void CMarkupUserSet::ApplyUserName() {}
void CMarkupUserSet::ApplyTextFont() {}
void CMarkupUserSet::ApplyOtherFont() {}
void CMarkupUserSet::ApplyColor() {}
void CMarkupUserSet::ApplyLayer() {}
void CMarkupUserSet::ApplyWidth() {}
void CMarkupUserSet::DuplicateSelected() {}
int CMarkupUserSet::PasteFromClipboard() { return 0; }
void CMarkupUserSet::AddElementFromRect(double, double, double, double) {}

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
  for (size_t i = 0; i < Bitmaps.size(); ++i)
    Bitmaps[i] = instance ? LoadBitmap(instance, MAKEINTRESOURCEA(kBitmapResources[i])) : nullptr;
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
  return set ? set->GetElement(set->CurrentIndex) : nullptr;
}

}  // namespace lumen::control
