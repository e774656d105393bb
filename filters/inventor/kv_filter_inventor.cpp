/*
 * Opens a compound file, tells its kind from the extension and draws it into engine nodes with
 * what the reader server says. OpenDocument works without the server; GetNodeOf finds or makes the
 * node, sets node_ and nodeName_, and has LoadNode pick the loader by kind_. The part and assembly
 * loaders both send a body through TessellateBody and AddFacetTriangle, which write into block_ by
 * way of pending_, vertices_ and normals_. A loader must therefore prepare those members first and
 * end the block afterwards. The version read during a load goes into the format text once the load
 * is done.
 */
#include "kv_filter_inventor.h"

#include <algorithm>

#include "com/activation.h"
#include "com/task_memory.h"
#include "filter_module.h"
#include "interfaces/engine_types.h"
#include "kernel/unicode.h"
#include "oleauto/error_info.h"
#include "server_calls.h"

// The array is declared without a length, so its size comes as a symbol of its own for the module
// macro at the end.
extern const unsigned char kTernRegistryScript[];
extern const size_t kTernRegistryScript_size;

namespace lumen {

using namespace inventor;

namespace {

constexpr char kProduct[] = "AutoDesk Inventor";
// Used for all three channels, so a body without a colour object gets 204, 204, 204.
constexpr BYTE kDefaultGrey = 204;

// Fills red, green and blue from a colour object's method; they stay as they are without one.
void ReadColour(IDispatch* colour, BYTE rgb[3]) {
  if (!colour) return;
  Variant r, g, b;
  // The variants point at the caller's bytes. The argument list holds copies, but these carry the
  // same pointers, so the server writes straight into rgb.
  r.vt = g.vt = b.vt = VT_UI1 | VT_BYREF;
  r.pbVal = &rgb[0], g.pbVal = &rgb[1], b.pbVal = &rgb[2];
  // The result is dropped: a colour call that fails does not fail the load.
  InvokeById(colour, kColourBytes, DISPATCH_METHOD, {r, g, b}, nullptr);
  // rgb belongs to the caller, so the borrowed pointers are dropped before the Variant destructors
  // run.
  r.vt = g.vt = b.vt = VT_EMPTY;
}

// Task memory the server handed out, freed when the scope ends.
template <class T>
struct TaskArray {
  // Null until a call fills it; CoTaskMemFree accepts null, so a failed call needs no special
  // case.
  T* data = nullptr;
  ~TaskArray() { CoTaskMemFree(data); }
};

}  // namespace

// The server is not contacted here, so a file opens and shows its kind even where no reader
// exists; that failure appears at the first node load.
HRESULT KvFilterInventor::OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters* filters) {
  if (!dataObject || !document) return E_POINTER;
  dataObject_ = ComPtr<IKvDataObject>(dataObject);
  document_ = ComPtr<IKvDocument>(document);
  filters_ = ComPtr<IKvFilters>(filters);
  storage_ = nullptr;
  contents_ = nullptr;
  ComPtr<IUnknown> source;
  dataObject->get_Storage(source.put());
  if (!source || FAILED(source->QueryInterface(IStorage::kIid, storage_.put_void())) || !storage_) return E_FAIL;
  {
    // The storage's presence is all that matters. It is opened exclusively, so the scope lets go
    // of it at once.
    ComPtr<IStorage> sub;
    const std::u16string name = Utf8ToUtf16("RSeStorage");
    if (FAILED(storage_->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, sub.put())) ||
        !sub)
      return E_FAIL;
  }
  // Part is the fallback: a name ending in neither .idw nor .iam, such as "other.name", opens as a
  // part.
  kind_ = Kind::Part;
  std::u16string path = SourcePath();
  // The last four units hold the extension: "ASSEMBLY.IAM" gives ".IAM". The size test keeps a
  // shorter path from wrapping the unsigned subtraction, which would make substr throw.
  std::string tail = Utf16ToUtf8(path.substr(path.size() >= 4 ? path.size() - 4 : 0));
  // The unsigned char parameter keeps UTF-8 bytes above 127 from reaching tolower as negative
  // values.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  if (tail == ".idw") kind_ = Kind::Drawing;
  if (tail == ".iam") kind_ = Kind::Assembly;
  kindName_ = kind_ == Kind::Drawing ? "Drawing" : kind_ == Kind::Assembly ? "Assembly" : "Part";
  const LONG docType = kind_ == Kind::Drawing ? kv::Vector_2D : kv::Vector_3D;
  // No version is known yet, so the text is just product and kind; GetNodeOf puts the longer one
  // after a load.
  return DescribeDocument(docType, std::string(kProduct) + " " + kindName_, kv::kAttributeDefault);
}

