#include "kv_filter_microstation_v8.h"

#include "kv_setup_microstation_v8.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>

#include "com/activation.h"
#include "dgn_drawing_scale.h"
#include "dgn_local_copy.h"
#include "dgn_reference_search.h"
#include "dgn_source_kind.h"
#include "dgn_thumbnail.h"
#include "com/task_memory.h"
#include "filter_module.h"
#include "kernel/text_case.h"
#include "kernel/unicode.h"
#include "oleauto/error_info.h"

extern const unsigned char kHeronRegistryScript[];
extern const size_t kHeronRegistryScript_size;

namespace lumen {

namespace {

constexpr char kFormatName[] = "Microstation V8";
constexpr int32_t kMainBlockIndex = 10000;
constexpr uint16_t kTypeRasterReference = 90;
constexpr uint16_t kTypeReference = 100;

// The toolkit keeps process-wide state (its node list, fonts, reference folders): one load at a time.
std::recursive_mutex g_toolkit_session;
// A drawing opened inside a load (as a raster reference's image) would start a second load of the
// toolkit's state on top of the first: it is refused.
thread_local int t_loads = 0;

bool IsUrlPath(const std::u16string& path) {
  const std::string text = Utf16ToUtf8(path.substr(0, 8));
  for (std::string_view scheme : {"http://", "https://", "ftp://"}) {
    if (text.size() >= scheme.size() && EqualsNoCase(std::string_view(text).substr(0, scheme.size()), scheme)) return true;
  }
  return false;
}

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos || cut == 0 ? path : path.substr(0, cut);
}

// The file's active model; when the file names a model it does not hold, its first model.
int32_t ActiveModel(dgn::DgnFile* file) {
  const int32_t active = file->GetActiveModel();
  if (file->GetModelHeader(active)) return active;
  int32_t position = 0;
  return file->NextModel(&position) ? position - 1 : active;
}

std::string ModelName(dgn::DgnFile* file, int32_t model) {
  dgn::DgnString name;
  file->GetModelName(model, &name);
  return name.ToUtf8();
}

// The fonts the load's texts are drawn with: the resource file's, the SHX folders' shape fonts, and
// the built-in stroke font for every other number. TrueType faces need a device to draw on, which a
// 2D block is not, so they are left to the stroke font too. A resource file that cannot be read just
// leaves its numbers to the stroke font.
void SetUpFonts(const char* resource_file, const char* shx_folders) {
  dgn_load_font_resource(resource_file);
  dgn_set_shx_folder(shx_folders);
  dgn_disable_truetype_fonts();
}

}  // namespace

KvSetupImpl::Map DgnFilterSettings() {
  return {{kReferenceFoldersSetting, Setting{.type = 2}},
          {kResourceFileSetting, Setting{.type = 2, .text = "font.rsc"}},
          {kShxFontsSetting, Setting{.type = 2}}};
}

HRESULT KvFilterMicrostationV8::GetFilterClassId(BSTR* classId) {
  if (!classId) return S_OK;
  *classId = BstrFromUtf8(ClassIdText(CLSID_KvFilterMicrostationV8));
  return S_OK;
}

HRESULT KvFilterMicrostationV8::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  pages->cElems = 0;
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!pages->pElems) return E_OUTOFMEMORY;
  pages->pElems[0] = CLSID_KvSetupMicrostationV8;
  pages->cElems = 1;
  return S_OK;
}

// What one load holds, given back in order at its end whatever path the load leaves by: the sink,
// the file, then the toolkit user that the open added.
struct KvFilterMicrostationV8::Load {
  explicit Load(std::vector<std::string>* copies) : copies(copies) { ++t_loads; }
  std::unique_lock<std::recursive_mutex> session{g_toolkit_session};
  dgn::DgnFile* file = nullptr;
  std::unique_ptr<DgnDrawSink> sink;
  // The local copies of references read from internet addresses, removed with the load.
  std::vector<std::string>* copies;
  ~Load() {
    dgn::dgn_set_reference_approval(nullptr, nullptr);
    sink.reset();
    if (file) file->Close();
    dgn_uninitialize();
    for (const std::string& copy : *copies) std::remove(copy.c_str());
    copies->clear();
    --t_loads;
  }
};

