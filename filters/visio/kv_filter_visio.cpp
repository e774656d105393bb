#include "kv_filter_visio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "com/activation.h"
#include "com/task_memory.h"
#include "filter_module.h"
#include "gdi/metafile.h"
#include "interfaces/kv_blocks.h"
#include "kernel/unicode.h"
#include "oleauto/dispatch_call.h"
#include "summary_properties.h"
#include "ui/winuser.h"

extern const unsigned char kDunlinRegistryScript[];
extern const size_t kDunlinRegistryScript_size;

namespace lumen {

using namespace visio;

namespace {

constexpr char kSignature[] = "VisioDocument";
constexpr char kViewerMissing[] = "The Visio Viewer is not installed on this system!";

// Property puts and gets of the viewer; their failures are not the filter's to report: the page is
// drawn as the viewer draws it.
void PutMember(IDispatch* viewer, DISPID id, const Variant& value) {
  InvokeById(viewer, id, DISPATCH_PROPERTYPUT, {value}, nullptr);
}

}  // namespace

HRESULT KvFilterVisio::RecogniseFormat(IStream* stream, LONG* docType, std::string* format) {
  char head[200] = {};
  ULONG read = 0;
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  stream->Read(head, 199, &read);
  if (!std::strstr(head, kSignature)) return E_FAIL;
  *docType = kv::Text;
  *format = "Visio Drawing";
  return S_OK;
}

HRESULT KvFilterVisio::OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters*) {
  if (!dataObject || !document) return E_POINTER;
  dataObject_ = ComPtr<IKvDataObject>(dataObject);
  document_ = ComPtr<IKvDocument>(document);
  contents_ = nullptr;
  if (!TakeDataSource(dataObject, &stream_, &storage_)) return E_FAIL;

  LONG docType = kv::Text;
  std::string format = "Visio Drawing";
  if (storage_) {
    ComPtr<IStream> drawing;
    const std::u16string name = Utf8ToUtf16(kSignature);
    if (FAILED(storage_->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, drawing.put())) ||
        !drawing)
      return E_FAIL;
  } else if (FAILED(RecogniseFormat(stream_.get(), &docType, &format))) {
    return E_FAIL;
  }
  return DescribeDocument(docType, format);
}

HRESULT KvFilterVisio::GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) {
  CKvFilterSupport::PageNode found;
  if (HRESULT hr = CKvFilterSupport::FindPageNode(contents_.get(), spec, load, nodeObject, &found); FAILED(hr)) return hr;
  if (!found.toLoad) return S_OK;
  page_ = found.page;
  return LoadNode(found.node.get());
}

std::string KvFilterVisio::SourceName() const {
  STATSTG stat{};
  HRESULT hr = storage_ ? storage_->Stat(&stat, STATFLAG_DEFAULT) : stream_->Stat(&stat, STATFLAG_DEFAULT);
  std::string name;
  if (SUCCEEDED(hr) && stat.pwcsName) name = Utf16ToUtf8(stat.pwcsName);
  CoTaskMemFree(stat.pwcsName);
  return name;
}

HRESULT KvFilterVisio::OpenViewer(const std::string& path) {
  if (FAILED(CoCreateInstance(CLSID_VisioViewer, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, viewer_.put_void())) ||
      !viewer_) {
    viewer_ = nullptr;
    MessageBoxA(nullptr, kViewerMissing, nullptr, MB_OK | MB_ICONWARNING);
    return E_FAIL;
  }
  PutMember(viewer_.get(), kDispidSource, Variant(path));
  Variant count;
  InvokeById(viewer_.get(), kDispidPageCount, DISPATCH_PROPERTYGET, {}, &count);
  pageCount_ = count.vt == VT_I4 ? count.lVal : 0;
  Put(contents_.get(), kv::kTotalNodes, Variant(static_cast<int32_t>(pageCount_)), kv::kAttributeDefault);
  PutMember(viewer_.get(), kDispidBackColor, Variant(int32_t{0xFFFFFF}));
  PutMember(viewer_.get(), kDispidToolbars, Variant(false));
  PutMember(viewer_.get(), kDispidPageTabs, Variant(false));
  PutMember(viewer_.get(), kDispidScrollBars, Variant(false));
  PutMember(viewer_.get(), kDispidGrid, Variant(true));
  if (storage_) PutSummary();
  return S_OK;
}

void KvFilterVisio::PutSummary() {
  ComPtr<IKvAttributes> set;
  if (FAILED(CreateInstanceByProgID(kv::kAttributeProgId, CLSCTX_ALL, &set)) || !set) return;
  if (CopySummaryProperties(storage_.get(), set.get()) > 0)
    Put(document_.get(), kv::kSummaryInformation, Variant(static_cast<IDispatch*>(set.get())));
}