// Asks the storage for its own name first and turns to the data object when that gives nothing.
std::u16string KvFilterInventor::SourcePath() const {
  STATSTG stat{};
  std::u16string path;
  if (storage_ && SUCCEEDED(storage_->Stat(&stat, STATFLAG_DEFAULT)) && stat.pwcsName) path = stat.pwcsName;
  // Stat hands the name out as task memory. The zeroed struct makes this call right even when Stat
  // failed or was not reached.
  CoTaskMemFree(stat.pwcsName);
  if (path.empty() && dataObject_) {
    Bstr name;
    if (SUCCEEDED(dataObject_->get_StorageName(name.put())) && name.get()) path = name.get();
  }
  return path;
}

HRESULT KvFilterInventor::GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) {
  return GetNodeOf(contents_.get(), spec, load, nodeObject);
}

// Reads mode_ and nodeName_, so GetNodeOf must have set both for this node.
void KvFilterInventor::PutCreationDefaults(IKvNode* node) {
  Put(node, kv::kNodeID, Variant(nodeName_));
  Put(node, kv::kLoaded, Variant(false), kv::kAttributeDefault);
  // Mode 2 also leads to the default node's name but does not put this attribute.
  if (mode_ == 1) Put(node, kv::kDefault, Variant(true), kv::kAttributeDefault);
  Put(node, kv::kDirectionY, Variant(true), kv::kAttributeDefault);
}

// Finds or makes the node under `contents` and loads it if needed. A failed load still hands the
// node out beside the error, so the caller can read its LoadResult.
HRESULT KvFilterInventor::GetNodeOf(IDispatch* contents, VARIANT spec, VARIANT_BOOL, IDispatch** nodeObject) {
  // Cleared first, so that the early returns below leave the caller null and not a stale pointer.
  if (nodeObject) *nodeObject = nullptr;
  ComPtr<IKvContents> parent;
  if (!contents || FAILED(contents->QueryInterface(IKvContents::kIid, parent.put_void())) || !parent) return E_FAIL;
  Bstr name;
  if (HRESULT hr = CKvFilterSupport::DecodeNodeSpec(&spec, &mode_, name.put()); FAILED(hr)) return hr;
  if (mode_ == 1 || mode_ == 2) name = Bstr(kv::kDefaultNodeName);
  bool created = false, wasLoaded = false;
  ComPtr<IDispatch> found;
  if (HRESULT hr = CKvFilterSupport::FindOrCreateNode(parent.get(), Variant(name), kv::kChildNode, &created, &wasLoaded,
                                                       found.put());
      FAILED(hr))
    return hr;
  // From here on node_ is the node the loaders write into.
  node_ = nullptr;
  if (!found || FAILED(found->QueryInterface(IKvNode::kIid, node_.put_void())) || !node_) return E_FAIL;
  // QueryInterface gives the caller a reference of its own; a caller that passes no pointer gets
  // S_OK.
  auto handOut = [&]() { return nodeObject ? node_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(nodeObject)) : S_OK; };
  // Whatever `load` says, a node not loaded yet is loaded now.
  if (wasLoaded) return handOut();
  nodeName_ = Utf8FromBstr(name.get());
  if (created)
    PutCreationDefaults(node_.get());
  else
    CKvFilterSupport::PrepareNodeForLoad(node_.get());
  const HRESULT loaded = LoadNode(node_.get());
  // A part without a body leaves the node unloaded; a failed load ends here too.
  if (loaded == S_FALSE) return handOut();
  // The load's HRESULT is returned whatever handing out the node answers.
  if (FAILED(loaded)) {
    handOut();
    return loaded;
  }
  const HRESULT result = handOut();
  // This has to follow the load, because majorVersion_ is read from the server's document during
  // it.
  Put(document_.get(), kv::kFormat, Variant(FormatText()));
  Put(document_.get(), kv::kReleasable, Variant(true));
  return result;
}