HRESULT KvFilterMicrostationV8::OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters* filters) {
  if (!dataObject || !document) return E_POINTER;
  dataObject_ = ComPtr<IKvDataObject>(dataObject);
  document_ = ComPtr<IKvDocument>(document);
  filters_ = ComPtr<IKvFilters>(filters);
  storage_ = nullptr;
  stream_ = nullptr;
  contents_ = nullptr;
  ComPtr<IUnknown> source;
  dataObject->get_Storage(source.put());
  // V7 design files are flat files handed to the toolkit as they are; they are described as V8 ones.
  const DgnSourceKind kind = ClassifyDgnSource(source.get());
  if (kind == DgnSourceKind::kNone) return E_FAIL;
  if (kind == DgnSourceKind::kV7) {
    source->QueryInterface(IStream::kIid, stream_.put_void());
  } else {
    source->QueryInterface(IStorage::kIid, storage_.put_void());
    ReadThumbnail(storage_.get(), document);
  }
  return DescribeDocument(kv::Vector_2D, kFormatName);
}

HRESULT KvFilterMicrostationV8::GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) {
  return GetNodeOf(contents_.get(), spec, load, nodeObject);
}

HRESULT KvFilterMicrostationV8::GetNodeOf(IDispatch* contents, VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) {
  if (nodeObject) *nodeObject = nullptr;
  LONG mode = 0;
  Bstr name;
  if (HRESULT hr = CKvFilterSupport::DecodeNodeSpec(&spec, &mode, name.put()); FAILED(hr)) return hr;
  if (mode == 1 || mode == 2) name = Bstr(kv::kDefaultNodeName);
  if (!contents) return E_FAIL;
  bool created = false, loaded = false;
  ComPtr<IDispatch> found;
  if (HRESULT hr = CKvFilterSupport::FindOrCreateNode(contents, Variant(name), kv::kChildNode, &created, &loaded, found.put());
      FAILED(hr))
    return hr;
  ComPtr<IKvNode> node;
  if (!found || FAILED(found->QueryInterface(IKvNode::kIid, node.put_void())) || !node) return E_FAIL;
  if (created) {
    Put(node.get(), kv::kNodeID, Variant(kv::kDefaultNodeName));
    Put(node.get(), kv::kLoaded, Variant(false), kv::kAttributeDefault);
    Put(node.get(), kv::kDirectionY, Variant(true), kv::kAttributeDefault);
  }
  if (load == VARIANT_FALSE) return S_OK;
  auto handOut = [&] { return nodeObject ? node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(nodeObject)) : S_OK; };
  if (loaded) return handOut();
  if (!created) CKvFilterSupport::PrepareNodeForLoad(node.get());
  const HRESULT result = LoadModelNode(node.get(), contents);
  if (FAILED(result)) return result;
  const HRESULT handed = handOut();
  return FAILED(handed) ? handed : result;
}

HRESULT KvFilterMicrostationV8::SourcePath(std::u16string* path) {
  Bstr storageName;
  if (!dataObject_ || FAILED(dataObject_->get_StorageName(storageName.put()))) return E_FAIL;
  *path = storageName.get() ? storageName.get() : u"";
  Variant url;
  if (SUCCEEDED(GetNodeAttribute(document_.get(), kv::kOriginalUrl, &url)) && url.vt == VT_BSTR && url.bstrVal)
    *path = url.bstrVal;
  if (!IsUrlPath(*path)) return S_OK;
  // A URL was downloaded: the file opened is the local copy behind the storage.
  STATSTG stat{};
  const HRESULT stated = storage_ ? storage_->Stat(&stat, STATFLAG_DEFAULT)
                         : stream_ ? stream_->Stat(&stat, STATFLAG_DEFAULT)
                                   : E_FAIL;
  if (FAILED(stated) || !stat.pwcsName) return E_FAIL;
  *path = stat.pwcsName;
  CoTaskMemFree(stat.pwcsName);
  return S_OK;
}

