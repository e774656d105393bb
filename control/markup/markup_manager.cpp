#include "control/markup/markup_manager.h"

#include "control/markup/markup_file_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "control/content/document_file.h"
#include "control/core/text_limits.h"
#include "control/markup/markup_file_io.h"
#include "control/markup/markup_user_set.h"
#include "gdi/top_down_dib.h"
#include "kernel/files.h"
#include "kernel/paths.h"

namespace lumen::control {

namespace {

void Store(std::string* field, std::string_view text, size_t capacity) {
  field->assign(text);
  CutUtf8(field, capacity - 1);
}

// An existing file (not a folder) of that Windows or native name.
bool IsFile(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The mirror of one axis inside the extents when its direction is -1.
double Mirrored(double value, int32_t direction, double size) { return direction == -1 ? size - value : value; }

}  // namespace

CMarkupManager::CMarkupManager(CMarkupContext* context, std::string_view key) : Context(context) {
  Store(&Key, key, kKeyBytes);
  HDC screen = GetDC(nullptr);
  FitBackground(GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES));
  ReleaseDC(nullptr, screen);
}

CMarkupManager::~CMarkupManager() {
  for (int i = 0; i < UserCount; ++i) delete Users[i];
  delete Consolidation;
  ReleaseBackground();
}

bool CMarkupManager::FitBackground(int width, int height) {
  if (width <= 0 || height <= 0) return Background != nullptr;
  if (Background && BackgroundWidth >= width && BackgroundHeight >= height) return true;
  width = std::max(width, BackgroundWidth);
  height = std::max(height, BackgroundHeight);
  // 32 bits, rows top-down: the kind of picture the view's page image is, so that the copies
  // between them move rows instead of converting every pixel.
  void* bits = nullptr;
  HBITMAP fresh = lumen::gdi::CreateTopDownDib(nullptr, width, height, 32, &bits);
  if (!fresh) return false;
  HDC shared = Context ? Context->BackgroundDC : nullptr;
  const bool selected = shared && Background && GetCurrentObject(shared, OBJ_BITMAP) == Background;
  ReleaseBackground();
  Background = fresh;
  BackgroundWidth = width;
  BackgroundHeight = height;
  if (selected) SelectObject(shared, Background);
  return true;
}

void CMarkupManager::ReleaseBackground() {
  if (!Background) return;
  // A bitmap still selected into the shared background DC cannot be deleted: the stock bitmap every
  // new memory DC holds takes its place there first.
  HDC shared = Context ? Context->BackgroundDC : nullptr;
  if (shared && GetCurrentObject(shared, OBJ_BITMAP) == Background) {
    HDC fresh = CreateCompatibleDC(nullptr);
    SelectObject(shared, GetCurrentObject(fresh, OBJ_BITMAP));
    DeleteDC(fresh);
  }
  DeleteObject(Background);
  Background = nullptr;
  BackgroundWidth = BackgroundHeight = 0;
}

// --- Users ---

CMarkupUserSet* CMarkupManager::AddUser(std::string_view name) {
  if (UserCount >= kMaxUsers) return nullptr;
  auto* user = new (std::nothrow) CMarkupUserSet(Context, this, name);
  if (!user) return nullptr;
  Users[UserCount] = user;
  ActiveUser = UserCount++;
  return user;
}

void CMarkupManager::RemoveUser(int index) {
  if (index < 0 || index >= UserCount) return;
  delete Users[index];
  for (int i = index; i + 1 < UserCount; ++i) Users[i] = Users[i + 1];
  Users[--UserCount] = nullptr;
  if (ActiveUser >= index && ActiveUser > 0) --ActiveUser;
}

void CMarkupManager::CreateConsolidationUser(std::string_view name) {
  if (!Consolidation) Consolidation = new (std::nothrow) CMarkupUserSet(Context, this, name);
}

void CMarkupManager::LoadMarkup(CDocumentFile* document, int) {
  TakeDocumentGeometry(document);
  if (document && !Loaded) {
    Loaded = 1;
    LoadMarkupFiles(*this);
    return;
  }
  Loaded = 1;
  for (int i = 0; i < UserCount; ++i) {
    if (Users[i]->Name == Context->UserName) {
      ActiveUser = static_cast<int16_t>(i);
      return;
    }
  }
  AddUser(Context->UserName);
}

void CMarkupManager::TakeDocumentGeometry(CDocumentFile* document) {
  Document = document;
  if (!document) return;
  document->GetMediaBox(&MediaMinX, &MediaMinY, &MediaMinZ, &MediaMaxX, &MediaMaxY, &MediaMaxZ);
  int x = 1, y = 0, z = 1;
  document->GetAxisDirections(&x, &y, &z);
  // A zero x or z direction counts as +1; the y value is a flag for a mirrored axis.
  DirectionX = x < 0 ? -1 : 1;
  DirectionY = y != 0 ? -1 : 1;
  DirectionZ = z < 0 ? -1 : 1;
  SizeX = MediaMaxX - MediaMinX;
  SizeY = MediaMaxY - MediaMinY;
  SizeZ = MediaMaxZ - MediaMinZ;
  Is3D = document->Is3DModel ? 1 : 0;
  Scale = document->UnitScale;
  OrigoX = document->OriginX;
  OrigoY = document->OriginY;
  LoadedLayout = document->CurrentLayout;
  std::string page_name;
  document->GetPageName(document->CurrentPage, &page_name);
  if (!page_name.empty()) Store(&ViewName, page_name, kViewNameBytes);
}

// --- Conversions ---

void CMarkupManager::DrawingToMarkup(MarkupPoint* p) const {
  p->x = Mirrored(p->x, DirectionX, SizeX) + Context->OriginX;
  p->y = Mirrored(p->y, DirectionY, SizeY) + Context->OriginY;
  p->z = Mirrored(p->z, DirectionZ, SizeZ);
}

void CMarkupManager::MarkupToDrawing(MarkupPoint* p) const {
  p->x = Mirrored(p->x - Context->OriginX, DirectionX, SizeX);
  p->y = Mirrored(p->y - Context->OriginY, DirectionY, SizeY);
  p->z = Mirrored(p->z, DirectionZ, SizeZ);
}

// Markup on a 3D model is kept in view pixels, as the mouse gave it: it lies on the window, not on
// the model, so neither the drawing's axes nor its transform apply.
void CMarkupManager::PixelsToMarkup(MarkupPoint* p) const {
  if (Is3D) return;
  if (Document) Document->ScreenToWorldExact(&p->x, &p->y, &p->z);
  DrawingToMarkup(p);
}

void CMarkupManager::MarkupToPixels(MarkupPoint* p) const {
  if (Is3D) return;
  MarkupToDrawing(p);
  p->z = 0.0;
  if (Document) Document->WorldToScreenExact(&p->x, &p->y, &p->z);
}

MarkupPoint CMarkupManager::ViewToMarkup(const MarkupPoint& point) const {
  MarkupPoint converted = point;
  PixelsToMarkup(&converted);
  return converted;
}

MarkupPoint CMarkupManager::MarkupToView(const MarkupPoint& point) const {
  MarkupPoint converted = point;
  MarkupToPixels(&converted);
  return converted;
}

double CMarkupManager::PixelsToLength(double length) const {
  return !Is3D && Document && Document->Zoom != 0.0 ? length / Document->Zoom : length;
}

double CMarkupManager::LengthToPagePixelsY(double length) const {
  return !Is3D && Document ? length * Document->DrawScaleY : length;
}

void CMarkupManager::FlipY(MarkupPoint* p) const { p->y = SizeY - p->y; }

// On an axis that runs as the drawing does, the page starts at the media minimum; on a mirrored axis
// (v = size - drawing value) it starts at minus the media minimum, so that value is added instead.
// Either way the host gets the distance from the page edge where the markup axis begins, in the
// document's units. 3D markup is in view pixels and stays so.
void CMarkupManager::PageBounds(const MarkupPoint& low, const MarkupPoint& high, double* x1, double* y1, double* x2,
                                double* y2) const {
  const double shift_x = Is3D ? 0.0 : (DirectionX == -1 ? MediaMinX : -MediaMinX);
  const double shift_y = Is3D ? 0.0 : (DirectionY == -1 ? MediaMinY : -MediaMinY);
  *x1 = low.x + shift_x;
  *y1 = low.y + shift_y;
  *x2 = high.x + shift_x;
  *y2 = high.y + shift_y;
}

// --- Drawing ---

int CMarkupManager::Draw(HDC dc, COLORREF background, int background_flag) {
  BackgroundColor = background;
  if (UserCount <= 0) return 0;
  ForEachSetInDrawingOrder([&](CMarkupUserSet* set) { set->Draw(dc, background_flag); });
  return 1;
}

void CMarkupManager::DrawToSinkAll(IUnknown* sink) {
  for (int i = 0; i < UserCount; ++i) Users[i]->DrawToSinkAll(sink);
}

void CMarkupManager::DrawSnapMark(HDC dc, int32_t show, int16_t shape, COLORREF color, int32_t x, int32_t y) {
  if (CMarkupUserSet* set = ActiveSet()) set->DrawSnapMark(dc, show, shape, color, x, y);
}

// --- Mouse ---

void CMarkupManager::OnMouse(HDC dc, int32_t key, int16_t event, int16_t flags, int point_is_drawing,
                             MarkupPoint point) {
  if (UserCount <= 0) return;
  if (!Is3D) {
    if (point_is_drawing) {
      DrawingToMarkup(&point);
    } else {
      PixelsToMarkup(&point);
    }
  }
  constexpr int16_t kNoInputTool = 11, kSelectionTool = 10, kTextTool = 5;
  if (Context->ToolType != kNoInputTool) {
    if (CMarkupUserSet* set = ActiveSet()) set->OnMouse(dc, key, event, flags, point);
    NoteElementCount();
  }
  if (Context->ToolType != kSelectionTool && Context->ToolType != kTextTool) HoverStep(dc, event, point);
}

void CMarkupManager::HoverStep(HDC dc, int16_t event, const MarkupPoint& point) {
  int type = 0, layer = 0, has_link = 0;
  const int index = HitTestHoverAll(dc, &type, &layer, point, &has_link);
  CMarkupUserSet* set = index >= 0 ? GetUser(HoverUser) : nullptr;
  const CMarkupEntity* e = set ? set->GetElement(index) : nullptr;
  const bool link_icon = e && e->Type == 6;
  const bool text_kind = e && e->Type == 5;
  const bool hyperlink = e && !e->Hyperlink.empty();
  if (!link_icon && !text_kind && !hyperlink) {
    if (HoverActive) {
      Context->ActionCode = 2;
      HoverActive = 0;
    }
    return;
  }
  constexpr int16_t kRelease = 2;
  Context->ActionCode = 1;
  HoverActive = 1;
  if (link_icon) {
    // Hovering shows the link as written; only a click looks for the file it names.
    Store(&Context->HoverText, event == kRelease ? LinkTarget(e->Text) : e->Text, CMarkupContext::kHoverTextBytes);
    // The view's tooltip shows the current text: the link's, not what a note hovered before left.
    Store(&Context->CurText, Context->HoverText, CMarkupContext::kCurTextBytes);
    Context->HoverFlag = 1;
  }
  if (hyperlink) {
    Store(&Context->HoverText, e->Hyperlink, CMarkupContext::kHoverTextBytes);
    Store(&Context->CurText, e->Hyperlink, CMarkupContext::kCurTextBytes);
    Context->HoverFlag = 1;
  }
  if (text_kind) Store(&Context->CurText, hyperlink ? e->Hyperlink : e->Text, CMarkupContext::kCurTextBytes);
  if (event != kRelease) return;
  if (link_icon || hyperlink) {
    Store(&Context->CurText, Context->HoverText, CMarkupContext::kCurTextBytes);
    Context->ActionCode = 3;
  } else {
    Store(&Context->CurText, e->Text, CMarkupContext::kCurTextBytes);
    Context->TextStamp = e->Created;
    Context->ActionCode = 5;
  }
}

std::string CMarkupManager::LinkTarget(const std::string& text) const {
  if (text.empty() || IsFile(text)) return text;
  const PathParts link = SplitPath(text);
  if (link.fname.empty() && link.ext.empty()) return text;
  const PathParts document = SplitPath(Key);
  std::string beside = MakePath(document.drive, document.dir, link.fname, link.ext);
  return IsFile(beside) ? beside : text;
}

int CMarkupManager::HitTestHoverAll(HDC dc, int* type, int* layer, const MarkupPoint& point, int* has_link) {
  ScopedHoverTest quiet(Context);
  HoverElement = HoverUser = -1;
  auto test = [&](int user) {
    const int found = Users[user]->HitTestHover(dc, 0, type, layer, point, has_link);
    if (found < 0) return false;
    HoverElement = found;
    HoverUser = user;
    return true;
  };
  if (ActiveSet() && test(ActiveUser)) return HoverElement;
  for (int i = 0; i < UserCount; ++i)
    if (i != ActiveUser && test(i)) return HoverElement;
  return -1;
}

int CMarkupManager::GetHoverText(HDC dc, const MarkupPoint& point) {
  ScopedHoverTest quiet(Context);
  for (int i = 0; i < UserCount; ++i) {
    if (i == ActiveUser) continue;
    int type = 0, layer = 0, has_link = 0;
    if (Users[i]->HitTestHover(dc, 1, &type, &layer, point, &has_link) < 0) continue;
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), ", layer %d", layer + 1);
    Store(&Context->HoverText, Users[i]->Name + suffix, CMarkupContext::kHoverTextBytes);
    return 1;
  }
  return 0;
}

