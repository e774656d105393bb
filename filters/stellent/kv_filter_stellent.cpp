#include "kv_filter_stellent.h"

#include <algorithm>
#include <cmath>

#include "filter_module.h"
#include "gdi/metafile.h"
#include "kernel/global_memory.h"
#include "kernel/unicode.h"
#include "msg_reader.h"
#include "oleauto/error_info.h"

extern const unsigned char kWrenRegistryScript[];
extern const size_t kWrenRegistryScript_size;

namespace lumen {
namespace {

constexpr const char* kProgId = "Wren.KvFilterStellent";

// The name of a stream or storage as Stat gives it.
std::string StatName(IUnknown* object) {
  STATSTG stat{};
  HRESULT hr = E_FAIL;
  ComPtr<IStorage> storage;
  ComPtr<IStream> stream;
  if (SUCCEEDED(object->QueryInterface(IStorage::kIid, storage.put_void())) && storage)
    hr = storage->Stat(&stat, STATFLAG_DEFAULT);
  else if (SUCCEEDED(object->QueryInterface(IStream::kIid, stream.put_void())) && stream)
    hr = stream->Stat(&stat, STATFLAG_DEFAULT);
  if (FAILED(hr) || !stat.pwcsName) return {};
  const char16_t* name = reinterpret_cast<const char16_t*>(stat.pwcsName);
  std::string text = Utf16ToUtf8(std::u16string_view(name));
  CoTaskMemFree(stat.pwcsName);
  return text;
}

// The texts of a page as named areas of a 2D block, in the page's points. The renderers measure
// from the page's top down; the page's y runs up from its foot, `height` points below the top.
HRESULT PutTexts(IKvNode* node, const std::vector<stellent::PageText>& texts, double height, IKvBlockRefs* list) {
  if (texts.empty()) return S_OK;
  ComPtr<IDispatch> child;
  ComPtr<IKvBlock2D> block;
  if (FAILED(CreateBlockChild(node, Variant(""), kv::kChild2DBlock, &block, &child))) return E_FAIL;
  Bstr name(kv::kBlockName);
  block->PutAttribute(name.get(), Variant("Text"), kv::kAttributeEngine);
  for (const stellent::PageText& t : texts) {
    Bstr text(t.text);
    block->AddNamedArea(t.left, height - t.bottom, t.right, height - t.top, 0, 0, 0, 0, 0, text.get());
  }
  if (list) list->AddBlock(child.get());
  return block->End();
}

}  // namespace

HRESULT KvFilterStellent::Fail(HRESULT hr, const std::string& message) {
  return ReportError(hr, CLSID_KvFilterStellent, kProgId, message);
}

HRESULT KvFilterStellent::OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters*) {
  if (!dataObject || !document) return E_POINTER;
  dataObject_ = ComPtr<IKvDataObject>(dataObject);
  document_ = ComPtr<IKvDocument>(document);
  contents_ = nullptr;
  if (!TakeDataSource(dataObject, &stream_, &storage_)) return E_FAIL;

  std::string format = "Document";
  sniff_ = {};
  if (stream_) {
    LARGE_INTEGER start{};
    stream_->Seek(start, STREAM_SEEK_SET, nullptr);
    std::string head(stellent::kSniffBytes, '\0');
    ULONG read = 0;
    if (FAILED(stream_->Read(head.data(), static_cast<ULONG>(head.size()), &read))) read = 0;
    head.resize(read);
    sniff_ = stellent::SniffPostScript(head);
    if (sniff_.postScript) format = "Adobe Postscript";
    kind_ = stellent::KindOfDocument(SourcePath(), head);
  } else {
    kind_ = stellent::IsMailMessage(storage_.get()) ? stellent::DocumentKind::OutlookMessage
                                                    : stellent::DocumentKind::Unsupported;
  }
  // A file of no kind the renderers read is not this filter's: the engine asks the next one, and
  // when none takes it the open fails instead of showing a blank page.
  if (kind_ == stellent::DocumentKind::Unsupported) {
    dataObject_ = nullptr;
    document_ = nullptr;
    stream_ = nullptr;
    storage_ = nullptr;
    return E_FAIL;
  }
  return DescribeDocument(kv::Text, format);
}

HRESULT KvFilterStellent::GetNode(VARIANT spec, VARIANT_BOOL, IDispatch** nodeObject) {
  // The load flag is not consulted: a page not yet loaded is loaded now.
  CKvFilterSupport::PageNode found;
  if (HRESULT hr = CKvFilterSupport::FindPageNode(contents_.get(), spec, VARIANT_TRUE, nodeObject, &found); FAILED(hr))
    return hr;
  if (!found.toLoad) return S_OK;
  if (!found.created) CKvFilterSupport::PrepareNodeForLoad(found.node.get());
  return LoadPage(found.node.get(), found.page);
}

std::string KvFilterStellent::SourcePath() const {
  std::string path = storage_ ? StatName(storage_.get()) : stream_ ? StatName(stream_.get()) : std::string();
  if (path.empty() && dataObject_) {
    Bstr name;
    if (SUCCEEDED(dataObject_->get_TemporaryName(name.put())) && name.get()) path = Utf8FromBstr(name.get());
    if (path.empty() && SUCCEEDED(dataObject_->get_StorageName(name.put())) && name.get())
      path = Utf8FromBstr(name.get());
  }
  return path;
}