int32_t KvFilterMicrostationV8::ChooseModel(IDispatch* contents, int32_t active) const {
  Variant layout;
  if (FAILED(GetNodeAttribute(contents, kv::kLayoutName, &layout)) || layout.vt != VT_BSTR || !layout.bstrVal) return active;
  const std::string name = Utf8FromBstr(layout.bstrVal);
  if (name.empty()) return active;
  for (size_t i = 0; i < models_.size() && i < static_cast<size_t>(std::max(modelCount_, 0)); ++i) {
    if (models_[i].name == name) return models_[i].number;
  }
  return active;
}

dgn::DgnElementIterator* KvFilterMicrostationV8::NewWalk(dgn::DgnFile* file, int32_t model, bool graphics_only) const {
  dgn::DgnElementIterator* it = file->NewIterator(nullptr);
  if (!it) return nullptr;
  it->SkipNonModel();
  it->DisplayableOnly();
  if (graphics_only) it->GraphicsOnly();
  it->SetModel(model);
  // The lookups of view 0 scan the whole file: they are made once a load (FindViews).
  if (view_.any) it->SetView(0);
  if (view_.mask) it->SetLevelMask(view_.mask);
  return it;
}

// The range walk also meets, in the same order, everything the drawing's first part asks for: the
// levels of the graphic elements and attachments, and the attachments themselves.
dgn::DgnRangeBlock KvFilterMicrostationV8::SurveyModel(dgn::DgnFile* file, int32_t model) {
  dgn::DgnRangeBlock range{{0, 0, 0}, {0, 0, 0}, 0};
  attachments_.clear();
  lastLevel_ = -1;
  dgn::DgnRangeCollector* collector = dgn_new_range_collector();
  dgn::DgnElementIterator* it = collector ? NewWalk(file, model, false) : nullptr;
  if (it) {
    for (dgn::DgnNode* node = it->Next(); node; node = it->Next()) {
      if (node->GetNodeKind() != dgn::DgnNode::kElementNode) continue;
      auto* element = static_cast<dgn::DgnElement*>(node);
      const uint16_t type = element->GetType();
      if (type == kTypeReference || !element->IsHidden()) element->Draw(nullptr, collector);
      const bool attachment = type == kTypeReference || type == kTypeRasterReference;
      if (!attachment && !element->IsGraphic()) continue;
      lastLevel_ = element->GetLevel();
      MarkLevel(static_cast<uint32_t>(lastLevel_));
      if (attachment) attachments_.push_back(element);
    }
    range = *collector->GetRange();
  }
  delete it;
  if (collector) collector->Destroy(1);
  return range;
}

void KvFilterMicrostationV8::NoteLevel(uint32_t level, IKvBlock2D* block) {
  if (level == currentLevel_) return;
  currentLevel_ = level;
  block->SetLayer(static_cast<LONG>(level));
  MarkLevel(level);
}

void KvFilterMicrostationV8::MarkLevel(uint32_t level) {
  if (level <= dgn::kMaxLevelNumber) {
    if (level >= levelSeen_.size()) levelSeen_.resize(level + 1);
    if (levelSeen_[level]) return;
    levelSeen_[level] = true;
  }
  levels_.insert(level);
}

void KvFilterMicrostationV8::FindViews(dgn::DgnFile* file, int32_t model) {
  view_.any = file->FindView(0) != nullptr;
  dgn::DgnView* view = view_.any ? file->GetView(model, 0) : nullptr;
  view_.mask = view ? view->GetLevelMask() : nullptr;
}