// --- Forwarded to the active set ---

void CMarkupManager::NoteElementCount() {
  const CMarkupUserSet* set = ActiveSet();
  HasElements = set && set->Count > 0 ? 1 : 0;
}

void CMarkupManager::Undo() {
  if (CMarkupUserSet* set = ActiveSet()) {
    set->Undo();
    NoteElementCount();
  }
}

void CMarkupManager::EndEdit() {
  if (CMarkupUserSet* set = ActiveSet()) {
    set->EndEdit();
    NoteElementCount();
  }
}

void CMarkupManager::PasteFromClipboard() {
  if (CMarkupUserSet* set = ActiveSet()) {
    set->PasteFromClipboard();
    NoteElementCount();
  }
}

void CMarkupManager::DeleteSelected() {
  if (CMarkupUserSet* set = ActiveSet()) set->DeleteSelected();
}
void CMarkupManager::DeleteElement(int32_t handle) {
  if (CMarkupUserSet* set = ActiveSet()) set->DeleteByHandle(handle);
}
void CMarkupManager::AttachCaption(int32_t handle, std::string_view text) {
  if (CMarkupUserSet* set = ActiveSet()) set->AttachCaption(handle, text);
}
void CMarkupManager::PushSelected(int32_t to_front) {
  if (CMarkupUserSet* set = ActiveSet()) set->PushSelected(to_front);
}
void CMarkupManager::PushElement(int32_t handle, int32_t to_front) {
  if (CMarkupUserSet* set = ActiveSet()) set->PushElement(handle, to_front);
}
void CMarkupManager::ApplyUserName() {
  if (CMarkupUserSet* set = ActiveSet()) set->ApplyUserName();
}
void CMarkupManager::ApplyTextFont() {
  if (CMarkupUserSet* set = ActiveSet()) set->ApplyTextFont();
}
void CMarkupManager::ApplyOtherFont() {
  if (CMarkupUserSet* set = ActiveSet()) set->ApplyOtherFont();
}
void CMarkupManager::ApplyColor() {
  if (CMarkupUserSet* set = ActiveSet()) set->ApplyColor();
}
void CMarkupManager::ApplyLayer() {
  if (CMarkupUserSet* set = ActiveSet()) set->ApplyLayer();
}
void CMarkupManager::ApplyWidth() {
  if (CMarkupUserSet* set = ActiveSet()) set->ApplyWidth();
}
void CMarkupManager::DuplicateSelected() {
  if (CMarkupUserSet* set = ActiveSet()) set->DuplicateSelected();
}

void CMarkupManager::AddConsolidationElement(double x1, double y1, double x2, double y2) {
  if (Consolidation) Consolidation->AddElementFromRect(x1, y1, x2, y2);
}

}  // namespace lumen::control
