// KvFilterInventor's drawing sheets: the server writes a sheet as DWF into a private temporary folder,
// the engine opens that file as a nested document with whatever filter it has for DWF, and the nested
// page hangs under the sheet's node with its scale, translation, layers and pen table.
#include <unistd.h>

#include "com/activation.h"
#include "kernel/files.h"
#include "kernel/unicode.h"
#include "kv_filter_inventor.h"
#include "server_calls.h"

namespace lumen {

using namespace inventor;

namespace {

struct PaperSize {
  LONG code;
  double width, height;  // millimetres
};
constexpr PaperSize kPapers[] = {
    {9993, 1189, 841}, {9994, 841, 594}, {9995, 594, 420}, {9996, 420, 297}, {9997, 297, 210},
};

constexpr const char* kCopiedAttributes[] = {kv::kLayers,  kv::kPenTable,           kv::kOriginalScaling,
                                             kv::kOriginalTranslationX, kv::kOriginalTranslationY, kv::kSearchAble};

// A folder of our own for the sheet's DWF file, so that loads of other processes never meet it and
// nobody can plant a file or link in its place; removed with the file on every way out.
class SheetFile {
 public:
  SheetFile() : folder_(CreateTempFolder("kvdwf")) {}
  ~SheetFile() {
    if (folder_.empty()) return;
    unlink(path().c_str());
    rmdir(folder_.c_str());
  }
  bool ok() const { return !folder_.empty(); }
  std::string path() const { return folder_ + "/kvtemp.dwf"; }

 private:
  std::string folder_;
};

// Closes a nested engine document when the scope ends.
struct NestedDocument {
  ComPtr<IKvDocument> document;
  ~NestedDocument() {
    if (document) document->Close();
  }
};

}  // namespace

HRESULT KvFilterInventor::CreateSheetNodes(IDispatch* sheets) {
  if (FAILED(GetLong(sheets, kCount, &sheetCount_))) return E_FAIL;
  Put(contents_.get(), kv::kTotalNodes, Variant(static_cast<int32_t>(sheetCount_)));
  // The first sheet has no node of its name: the default node stands for it.
  for (LONG i = 2; i <= sheetCount_; ++i) {
    ComPtr<IDispatch> sheet;
    std::string name;
    if (FAILED(GetItem(sheets, i, &sheet)) || FAILED(GetText(sheet.get(), kSheetName, &name))) return E_FAIL;
    bool created = false, loaded = false;
    ComPtr<IDispatch> found;
    ComPtr<IKvNode> node;
    if (FAILED(CKvFilterSupport::FindOrCreateNode(contents_.get(), Variant(name), kv::kChildNode, &created, &loaded,
                                                  found.put())) ||
        !found || FAILED(found->QueryInterface(IKvNode::kIid, node.put_void())) || !node)
      return E_FAIL;
    if (created) {
      Put(node.get(), kv::kNodeID, Variant(name));
      Put(node.get(), kv::kLoaded, Variant(false), kv::kAttributeDefault);
      Put(node.get(), kv::kDirectionY, Variant(true), kv::kAttributeDefault);
    }
  }
  firstSheetLoad_ = false;
  return S_OK;
}

void KvFilterInventor::PutSheetLimits(IDispatch* sheet) {
  LONG orientation = kOrientationAsListed, size = 0;
  if (FAILED(GetLong(sheet, kSheetOrientation, &orientation))) orientation = kOrientationAsListed;
  if (FAILED(GetLong(sheet, kSheetSize, &size))) size = 0;
  for (const PaperSize& paper : kPapers) {
    if (paper.code != size) continue;
    const bool listed = orientation == kOrientationAsListed;
    Put(node_.get(), kv::kLimitMinX, Variant(0.0));
    Put(node_.get(), kv::kLimitMinY, Variant(0.0));
    Put(node_.get(), kv::kLimitMaxX, Variant(listed ? paper.width : paper.height));
    Put(node_.get(), kv::kLimitMaxY, Variant(listed ? paper.height : paper.width));
  }
}

HRESULT KvFilterInventor::LoadDrawingSheet(const std::u16string& path, const std::string& nodeName) {
  ComPtr<IDispatch> server, opened, document, sheets, sheet;
  if (HRESULT hr = CreateServer(&server); FAILED(hr)) return hr;
  if (FAILED(OpenInServer(server.get(), path, &opened))) return E_FAIL;
  opened = nullptr;
  if (FAILED(GetObject(server.get(), kActiveDocument, &document))) return E_FAIL;
  ReadVersion(document.get());
  if (FAILED(GetObject(document.get(), kSheets, &sheets))) return E_FAIL;
  if (firstSheetLoad_)
    if (FAILED(CreateSheetNodes(sheets.get()))) return E_FAIL;
  if (sheetCount_ < 1) return E_FAIL;

  // The default node is sheet 1; any other the first sheet of its name, else the last sheet.
  if (nodeName == kv::kDefaultNodeName) {
    if (FAILED(GetItem(sheets.get(), 1, &sheet))) return E_FAIL;
  } else {
    for (LONG i = 1; i <= sheetCount_; ++i) {
      std::string name;
      if (FAILED(GetItem(sheets.get(), i, &sheet)) || FAILED(GetText(sheet.get(), kSheetName, &name))) return E_FAIL;
      if (name == nodeName) break;
    }
  }
  PutSheetLimits(sheet.get());
  return AttachSheetPage(sheet.get());
}

HRESULT KvFilterInventor::AttachSheetPage(IDispatch* sheet) {
  SheetFile file;
  ComPtr<IDispatch> writer;
  if (!file.ok() || FAILED(GetObject(sheet, kSheetWriter, &writer)) ||
      FAILED(InvokeById(writer.get(), kWriteSheet, DISPATCH_METHOD, {Variant("DWF"), Variant(file.path())}, nullptr)))
    return E_FAIL;

  NestedDocument nested;
  if (FAILED(CreateInstanceByProgID(kv::kDocumentProgId, CLSCTX_ALL, &nested.document)) || !nested.document)
    return E_FAIL;
  Put(nested.document.get(), kv::kTestExtension, Variant("DWF"));
  Variant source(file.path());
  if (FAILED(nested.document->Open(&source, filters_.get()))) return E_FAIL;
  ComPtr<IDispatch> contentsObject, pageObject;
  ComPtr<IKvContents> contents;
  ComPtr<IKvNode> page;
  if (FAILED(nested.document->GetChild(Variant(kv::kContentsName), nullptr, nullptr, contentsObject.put())) ||
      !contentsObject || FAILED(contentsObject->QueryInterface(IKvContents::kIid, contents.put_void())) || !contents ||
      FAILED(contents->GetNode(Variant(false), VARIANT_TRUE, pageObject.put())) || !pageObject ||
      FAILED(pageObject->QueryInterface(IKvNode::kIid, page.put_void())) || !page)
    return E_FAIL;
  for (const char* name : kCopiedAttributes) {
    Variant value;
    if (SUCCEEDED(GetNodeAttribute(page.get(), name, &value))) Put(node_.get(), name, value);
  }
  node_->AddChild(Variant(""), pageObject.get(), VARIANT_FALSE, nullptr);
  node_->TakeNode(pageObject.get());
  return S_OK;
}

}  // namespace lumen