HRESULT KvFilterVisio::LoadNode(IKvNode* node) {
  const std::string path = SourceName();
  LONG width = kAreaWidth, height = kAreaHeight;
  // The viewer opens the file at the first page loaded, whichever page that is, and keeps it open.
  if (!viewer_)
    if (HRESULT hr = OpenViewer(path); FAILED(hr)) return hr;
  if (page_ == 1) Put(node, kv::kDefault, Variant(true), kv::kAttributeDefault);
  // A page the drawing does not have (or a drawing the viewer could not read) draws nothing.
  if (page_ < 1 || page_ > pageCount_) return E_FAIL;

  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  if (!dc) return E_OUTOFMEMORY;
  ComPtr<IKvMetafileBlock> block;
  if (FAILED(CreateBlockChild(node, Variant(""), kv::kChildMetafileBlock, &block))) {
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    return E_FAIL;
  }

  PutMember(viewer_.get(), kDispidCurrentPage, Variant(static_cast<int32_t>(page_)));
  double pageWidth = 0, pageHeight = 0, unused = 0;
  Variant w, h, u;
  w.vt = h.vt = u.vt = VT_R8 | VT_BYREF;
  w.pdblVal = &pageWidth, h.pdblVal = &pageHeight, u.pdblVal = &unused;
  InvokeById(viewer_.get(), kDispidPageSize, DISPATCH_METHOD, {w, h, u}, nullptr);
  w.vt = h.vt = u.vt = VT_EMPTY;
  const bool sized = pageWidth > 0 && pageHeight > 0 && std::isfinite(pageWidth) && std::isfinite(pageHeight);
  if (sized) {
    // The viewer fills the whole area it is given with its paper colour and fits the page into it
    // from the top left: given the fitted page alone, its white is the page's paper and no more.
    const LONG fitWidth = pageWidth > pageHeight ? kAreaHeight : kAreaWidth;
    const LONG fitHeight = pageWidth > pageHeight ? kAreaWidth : kAreaHeight;
    const double fit = std::min(fitWidth / pageWidth, fitHeight / pageHeight);
    // Whole pixels up, so that the viewer's fit of the page to them is this one (the side that
    // limits it is whole already).
    width = std::clamp<LONG>(LONG(std::ceil(pageWidth * fit - 1e-6)), 1, fitWidth);
    height = std::clamp<LONG>(LONG(std::ceil(pageHeight * fit - 1e-6)), 1, fitHeight);
  }
  PutMember(viewer_.get(), kDispidZoom, Variant(-1.0));
  const auto handle = static_cast<int32_t>(reinterpret_cast<uintptr_t>(dc));
  InvokeById(viewer_.get(), kDispidDraw, DISPATCH_METHOD,
             {Variant(handle), Variant(int32_t{0}), Variant(int32_t{0}), Variant(static_cast<int32_t>(width)),
              Variant(static_cast<int32_t>(height)), Variant(int32_t{0}), Variant(int32_t{0})},
             nullptr);

  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  if (!metafile) return E_FAIL;
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(metafile, sizeof header, &header);
  const KvBounds rect{0, 0, width, height};
  // The area grows to hold what was drawn beyond it. Drawing starts at the area's origin, so the area
  // reaches to the picture's far edge (bounds are inclusive); its near edge adds nothing.
  if (header.rclBounds.right >= width) width = header.rclBounds.right + 1;
  if (header.rclBounds.bottom >= height) height = header.rclBounds.bottom + 1;
  std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(metafile);
  HRESULT hr = block->BeginData(static_cast<LONG>(bytes.size()), &rect, 8, 1);
  if (SUCCEEDED(hr)) hr = block->WriteData(static_cast<LONG>(bytes.size()), bytes.data());
  if (SUCCEEDED(hr)) hr = block->End();
  if (FAILED(hr)) return hr;

  Put(node, kv::kNodeID, Variant(static_cast<int32_t>(page_)));
  Put(node, kv::kLoaded, Variant(true));
  if (sized) {
    const double fit = std::min(rect.right / pageWidth, rect.bottom / pageHeight);
    PutPaper(node, fit, pageWidth * fit, pageHeight * fit);
  } else {
    PutPaper(node, kLinesPerInch, width, height);
  }
  return S_OK;
}

// The page's paper at the lines per inch the viewer fitted the page at; a viewer that gives no page
// size leaves the paper the area it drew in, described at the nominal lines per inch.
void KvFilterVisio::PutPaper(IKvNode* node, double linesPerInch, double paperWidth, double paperHeight) {
  Put(node, kv::kLpiX, Variant(linesPerInch));
  Put(node, kv::kLpiY, Variant(linesPerInch));
  Put(node, kv::kMediaMinX, Variant(0.0));
  Put(node, kv::kMediaMinY, Variant(0.0));
  Put(node, kv::kMediaMaxX, Variant(paperWidth));
  Put(node, kv::kMediaMaxY, Variant(paperHeight));
}

}  // namespace lumen

LUMEN_FILTER_MODULE(lumen::KvFilterVisio, "Dunlin", "KvFilterVisio", lumen::CLSID_KvFilterVisio,
                    lumen::LIBID_DUNLINLib, kDunlinRegistryScript, kDunlinRegistryScript_size)
