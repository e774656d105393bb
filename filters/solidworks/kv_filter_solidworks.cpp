/*
 * Opens a SolidWorks compound file and describes it before any node is loaded. OpenDocument takes
 * the root storage from the data object, CheckHeader tests its header stream, and StoragePath
 * gives the name from which both the document kind and the file version are found. The order is
 * fixed: the later steps all work from root_, and the document gets its properties, preview and
 * contents child only after the file has been accepted. The kind, the version and the contents
 * object stay in members for the loading of nodes.
 */
#include "kv_filter_solidworks.h"

#include <cstring>

#include "com/task_memory.h"
#include "document_kind.h"
#include "filter_module.h"
#include "kernel/unicode.h"
#include "preview.h"
#include "storage_access.h"

extern const unsigned char kKestrelRegistryScript[];
extern const size_t kKestrelRegistryScript_size;

namespace lumen {

using namespace solidworks;

namespace {

// The header's first object names its class after the new-class tag, the schema and the name length.
constexpr char kHeaderClass[] = "moHeader_c";
// Three 16-bit words stand before the name, hence 6 bytes.
constexpr size_t kHeaderClassOffset = 6;

}  // namespace

// Stat allocates the name, so it is freed here on every path; stat starts zeroed, which makes the
// free harmless when Stat was not called. An empty result means no name was available.
std::string CKvFilterSolidWorks::StoragePath() const {
  STATSTG stat{};
  std::string path;
  if (root_ && SUCCEEDED(root_->Stat(&stat, STATFLAG_DEFAULT)) && stat.pwcsName) path = Utf16ToUtf8(stat.pwcsName);
  CoTaskMemFree(stat.pwcsName);
  return path;
}

HRESULT CKvFilterSolidWorks::CheckHeader() const {
  ComPtr<IStream> header;
  if (FAILED(root_->OpenStream(u"Header", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, header.put())) &&
      FAILED(root_->OpenStream(u"Header2", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, header.put())))
    return E_FAIL;
  char head[100] = {};
  ULONG read = 0;
  header->Read(head, sizeof head, &read);
  // The name has 10 characters, so end is 6 + 10 = 16 and a shorter read is refused before the
  // bytes are compared.
  const size_t end = kHeaderClassOffset + std::strlen(kHeaderClass);
  if (read < end || std::memcmp(head + kHeaderClassOffset, kHeaderClass, end - kHeaderClassOffset) != 0) return E_FAIL;
  return S_OK;
}

HRESULT CKvFilterSolidWorks::OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters*) {
  if (!dataObject || !document) return E_POINTER;
  dataObject_ = ComPtr<IKvDataObject>(dataObject);
  document_ = ComPtr<IKvDocument>(document);
  contents_ = nullptr;
  ComPtr<IStream> stream;
  if (!TakeDataSource(dataObject, &stream, &root_) || !root_) return E_FAIL;
  if (FAILED(CheckHeader())) return E_FAIL;

  const std::string path = StoragePath();
  const DocumentKind kind = DocumentKindOfName(path);
  if (kind.kind < 0) return E_FAIL;
  // A file that will not open by its path could not be loaded later: it is refused now rather than
  // described as an empty document.
  suStorageAccess_c file;
  if (!file.OpenFile(path)) return E_FAIL;
  fileVersion_ = file.FileVersion();
  kind_ = kind.kind;

  LONG docType = kind_ == 3 ? kv::Vector_3D : kv::Vector_2D;
  Put(document_.get(), kv::kDocType, Variant(static_cast<int32_t>(docType)));
  Put(document_.get(), kv::kFormat, Variant(FormatName(fileVersion_, kind)));
  std::string why;
  AttachPreview(root_.get(), document_.get(), &why);
  ComPtr<IDispatch> child;
  Variant index(kv::kContentsName);
  Variant type(static_cast<int16_t>(kv::kChildContents));
  if (FAILED(document_->CreateChild(index, type, VARIANT_TRUE, nullptr, child.put())) || !child ||
      FAILED(child->QueryInterface(IKvContents::kIid, contents_.put_void())) || !contents_)
    return E_FAIL;
  // Only kind 3 has its node count set here.
  if (kind_ == 3) Put(contents_.get(), kv::kTotalNodes, Variant(int32_t{1}));
  return S_OK;
}

}  // namespace lumen

LUMEN_FILTER_MODULE(lumen::CKvFilterSolidWorks, "Kestrel", "KvFilterSolidWorks", lumen::CLSID_KvFilterSolidWorks,
                    lumen::LIBID_KESTRELLib, kKestrelRegistryScript, kKestrelRegistryScript_size)