HRESULT KvFilterStellent::OpenRenderer(std::string* error) {
  std::string path = SourcePath();
  if (path.empty()) {
    *error = "The document has no file name to open it by.";
    return E_FAIL;
  }
  renderer_ = stellent::MakePageRenderer(kind_);
  if (!renderer_) {
    *error = "The document's format is not one this viewer reads.";
    return E_FAIL;
  }
  // The program behind a printer-job header is read from a copy that starts at its "%!".
  if (sniff_.postScript && sniff_.pjl && sniff_.offset != 0) {
    if (FAILED(copy_.Make(path, sniff_.offset))) {
      *error = "The PostScript program could not be copied out of its printer job.";
      renderer_ = nullptr;
      return E_FAIL;
    }
    path = copy_.Path();
  }
  if (HRESULT hr = renderer_->Open(path, error); FAILED(hr)) {
    CloseRenderer();
    return hr;
  }
  return S_OK;
}

void KvFilterStellent::CloseRenderer() {
  renderer_ = nullptr;
  copy_.Remove();
}

HRESULT KvFilterStellent::LoadPage(IKvNode* node, LONG page) {
  pageWidth_ = kDefaultPageWidth;
  pageHeight_ = kDefaultPageHeight;
  std::string error;
  if (!renderer_) {
    if (HRESULT hr = OpenRenderer(&error); FAILED(hr)) return Fail(E_FAIL, error);
    if (page == 1) Put(node, kv::kDefault, Variant(true), kv::kAttributeDefault);
    // Unlike the outside viewer, the renderer knows the count once it has opened the document; the
    // engine shows the pages as soon as it is told.
    Put(contents_.get(), kv::kTotalNodes, Variant(static_cast<int32_t>(renderer_->PageCount())), kv::kAttributeDefault);
  }
  if (page < 1 || page > renderer_->PageCount())
    return Fail(E_FAIL, "The document has " + std::to_string(renderer_->PageCount()) + " pages; page " +
                            std::to_string(page) + " is not one of them.");

  ComPtr<IKvMetafileBlock> block;
  if (FAILED(CreateBlockChild(node, Variant(""), kv::kChildMetafileBlock, &block))) return E_FAIL;

  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  if (!dc) return E_FAIL;
  stellent::DrawnPage drawn;
  const HRESULT drawnResult = renderer_->DrawPage(page - 1, dc, &drawn, &error);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  if (FAILED(drawnResult) || !metafile) {
    if (metafile) DeleteEnhMetaFile(metafile);
    return Fail(E_FAIL, error.empty() ? "The page could not be drawn." : error);
  }
  if (page == renderer_->PageCount()) {
    pageCount_ = page;
    Put(contents_.get(), kv::kTotalNodes, Variant(static_cast<int32_t>(page)), kv::kAttributeDefault);
    CloseRenderer();
  }

  // The renderer knows its page's size; the drawing's bounds may still reach beyond it.
  if (drawn.width > 0) pageWidth_ = static_cast<LONG>(std::lround(drawn.width));
  if (drawn.height > 0) pageHeight_ = static_cast<LONG>(std::lround(drawn.height));
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(metafile, sizeof header, &header);
  const KvBounds bounds{header.rclBounds.left, header.rclBounds.top, header.rclBounds.right, header.rclBounds.bottom};
  if (bounds.right > pageWidth_) pageWidth_ = bounds.left + bounds.right;
  if (bounds.bottom > pageHeight_) pageHeight_ = bounds.top + bounds.bottom;
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  std::vector<BYTE> bytes(size);
  GetEnhMetaFileBits(metafile, size, bytes.data());
  DeleteEnhMetaFile(metafile);
  HRESULT hr = block->BeginData(static_cast<LONG>(size), &bounds, 8, 1);
  if (SUCCEEDED(hr)) hr = block->WriteData(static_cast<LONG>(size), bytes.data());
  if (SUCCEEDED(hr)) hr = block->End();
  if (FAILED(hr)) return hr;
  bytes = {};
  PutTexts(node, drawn.texts, double(pageHeight_), nullptr);

  Put(node, kv::kNodeID, Variant(static_cast<int32_t>(page)));
  Put(node, kv::kLoaded, Variant(true));
  Put(node, kv::kLpiX, Variant(72.0));
  Put(node, kv::kLpiY, Variant(72.0));
  Put(node, kv::kMediaMinX, Variant(0.0));
  Put(node, kv::kMediaMinY, Variant(0.0));
  Put(node, kv::kMediaMaxX, Variant(double(pageWidth_)));
  Put(node, kv::kMediaMaxY, Variant(double(pageHeight_)));
  return S_OK;
}

}  // namespace lumen

LUMEN_FILTER_MODULE(lumen::KvFilterStellent, "Wren", "KvFilterStellent", lumen::CLSID_KvFilterStellent,
                    lumen::LIBID_WRENLib, kWrenRegistryScript, kWrenRegistryScript_size)