void KvFilterMicrostationV8::DrawModel(dgn::DgnFile* file, int32_t model, IKvNode* node, IKvBlock2D* block,
                                       IKvBlockRefs* refs) {
  // Reference attachments stand among the model's control elements; the range walk found them (and
  // the levels of the graphic elements) in the order a walk of every element meets them. Each is
  // attached on its own level, and the block is left on the last level that walk met.
  for (dgn::DgnElement* element : attachments_) {
    NoteLevel(element->GetLevel(), block);
    if (element->GetType() == kTypeReference) AttachReference(element, node, block, refs);
    if (element->GetType() == kTypeRasterReference) AttachRaster(element, node, refs);
  }
  attachments_.clear();
  if (lastLevel_ >= 0) NoteLevel(static_cast<uint32_t>(lastLevel_), block);
  dgn::DgnElementIterator* it = NewWalk(file, model, true);
  if (!it) return;
  for (dgn::DgnNode* item = it->Next(); item; item = it->Next()) {
    if (item->GetNodeKind() != dgn::DgnNode::kElementNode) continue;
    auto* element = static_cast<dgn::DgnElement*>(item);
    NoteLevel(element->GetLevel(), block);
    const uint16_t type = element->GetType();
    if (type == kTypeReference || type == kTypeRasterReference || element->IsHidden() || !element->IsGraphic()) continue;
    element->Prepare();
    element->Draw(nullptr, sink_);
  }
  delete it;
}

bool KvFilterMicrostationV8::FindReferenceFile(const std::string& name, std::string* path) {
  const std::string folders = settings_.Text(kReferenceFoldersSetting);
  for (const ReferenceCandidate& candidate : ReferenceCandidates(name, masterFolder_, lastFolder_, folders)) {
    // Paths read from the drawing are searched only where the drawing may read on its own.
    if (!IsConfinedPath(candidate.path, masterFolder_, folders)) continue;
    ComPtr<IKvDataObject> probe;
    if (FAILED(CreateInstanceByProgID(kv::kDataObjectProgId, CLSCTX_ALL, &probe)) || !probe) return false;
    if (FAILED(probe->BindToStorage(Bstr(candidate.path).get(), VARIANT_FALSE))) continue;
    if (candidate.remember) lastFolder_ = FolderPart(candidate.path);
    *path = candidate.path;
    if (HasUrlScheme(candidate.path)) LocalCopyOf(probe.get(), path);
    return true;
  }
  return false;
}

const KvFilterMicrostationV8::ReferenceDecision& KvFilterMicrostationV8::DecideReference(const std::string& name) {
  const auto known = decisions_.find(name);
  if (known != decisions_.end()) return known->second;
  ReferenceDecision decision;
  if (!FindReferenceFile(name, &decision.path)) decision.path = name;
  BSTR inOut = BstrFromUtf8(decision.path);
  LONG action = 3;
  Events().Fire_XrefPath(&inOut, &action);
  const Bstr offered = Bstr::Adopt(inOut);
  decision.skip = action == 2;
  if (action == 4 && offered.get()) {
    decision.path = Utf8FromBstr(offered.get());
    decision.approved = true;
    ComPtr<IKvDataObject> probe;
    if (HasUrlScheme(decision.path) && SUCCEEDED(CreateInstanceByProgID(kv::kDataObjectProgId, CLSCTX_ALL, &probe)) &&
        probe && SUCCEEDED(probe->BindToStorage(Bstr(decision.path).get(), VARIANT_FALSE)))
      LocalCopyOf(probe.get(), &decision.path);
  }
  return decisions_.emplace(name, std::move(decision)).first->second;
}

void KvFilterMicrostationV8::AttachReference(dgn::DgnElement* element, IKvNode* node, IKvBlock2D* main,
                                             IKvBlockRefs* refs) {
  auto* attachment = dynamic_cast<dgn::DgnReferenceAttachment*>(element);
  if (!attachment) return;
  std::string name = attachment->GetReferenceFileName()->ToUtf8();
  if (name.empty()) name = attachment->GetReferencePathName()->ToUtf8();
  std::string path;
  if (!name.empty()) {
    const ReferenceDecision& decision = DecideReference(name);
    if (decision.skip) return;
    path = decision.path;
  }
  ComPtr<IDispatch> child;
  ComPtr<IKvBlock2D> block;
  if (FAILED(CreateBlockChild(node, Variant(referenceIndex_++), kv::kChild2DBlock, &block, &child))) return;
  sink_->SetBlock(block.get());
  block->SetLayer(static_cast<LONG>(currentLevel_ < 0 ? 0 : currentLevel_));
  std::string blockName = attachment->GetReferenceLogicalName()->ToUtf8();
  if (blockName.empty()) blockName = attachment->GetReferenceModelName()->ToUtf8();
  Put(block.get(), kv::kBlockDefState, Variant(true));
  Put(block.get(), kv::kBlockName, Variant(blockName));
  Put(block.get(), kv::kBlockSource, Variant(path));
  attachment->Draw(nullptr, sink_);
  sink_->SetBlock(main);
  refs->AddBlock(child.get());
  block->End();
}