HRESULT KvFilterInventor::LoadNode(IKvNode* node) {
  const HRESULT hr = kind_ == Kind::Drawing    ? LoadDrawingSheet(SourcePath(), nodeName_)
                     : kind_ == Kind::Assembly ? BuildAssemblyBlocks()
                                               : LoadPart();
  // A load that failed is recorded on the node and leaves it unloaded, so that a failure is neither
  // taken for a drawn sheet nor hidden from the caller.
  if (FAILED(hr)) {
    Put(node, "LoadResult", Variant(static_cast<int32_t>(hr)));
    return hr;
  }
  // LoadPart puts Loaded itself, since it can end with S_FALSE for a part without a body, which
  // must not count as loaded.
  if (kind_ != Kind::Part) Put(node, kv::kLoaded, Variant(true));
  // The same factor as kScale, by which the vertices were multiplied. A drawing sheet copies its
  // scaling from the nested page instead.
  if (kind_ == Kind::Assembly) Put(node, kv::kOriginalScaling, Variant(1000.0));
  return hr;
}

std::string KvFilterInventor::FormatText() const {
  // Version 11 gives "11", while 12 gives 1996 + 12 = "2008". The sum is made in 64 bits because
  // the number comes from the server.
  const std::string version =
      majorVersion_ < 12 ? std::to_string(majorVersion_) : std::to_string(1996 + static_cast<int64_t>(majorVersion_));
  return std::string(kProduct) + " " + version + " " + kindName_;
}

HRESULT KvFilterInventor::CreateServer(ComPtr<IDispatch>* server) {
  HRESULT hr = CoCreateInstance(CLSID_InventorReader, nullptr, CLSCTX_ALL, IInventorReader::kIid, server->put_void());
  // Activation that succeeds but gives no object counts as a failure too, reported as E_FAIL.
  if (SUCCEEDED(hr) && *server) return S_OK;
  *server = nullptr;
  return ReportError(FAILED(hr) ? hr : E_FAIL, CLSID_KvFilterInventor, "Tern.KvFilterInventor", kInventorUnreadable);
}

HRESULT KvFilterInventor::OpenInServer(IDispatch* server, const std::u16string& path, ComPtr<IDispatch>* opened) {
  Bstr name(std::u16string_view{path});
  // GetObject answers E_FAIL when no object comes back, so success means that `opened` holds a
  // document.
  return GetObject(server, kOpen, opened, {Variant(name)});
}

// The version only feeds the format text, so failures are let pass; GetLong leaves a number as it
// was when its call fails.
void KvFilterInventor::ReadVersion(IDispatch* document) {
  ComPtr<IDispatch> version;
  if (FAILED(GetObject(document, kVersion, &version))) return;
  GetLong(version.get(), kMajorVersion, &majorVersion_);
  GetLong(version.get(), kMinorVersion, &minorVersion_);
}

