// Extents of the drawing and the current page, axis directions, the crop area, the hyperlinks of the
// current page, and the entity queries that only engine documents answer.
#include <algorithm>

#include "control/content/content_page.h"
#include "control/content/document_file.h"
#include "gdi/gdi.h"
#include "interfaces/engine_types.h"
#include "oleauto/bstr.h"

using lumen::Bstr;
using lumen::control::CContentPage;

namespace {

const CContentPage::LinkRecord* LinkAt(const CContentPage* page, int index) {
  if (!page || index < 0 || static_cast<size_t>(index) >= page->Links.size()) return nullptr;
  return &page->Links[static_cast<size_t>(index)];
}

void Normalise(RECT* rect) {
  if (rect->left > rect->right) std::swap(rect->left, rect->right);
  if (rect->top > rect->bottom) std::swap(rect->top, rect->bottom);
}

}  // namespace

void CDocumentFile::GetMediaBox(double* x1, double* y1, double* z1, double* x2, double* y2, double* z2) {
  if (IKvEngineDocument* engine = Engine()) {
    engine->GetMediaBox(x1, y1, z1, x2, y2, z2);
    return;
  }
  const CContentPage* page = CurrentContentPage();
  if (!page) return;
  if (DocType == lumen::kv::Vector_3D) {
    page->GetBox(x1, y1, z1, x2, y2, z2);
    return;
  }
  const CContentPage::IntRect& r = page->Header.PageRect;
  *x1 = r.Left, *y1 = r.Top, *x2 = r.Right, *y2 = r.Bottom;
  *z1 = *z2 = 0.0;
}

void CDocumentFile::GetPageMediaBox(double* x1, double* y1, double* z1, double* x2, double* y2, double* z2) {
  if (OverlayWindow || Is3DModel) return;
  if (IKvEngineDocument* engine = Engine()) {
    engine->GetMediaBox(x1, y1, z1, x2, y2, z2);
    return;
  }
  if (const CContentPage* page = CurrentContentPage()) page->GetBox(x1, y1, z1, x2, y2, z2);
}

void CDocumentFile::GetAxisDirections(int* x_direction, int* y_direction, int* third) {
  if (IKvEngineDocument* engine = Engine()) {
    LONG x = *x_direction, y = *y_direction;
    if (SUCCEEDED(engine->GetDirectionX(&x))) *x_direction = x;
    if (SUCCEEDED(engine->GetDirectionY(&y))) *y_direction = y;
    *third = 0;
    return;
  }
  const CContentPage* page = CurrentContentPage();
  if (!page) return;
  *x_direction = 0;
  *y_direction = page->Header.DirectionY;
  *third = 0;
}

int CDocumentFile::HasCropArea() {
  if (OverlayWindow) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    LONG has = 0;
    engine->HasCropArea(&has);
    return has != 0 ? 1 : 0;
  }
  const CContentPage* page = CurrentContentPage();
  return page && page->HasCropArea ? 1 : 0;
}

int CDocumentFile::GetCropArea(double* x1, double* y1, double* x2, double* y2) {
  if (!HasCropArea()) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    LONG a = 0, b = 0, c = 0, d = 0;
    if (FAILED(engine->GetCropArea(&a, &b, &c, &d))) return 0;
    *x1 = a, *y1 = b, *x2 = c, *y2 = d;
    return 1;
  }
  const CContentPage* page = CurrentContentPage();
  *x1 = page->CropArea[0], *x2 = page->CropArea[1], *y1 = page->CropArea[2], *y2 = page->CropArea[3];
  return 1;
}

void CDocumentFile::GetLinkCount(int* count) {
  if (!count) return;
  *count = 0;
  if (OverlayWindow || Is3DModel) return;
  if (IKvEngineDocument* engine = Engine()) {
    LONG value = 0;
    if (SUCCEEDED(engine->GetLinkCount(&value))) *count = value;
    return;
  }
  if (const CContentPage* page = CurrentContentPage()) *count = static_cast<int>(page->Links.size());
}