void KvFilterMicrostationV8::LocalCopyOf(IKvDataObject* bound, std::string* path) {
  std::string copy;
  if (MakeLocalCopy(bound, &copy) != 1) return;
  localCopies_.push_back(copy);
  *path = copy;
}

bool KvFilterMicrostationV8::ApproveReference(const char16_t* storedName, const char16_t*, void* self) {
  if (!storedName || !*storedName) return false;
  return static_cast<KvFilterMicrostationV8*>(self)->DecideReference(Utf16ToUtf8(storedName)).approved;
}

HRESULT KvFilterMicrostationV8::PutLayers(IKvNode* node, dgn::DgnFile* file) {
  ComPtr<IKvLayers> layers;
  if (FAILED(CreateInstanceByProgID(kv::kLayersProgId, CLSCTX_ALL, &layers)) || !layers) return E_FAIL;
  for (uint32_t level : levels_) {
    dgn::DgnLevelEntry* entry = file->GetLevel(level);
    std::string name = entry ? entry->GetName()->ToUtf8() : std::string();
    if (name.empty()) name = std::to_string(level);
    COLORREF color = 0;
    if (entry) {
      // A layer shows in the colour its level's elements draw in: the file's own table, else the default.
      const int32_t index = entry->GetLevelRecord()->color;
      const uint8_t* table = file->GetColorTable();
      if (index >= 0 && index <= 255) color = table ? dgn_table_color(table, index) : DgnDefaultColorTable()[index];
      if (color == 0xFFFFFF) color = 0;
    }
    layers->AddLayer(static_cast<LONG>(level), Bstr(name).get(), color, 1);
  }
  Put(node, kv::kLayers, Variant(static_cast<IDispatch*>(layers.get())));
  return S_OK;
}

HRESULT KvFilterMicrostationV8::ListModels(dgn::DgnFile* file, int32_t active) {
  modelCount_ = file->GetModelCount();
  models_.assign(1, Model{ModelName(file, active), active});
  Put(contents_.get(), kv::kTotalNodes, Variant(int32_t{1}));
  Put(contents_.get(), kv::kLayoutName, Variant(models_[0].name));
  int next = 2;
  for (int32_t position = 0; file->NextModel(&position);) {
    const int32_t model = position - 1;
    if (model == active) continue;
    char index[32];
    std::snprintf(index, sizeof index, "Contents%d", next++);
    ComPtr<IDispatch> child;
    if (FAILED(document_->CreateChild(Variant(index), Variant(static_cast<int16_t>(kv::kChildContents)), VARIANT_TRUE,
                                      nullptr, child.put())) ||
        !child)
      return E_FAIL;
    models_.push_back(Model{ModelName(file, model), model});
    PutNodeAttribute(child.get(), kv::kLayoutName, Variant(models_.back().name), kv::kAttributeEngine);
    PutNodeAttribute(child.get(), kv::kTotalNodes, Variant(int32_t{1}), kv::kAttributeEngine);
  }
  firstLoad_ = false;
  Put(document_.get(), kv::kTotalContents, Variant(modelCount_));
  return S_OK;
}