// Draws the first body into one block. S_OK means drawn, S_FALSE that there is no body, and a
// failure code goes to LoadNode to be recorded.
HRESULT KvFilterInventor::LoadPart() {
  Put(contents_.get(), kv::kTotalNodes, Variant(int32_t{1}));
  // The server comes before the block, so that a file the server cannot open leaves no empty block.
  ComPtr<IDispatch> server, document, definition, detail, bodies, body, colour;
  if (HRESULT hr = CreateServer(&server); FAILED(hr)) return hr;
  if (HRESULT hr = OpenInServer(server.get(), SourcePath(), &document); FAILED(hr)) return hr;
  if (FAILED(CreateBlockChild(node_.get(), Variant(int32_t{0}), kv::kChild3DBlock, &block_))) return E_FAIL;
  pending_ = 0;
  // AddFacetTriangle writes by index, so both buffers need their full 199 * 9 = 1791 floats
  // beforehand.
  vertices_.assign(kBatchTriangles * 9, 0.0f);
  normals_.assign(kBatchTriangles * 9, 0.0f);
  ReadVersion(document.get());
  if (HRESULT hr = GetObject(document.get(), kComponentDefinition, &definition); FAILED(hr)) return hr;
  // The detail is not used further, but a part that cannot give it fails the load.
  if (HRESULT hr = GetObject(definition.get(), kDefinitionDetail, &detail); FAILED(hr)) return hr;
  if (HRESULT hr = GetObject(definition.get(), kBodies, &bodies); FAILED(hr)) return hr;
  if (FAILED(GetItem(bodies.get(), 1, &body)) || !body) return S_FALSE;
  BYTE rgb[3] = {kDefaultGrey, kDefaultGrey, kDefaultGrey};
  // A part without a colour object is drawn grey; that is no failure of the load.
  if (SUCCEEDED(GetObject(document.get(), kPartColour, &colour))) ReadColour(colour.get(), rgb);
  block_->SetColor(rgb[0], rgb[1], rgb[2]);
  TessellateBody(body.get());
  vertices_ = {};
  normals_ = {};
  // End follows TessellateBody, which has flushed the last batch by then; if it fails, the node
  // stays unloaded.
  const HRESULT ended = block_->End();
  block_ = nullptr;
  if (FAILED(ended)) return ended;
  // Only the first body of a part is shown.
  Put(node_.get(), kv::kLoaded, Variant(true));
  Put(node_.get(), kv::kOriginalScaling, Variant(1000.0));
  return S_OK;
}

// Needs block_ set, pending_ at 0 and the batch buffers sized. A body that offers no facets or no
// tolerance adds nothing, and the load goes on.
void KvFilterInventor::TessellateBody(IDispatch* body) {
  ComPtr<IInventorBody> solid;
  ComPtr<IInventorFacets> facets;
  if (!body || FAILED(body->QueryInterface(IInventorBody::kIid, solid.put_void())) || !solid ||
      FAILED(solid->QueryInterface(IInventorFacets::kIid, facets.put_void())) || !facets)
    return;
  LONG toleranceCount = 0;
  TaskArray<double> tolerances;
  if (FAILED(facets->GetTolerances(&toleranceCount, &tolerances.data)) || toleranceCount < 1 || !tolerances.data)
    return;
  LONG vertexCount = 0, triangleCount = 0;
  TaskArray<float> vertices, normals;
  TaskArray<LONG> indices;
  // The first tolerance in the list is the one used.
  if (SUCCEEDED(facets->CalculateFacets(tolerances.data[0], &vertexCount, &vertices.data, &normals.data,
                                        &triangleCount, &indices.data)) &&
      vertices.data && indices.data) {
    for (LONG t = 0; t < triangleCount; ++t) {
      // Normals stay zero when the server gives none.
      float v[9], n[9] = {};
      bool inside = true;
      for (int k = 0; k < 3; ++k) {
        // Indices come from outside: one that names no vertex drops its triangle.
        const LONG i = indices.data[t * 3 + k];
        if (i < 0 || i >= vertexCount) {
          inside = false;
          break;
        }
        // Three floats a vertex: index 4 starts at float 12.
        std::copy_n(vertices.data + i * 3, 3, v + k * 3);
        if (normals.data) std::copy_n(normals.data + i * 3, 3, n + k * 3);
      }
      if (inside) AddFacetTriangle(v, n);
    }
  }
  // Sends what is left in the batch. Of 450 triangles two batches of 199 have gone by now, and
  // this sends the last 52 as 156 vertices.
  AddFacetTriangle(nullptr, nullptr);
}