void CDocumentFile::GetLinkType(int index, int* kind) {
  if (!kind || OverlayWindow || Is3DModel) return;
  if (IKvEngineDocument* engine = Engine()) {
    LONG value = *kind;
    if (SUCCEEDED(engine->GetLinkType(index, &value))) *kind = value;
    return;
  }
  if (const CContentPage::LinkRecord* link = LinkAt(CurrentContentPage(), index)) *kind = link->Kind;
}

int CDocumentFile::GetLinkRect(int index, int* page, RECT* rect) {
  if (!page || !rect || OverlayWindow || Is3DModel) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    LONG link_page = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (FAILED(engine->GetLinkRect(index, &link_page, &x1, &y1, &x2, &y2))) return 0;
    *page = link_page;
    *rect = RECT{static_cast<LONG>(x1), static_cast<LONG>(y1), static_cast<LONG>(x2), static_cast<LONG>(y2)};
    Normalise(rect);
    return 1;
  }
  const CContentPage::LinkRecord* link = LinkAt(CurrentContentPage(), index);
  if (!link) return 0;
  *page = CurrentPage;
  *rect = RECT{link->HotArea.Left, link->HotArea.Top, link->HotArea.Right, link->HotArea.Bottom};
  Normalise(rect);
  return 1;
}

int CDocumentFile::GetLinkTarget(int index, std::string* target) {
  if (!target || OverlayWindow || Is3DModel) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    Bstr text, second;
    if (FAILED(engine->GetLinkTarget(index, text.put(), second.put()))) return 0;
    *target = text.Utf8();
    return 1;
  }
  const CContentPage::LinkRecord* link = LinkAt(CurrentContentPage(), index);
  if (!link) return 0;
  *target = link->Target;
  return 1;
}

int CDocumentFile::GetLinkDestination(int index, int* page, double* x1, double* y1, double* x2, double* y2) {
  if (!page || !x1 || !y1 || !x2 || !y2 || OverlayWindow || Is3DModel) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    LONG destination = 0;
    if (FAILED(engine->GetLinkDestination(index, &destination, x1, y1, x2, y2))) return 0;
    *page = destination;
    return 1;
  }
  const CContentPage::LinkRecord* link = LinkAt(CurrentContentPage(), index);
  if (!link) return 0;
  *page = link->DestinationPage;
  *x1 = link->Destination.Left, *y1 = link->Destination.Top;
  *x2 = link->Destination.Right, *y2 = link->Destination.Bottom;
  return 1;
}

int32_t CDocumentFile::FirstEntityByLayer(int32_t mask, const std::string& layer) {
  LONG position = 0;
  if (IKvEngineDocument* engine = Engine()) engine->FirstEntityByLayer(mask, Bstr(layer).get(), &position);
  return position;
}

int32_t CDocumentFile::NextEntity() {
  LONG position = 0;
  if (IKvEngineDocument* engine = Engine()) engine->NextEntity(&position);
  return position;
}

double CDocumentFile::EntityArea(int32_t position) {
  double area = 0.0, perimeter = 0.0;
  if (IKvEngineDocument* engine = Engine()) engine->GetEntityMeasure(position, &area, &perimeter);
  return area;
}

double CDocumentFile::EntityPerimeter(int32_t position) {
  double area = 0.0, perimeter = 0.0;
  if (IKvEngineDocument* engine = Engine()) engine->GetEntityMeasure(position, &area, &perimeter);
  return perimeter;
}

BSTR CDocumentFile::EntityHandle(int32_t position) {
  Bstr handle;
  if (IKvEngineDocument* engine = Engine()) engine->EntityHandle(position, handle.put());
  return handle.IsNull() ? lumen::BstrFromUtf8("") : handle.Detach();
}

BSTR CDocumentFile::TextInsideEntity(int32_t position, const std::string& layer) {
  Bstr text;
  if (IKvEngineDocument* engine = Engine()) engine->TextInsideEntity(position, Bstr(layer).get(), text.put());
  return text.IsNull() ? lumen::BstrFromUtf8("") : text.Detach();
}