HRESULT KvFilterMicrostationV8::LoadModelNode(IKvNode* node, IDispatch* contents) {
  std::u16string path;
  if (t_loads > 0 || FAILED(SourcePath(&path))) return E_FAIL;
  Load load(&localCopies_);
  SetUpFonts(settings_.Text(kResourceFileSetting).c_str(), settings_.Text(kShxFontsSetting).c_str());
  load.file = dgn_open_file_wide(path.c_str());
  if (!load.file && IsProtectedDgnPackage(storage_.get()))
    return ReportError(E_FAIL, CLSID_KvFilterMicrostationV8, "Heron.KvFilterMicrostationV8", kProtectedPackageText);
  if (!load.file) return E_FAIL;
  load.sink = std::make_unique<DgnDrawSink>();
  load.sink->SetColorTable(load.file->GetColorTable());
  const int32_t active = ActiveModel(load.file);
  masterFolder_ = FolderOf(Utf16ToUtf8(path));
  ComPtr<IDispatch> child;
  ComPtr<IKvBlock2D> block;
  if (FAILED(CreateBlockChild(node, Variant(kMainBlockIndex), kv::kChild2DBlock, &block, &child))) return E_FAIL;
  const int32_t model = firstLoad_ ? active : ChooseModel(contents, active);
  load.sink->SetBlock(block.get());
  // The range pass already opens attached files: the reference folders and the approvals stand first.
  decisions_.clear();
  dgn_set_reference_path(settings_.Text(kReferenceFoldersSetting).c_str());
  dgn::dgn_set_reference_approval(&KvFilterMicrostationV8::ApproveReference, this);
  FindViews(load.file, model);
  levels_.clear();
  levelSeen_.clear();
  currentLevel_ = -1;
  const dgn::DgnRangeBlock range = SurveyModel(load.file, model);
  scale_ = DgnDrawingScale(range);
  // Lines far beyond the drawing are cut off; a maximum at or below 0 sets no limit, as three times
  // it would lie inside the drawing.
  if (range.valid) {
    const double big = std::numeric_limits<double>::max();
    load.sink->SetLimits(range.high[0] > 0 ? 3.0 * range.high[0] : big, range.high[1] > 0 ? 3.0 * range.high[1] : big);
  }
  load.sink->SetDashUnit(1000.0);
  load.sink->SetScale(scale_);
  Put(block.get(), kv::kBlockDefState, Variant(true));
  Put(block.get(), kv::kBlockName, Variant("Main"));
  ComPtr<IKvBlockRefs> refs;
  if (FAILED(CreateInstanceByProgID(kv::kBlockRefsProgId, CLSCTX_ALL, &refs)) || !refs) return E_FAIL;
  refs->AddBlock(child.get());
  sink_ = load.sink.get();
  DrawModel(load.file, model, node, block.get(), refs.get());
  sink_ = nullptr;
  PutLayers(node, load.file);
  if (firstLoad_ && FAILED(ListModels(load.file, active))) return E_FAIL;
  const HRESULT result = block->End();
  if (load.sink->SawText()) Put(node, kv::kSearchAble, Variant(true), kv::kAttributeDefault);
  const double value = load.file->GetModelValue(model);
  if (value != 0) scale_ *= value;
  Put(node, kv::kOriginalScaling, Variant(scale_));
  Put(node, kv::kBlockRefs, Variant(static_cast<IDispatch*>(refs.get())));
  Put(node, kv::kDefault, Variant(true), kv::kAttributeDefault);
  Put(node, kv::kLoaded, Variant(true));
  return result;
}

}  // namespace lumen

LUMEN_FILTER_MODULE_WITH_CLASSES(lumen::KvFilterMicrostationV8, "Heron", "KvFilterMicrostationV8",
                                 lumen::CLSID_KvFilterMicrostationV8, lumen::LIBID_HERONLib, kHeronRegistryScript,
                                 kHeronRegistryScript_size,
                                 {.clsid = lumen::CLSID_KvSetupMicrostationV8,
                                  .progId = "Heron.KvSetupMicrostationV8.1",
                                  .versionIndependentProgId = "Heron.KvSetupMicrostationV8",
                                  .description = "KvSetupMicrostationV8 Class",
                                  .getClassObject = &::lumen::ClassFactory<lumen::KvSetupMicrostationV8>::GetClassObject,
                                  .typeLib = lumen::LIBID_HERONLib})