// Collects one triangle, or with null vertices sends the batch to block_.
HRESULT KvFilterInventor::AddFacetTriangle(const float* vertices, const float* normals) {
  if (!vertices) {
    HRESULT hr = block_->AddPrimitiveF(kv::kModeTriangles, 3 * pending_, vertices_.data(), normals_.data());
    // The batch is emptied even when the block refused it, so the next one starts at index 0.
    pending_ = 0;
    return hr;
  }
  // A full batch leaves when the next triangle arrives. Exactly 199 triangles thus go out once, by
  // the closing flush.
  if (pending_ == kBatchTriangles)
    if (HRESULT hr = AddFacetTriangle(nullptr, nullptr); FAILED(hr)) return hr;
  for (int i = 0; i < 9; ++i) {
    // A coordinate of 0.25 becomes 250; normals take the same factor, so a unit normal gets length
    // 1000.
    vertices_[pending_ * 9 + i] = vertices[i] * kScale;
    normals_[pending_ * 9 + i] = normals[i] * kScale;
  }
  ++pending_;
  return S_OK;
}

// Makes one block for each occurrence that has a body and lists the blocks on the node as its
// block references.
HRESULT KvFilterInventor::BuildAssemblyBlocks() {
  Bstr storageName;
  if (FAILED(dataObject_->get_StorageName(storageName.put()))) return E_FAIL;
  std::u16string path = storageName.get() ? storageName.get() : u"";
  Variant original;
  // The document's original URL, when it is a string, takes precedence over the storage name.
  if (SUCCEEDED(GetNodeAttribute(document_.get(), kv::kOriginalUrl, &original)) && original.vt == VT_BSTR)
    path = original.bstrVal ? original.bstrVal : u"";

  ComPtr<IDispatch> server, opened, document;
  if (HRESULT hr = CreateServer(&server); FAILED(hr)) return hr;
  if (HRESULT hr = OpenInServer(server.get(), path, &opened); FAILED(hr)) return hr;
  ComPtr<IInventorDocument> assembly;
  // The work is done on the server's active document; `opened` is merely held until the end.
  if (FAILED(GetObject(server.get(), kActiveDocument, &document)) ||
      FAILED(document->QueryInterface(IInventorDocument::kIid, assembly.put_void())) || !assembly)
    return E_FAIL;
  ReadVersion(document.get());

  ComPtr<IUnknown> definitions, first, occurrences;
  ComPtr<IInventorEnumerator> walk, items;
  ComPtr<IInventorDefinition> definition;
  // Each step uses the pointer the one before it filled, so the order matters. Only the first
  // definition is read.
  if (FAILED(assembly->GetDefinitions(definitions.put())) || !definitions ||
      FAILED(definitions->QueryInterface(IInventorEnumerator::kIid, walk.put_void())) || !walk ||
      walk->Next(1, first.put(), nullptr) != S_OK || !first ||
      FAILED(first->QueryInterface(IInventorDefinition::kIid, definition.put_void())) || !definition ||
      FAILED(definition->GetOccurrences(occurrences.put())) || !occurrences ||
      FAILED(occurrences->QueryInterface(IInventorEnumerator::kIid, items.put_void())) || !items)
    return E_FAIL;

  Put(contents_.get(), kv::kTotalNodes, Variant(int32_t{1}));
  pending_ = 0;
  vertices_.assign(kBatchTriangles * 9, 0.0f);
  normals_.assign(kBatchTriangles * 9, 0.0f);
  ComPtr<IKvBlockRefs> list;
  if (FAILED(CreateInstanceByProgID(kv::kBlockRefsProgId, CLSCTX_ALL, &list)) || !list) return E_FAIL;

  // A null fetched count is allowed when asking for one item; anything but S_OK ends the walk.
  for (ComPtr<IUnknown> entry; items->Next(1, entry.put(), nullptr) == S_OK;) {
    ComPtr<IInventorItem> item;
    if (!entry || FAILED(entry->QueryInterface(IInventorItem::kIid, item.put_void())) || !item) continue;
    std::string name;
    LONG kind = 0;
    // Neither result is checked: without a name the block's name is empty, and without a kind the
    // 0 is treated as a part.
    GetText(item.get(), kOccurrenceName, &name);
    GetLong(item.get(), kOccurrenceKind, &kind);
    if (kind != kSubAssemblyKind) {
      if (HRESULT hr = MakeOccurrenceBlock(item.get(), name, item.get(), list.get()); FAILED(hr)) return hr;
      continue;
    }
    // A sub-assembly: one block for each of its own occurrences, one level deep, in its colour.
    ComPtr<IDispatch> subs;
    LONG count = 0;
    if (FAILED(GetObject(item.get(), kSubOccurrences, &subs)) || FAILED(GetLong(subs.get(), kCount, &count))) continue;
    for (LONG i = 1; i <= count; ++i) {
      ComPtr<IDispatch> sub;
      if (FAILED(GetItem(subs.get(), i, &sub)) || !sub) continue;
      std::string subName;
      GetText(sub.get(), kOccurrenceName, &subName);
      // The colour source is `item`, the sub-assembly, even if `sub` has a colour of its own.
      if (HRESULT hr = MakeOccurrenceBlock(sub.get(), subName, item.get(), list.get()); FAILED(hr)) return hr;
    }
  }
  Put(node_.get(), kv::kBlockRefs, Variant(static_cast<IDispatch*>(list.get())));
  vertices_ = {};
  normals_ = {};
  return S_OK;
}

// Looks for a body before making anything, so an occurrence without one leaves no empty block. It
// then answers S_FALSE, which the callers pass over.
HRESULT KvFilterInventor::MakeOccurrenceBlock(IDispatch* occurrence, const std::string& name, IDispatch* colourSource,
                                              IKvBlockRefs* list) {
  ComPtr<IDispatch> bodies, body;
  LONG count = 0;
  if (FAILED(GetObject(occurrence, kOccurrenceBodies, &bodies)) || FAILED(GetLong(bodies.get(), kCount, &count)) ||
      count == 0 || FAILED(GetItem(bodies.get(), 1, &body)) || !body)
    return S_FALSE;
  ComPtr<IDispatch> child;
  // The counter runs on from call to call, so blocks under one node do not share a number.
  if (FAILED(CreateBlockChild(node_.get(), Variant(static_cast<int32_t>(blockCounter_++)), kv::kChild3DBlock, &block_,
                              &child)))
    return E_FAIL;
  Put(block_.get(), kv::kBlockDefState, Variant(true));
  Put(block_.get(), kv::kBlockName, Variant(name));
  list->AddBlock(child.get());
  BYTE rgb[3] = {kDefaultGrey, kDefaultGrey, kDefaultGrey};
  ComPtr<IDispatch> colour;
  if (SUCCEEDED(GetObject(colourSource, kOccurrenceColour, &colour))) ReadColour(colour.get(), rgb);
  block_->SetColor(rgb[0], rgb[1], rgb[2]);
  TessellateBody(body.get());
  // Ends the block before block_ is let go, as the next occurrence puts its own there.
  const HRESULT ended = block_->End();
  block_ = nullptr;
  return ended;
}

}  // namespace lumen

LUMEN_FILTER_MODULE(lumen::KvFilterInventor, "Tern", "KvFilterInventor", lumen::CLSID_KvFilterInventor,
                    lumen::LIBID_TERNLib, kTernRegistryScript, kTernRegistryScript_size)
