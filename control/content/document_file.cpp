#include "control/content/document_file.h"

#include <algorithm>
#include <limits>
#include <new>

#include "com/activation.h"
#include "control/content/document_services.h"
#include "control/core/control_events.h"
#include "control/core/control_state.h"
#include "control/core/server_protocol.h"
#include "control/core/file_routines.h"
#include "control/core/format_settings.h"
#include "control/markup/markup_facade.h"
#include "interfaces/engine_types.h"
#include "interfaces/local_engine.h"
#include "kernel/text_case.h"
#include "net/wininet.h"
#include "oleauto/bstr.h"

using lumen::Bstr;
using lumen::ComPtr;
using lumen::control::CControlState;
using lumen::control::DocumentServices;
using lumen::control::ElementNotification;

namespace lumen::control {

namespace {
DocumentServices& Services() {
  static DocumentServices services;
  return services;
}
}  // namespace

void SetDocumentServices(DocumentServices services) { Services() = std::move(services); }
const DocumentServices& GetDocumentServices() { return Services(); }

}  // namespace lumen::control

namespace {

// The engine document may run as an in-process server, a handler or a local server.
constexpr DWORD kEngineContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// Hands a host's answer back through a by-reference BSTR; an unchanged text keeps the caller's string.
void ReplaceBstr(BSTR* target, const std::string& text) {
  if (lumen::Utf8FromBstr(*target) == text) return;
  SysFreeString(*target);
  *target = lumen::BstrFromUtf8(text);
}

// The engine's error code as the control's LastError. Codes so large that the sum would not fit are
// kept at the largest value.
int LastErrorOf(LONG code) {
  int64_t sum = static_cast<int64_t>(code) + 1000;
  return static_cast<int>(
      std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

[[maybe_unused]] const bool kFactoryInstalled = (CDocumentFile::InstallDocumentFactory(), true);

}  // namespace

CDocumentFile::CDocumentFile() = default;

CDocumentFile::~CDocumentFile() {
  Layouts.clear();
  if (Owner && Owner->XmlConfigActive && lumen::control::IsUrl(Path.c_str())) RemoveFromUrlCache();
  EntityTexts.clear();
  ReleaseEngineDocument();
}

void CDocumentFile::SetOwner(CControlState* owner) {
  Owner = owner;
  if (!owner) return;
  PenTableUnit = owner->PenTableMM;
  PenTableScaled = owner->PenTableScaled;
}

void CDocumentFile::InstallDocumentFactory() {
  lumen::control::SetDocumentFactory({
      [](CControlState* state) -> CDocumentFile* {
        auto* document = new (std::nothrow) CDocumentFile();
        if (document) document->SetOwner(state);
        return document;
      },
      &CDocumentFile::DestroyDocument,
      &CDocumentFile::ForgetOverlaySlot,
  });
}

void CDocumentFile::DestroyDocument(CDocumentFile* document) {
  if (!document) return;
  if (document->InEngineCall()) {
    document->delete_pending_ = true;
    return;
  }
  delete document;
}

// --- Opening through the engine document ---

int CDocumentFile::OpenEngineDocument(const std::string& path) {
  EngineCall call(this);
  return OpenEngineDocumentNow(path);
}

int CDocumentFile::OpenEngineDocumentNow(const std::string& path) {
  if (!Owner) return 0;
  ReleaseEngineDocument();
  HRESULT hr = CoCreateInstance(CLSID_KvEngineDocument, nullptr, kEngineContext, IID_IKvEngineDocument,
                                EngineDocument.put_void());
  if (FAILED(hr) || !EngineDocument) {
    EngineDocument = nullptr;
    return 0;
  }
  AdviseEngineSink();
  IKvEngineDocument* engine = EngineDocument.get();

  if (Owner->UseLocalCopy) engine->SetOption(1);
  HRESULT opened = engine->Open(Bstr(path).get());
  if (close_pending_ || delete_pending_) return 0;
  if (opened != 0) {
    LONG code = 0;
    engine->GetErrorCode(&code);
    Owner->LastError = LastErrorOf(code);
    ReleaseEngineDocument();
    return 0;
  }

  // Answers are taken as they come: a failing read leaves the member as it was.
  auto read_text = [](HRESULT result, const Bstr& text, std::string* member) {
    if (SUCCEEDED(result)) *member = text.Utf8();
  };
  SourcePath = path;
  Bstr text;
  read_text(engine->GetFormatTitle(text.put()), text, &FormatName);
  read_text(engine->GetFormatName(text.put()), text, &FilterName);
  LONG value = static_cast<LONG>(FileSizeLow);
  if (SUCCEEDED(engine->GetFileSizeLow(&value))) FileSizeLow = static_cast<DWORD>(value);
  value = static_cast<LONG>(FileSizeHigh);
  if (SUCCEEDED(engine->GetFileSizeHigh(&value))) FileSizeHigh = static_cast<DWORD>(value);
  value = LayoutCount;
  if (SUCCEEDED(engine->GetLayoutCount(&value))) LayoutCount = value;
  value = DocType;
  if (SUCCEEDED(engine->GetDocType(&value))) DocType = value;
  Path = path;

  // A document without a layout cannot be shown, and a count beyond any real document is an engine
  // answer not to allocate for.
  if (LayoutCount < 1 || LayoutCount > kMaxLayouts) return 0;
  try {
    Layouts.assign(static_cast<size_t>(LayoutCount), CLayoutInfo());
  } catch (const std::bad_alloc&) {
    Layouts.clear();
    return 0;
  }
  for (int i = 0; i < LayoutCount; ++i) {
    Bstr name;
    LONG pages = 0;
    LONG unused = 0;
    if (SUCCEEDED(engine->GetLayout(i, name.put(), &pages, &unused))) {
      Layouts[i].PageCount = pages;
      Layouts[i].Name = name.Utf8();
    }
    if (Layouts[i].Name.empty()) Layouts[i].Name = "Default";
  }
  LayoutName = Layouts[0].Name;

  if (!TakeFormatSettings()) return 0;
  OpenMarkupDocument(path);
  if (close_pending_ || delete_pending_) return 0;
  return 1;
}

bool CDocumentFile::TakeFormatSettings() {
  FormatSettings = Owner->GetFormatSettings(FilterName, DocType);
  if (!FormatSettings) return false;
  if (DocType == lumen::kv::Vector_3D) {
    ViewMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Is3DModel = 1;
  }
  return true;
}

COLORREF CDocumentFile::FormatBackColor() const {
  return FormatSettings ? FormatSettings->BackColorFor(Is3DModel != 0) : RGB(255, 255, 255);
}

void CDocumentFile::OpenMarkupDocument(const std::string& key) {
  if (!Owner->Facade) return;
  DocumentKey = key;
  if (Owner->XmlConfigActive)
    Owner->Facade->CreateMarkupDocumentWithFiles(DocumentKey, Owner->XmlMarkupUrls);
  else
    Owner->Facade->CreateMarkupDocument(DocumentKey);
}

void CDocumentFile::AdviseEngineSink() {
  sink_target_ = std::make_shared<CDocumentFile*>(this);
  auto target = sink_target_;
  auto sink = lumen::MakeComObject<lumen::DispatchSink>(DIID__IKvEngineDocumentEvents);
  sink->On(kEngineEventFontPath, [target](BSTR* name, int32_t* action) {
    if (*target) (*target)->OnEngineFontFile(name, action);
  });
  sink->On(kEngineEventProgress, [target](int32_t percent, int16_t* abort) {
    if (*target) (*target)->OnEngineProgress(percent, abort);
  });
  sink->On(kEngineEventXrefPath, [target](BSTR* name, int32_t* action) {
    if (*target) (*target)->OnEngineReferenceFile(name, action);
  });
  sink->On(kEngineEventXrefPathEx, [target](BSTR* name, BSTR stored_path, int32_t* action) {
    if (*target) (*target)->OnEngineReferenceFileEx(name, stored_path, action);
  });
  sink->On(kEngineEventPassword, [target](BSTR* password) {
    if (*target) (*target)->OnEnginePassword(password);
  });

  // Without a connection the document still opens; it only hears nothing from the engine.
  ComPtr<IConnectionPointContainer> container;
  if (FAILED(EngineDocument.As(&container)) || !container) return;
  ComPtr<IConnectionPoint> point;
  if (FAILED(container->FindConnectionPoint(DIID__IKvEngineDocumentEvents, point.put())) || !point) return;
  DWORD cookie = 0;
  if (FAILED(point->Advise(static_cast<IDispatch*>(sink.get()), &cookie))) return;
  sink_cookie_ = cookie;
  engine_sink_ = sink;
}

void CDocumentFile::UnadviseEngineSink() {
  if (EngineDocument && sink_cookie_) {
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    if (SUCCEEDED(EngineDocument.As(&container)) && container &&
        SUCCEEDED(container->FindConnectionPoint(DIID__IKvEngineDocumentEvents, point.put())) && point)
      point->Unadvise(sink_cookie_);
  }
  sink_cookie_ = 0;
  engine_sink_ = nullptr;
  if (sink_target_) *sink_target_ = nullptr;
  sink_target_.reset();
}

void CDocumentFile::ReleaseEngineDocument() {
  UnadviseEngineSink();
  EngineDocument = nullptr;
}

// --- The other members of this part ---

void CDocumentFile::InitOverlayWindow() {
  if (Owner) FormatSettings = Owner->GetFormatSettings("Overlay Window", lumen::kv::Workspace);
  DocType = lumen::kv::Workspace;
  OverlayWindow = 1;
  LayoutCount = 1;
  CurrentLayout = 0;
}

int CDocumentFile::GetLayoutName(int index, std::string* name) const {
  if (!name) return 0;
  if (OverlayWindow) {
    *name = LayoutName;
    return 1;
  }
  if (index < 0 || index >= LayoutCount || static_cast<size_t>(index) >= Layouts.size()) return 0;
  *name = Layouts[index].Name;
  return 1;
}

int CDocumentFile::GetLayoutPages(int index, int* pages) const {
  if (!pages) return 0;
  if (OverlayWindow) {
    *pages = 1;
    return 1;
  }
  if (index < 0 || index >= LayoutCount || static_cast<size_t>(index) >= Layouts.size()) return 0;
  *pages = Layouts[index].PageCount;
  return 1;
}

bool CDocumentFile::UsesEngine() const { return Owner && Owner->LocalMode && !content_stream_; }

void CDocumentFile::Close() {
  Closed = 1;
  if (InEngineCall()) {
    close_pending_ = true;
    return;
  }
  if (EngineDocument) {
    UnadviseEngineSink();
    ComPtr<IKvEngineDocument> engine = std::move(EngineDocument);
    engine->Close();
  } else {
    ByteStream.Close();
  }
}

void CDocumentFile::RemoveFromUrlCache() const {
  // The copy is found by the URL it was downloaded from; a key rebuilt from its parts would lose the
  // port and miss it (or remove another server's copy).
  UnlockUrlCacheEntryFile(Path.c_str(), 0);
  DeleteUrlCacheEntry(Path.c_str());
}

// --- Engine events ---

void CDocumentFile::OnEngineFontFile(BSTR* name, int32_t* action) {
  EngineCall call(this);
  if (!name || !action || !Owner || !Owner->Control) return;
  std::string text = lumen::Utf8FromBstr(*name);
  Owner->Control->FireFontFile(&text, action);
  ReplaceBstr(name, text);
}

void CDocumentFile::OnEngineProgress(int32_t percent, int16_t* abort) {
  EngineCall call(this);
  int32_t cancel = 0;
  const DocumentServices& services = lumen::control::GetDocumentServices();
  if (services.set_progress) services.set_progress(Owner, percent, &cancel);
  if (cancel && abort) *abort = 1;
}

void CDocumentFile::OnEngineReferenceFile(BSTR* name, int32_t* action) {
  EngineCall call(this);
  if (!name || !action || !Owner || !Owner->Control) return;
  std::string text = lumen::Utf8FromBstr(*name);
  Owner->Control->FireReferenceFile(&text, action);
  ReplaceBstr(name, text);
}

void CDocumentFile::OnEngineReferenceFileEx(BSTR* name, BSTR, int32_t* action) {
  OnEngineReferenceFile(name, action);
}

void CDocumentFile::OnEnginePassword(BSTR* password) {
  EngineCall call(this);
  const DocumentServices& services = lumen::control::GetDocumentServices();
  if (!password || !services.ask_password) return;
  std::string text = lumen::Utf8FromBstr(*password);
  if (!services.ask_password(Owner, &text)) return;
  SysFreeString(*password);
  *password = lumen::BstrFromUtf8(text);
}

// --- The local markup component's events ---

CLocalEngineSink::CLocalEngineSink(CControlState* state)
    : lumen::DispatchSink(DIID__IKvLocalEngineEvents), State(state) {
  On(kLocalEventRedlineFileOpen, [this](BSTR* name, int32_t* action) { OnRedlineFileOpen(name, action); });
  On(kLocalEventNewElement, [this](int32_t handle) { OnNewElement(handle); });
  On(kLocalEventDeleteElement, [this](int32_t handle) { OnDeleteElement(handle); });
  On(kLocalEventChangeElement, [this](int32_t handle) { return OnChangeElement(handle); });
  On(kLocalEventPickElement, [this](int32_t handle) { return OnPickElement(handle); });
}

namespace {

int32_t Notify(CControlState* state, ElementNotification kind, int32_t handle) {
  const DocumentServices& services = lumen::control::GetDocumentServices();
  if (services.notify_element) return services.notify_element(state, kind, handle);
  if (!state || !state->Control) return 0;
  switch (kind) {
    case ElementNotification::kNew:
      state->Control->FireNewElement(handle);
      break;
    case ElementNotification::kDelete:
      state->Control->FireDeleteElement(handle);
      break;
    case ElementNotification::kChange:
      state->Control->FireChangeElement(handle);
      break;
    case ElementNotification::kPick:
      state->Control->FirePickElement(handle);
      break;
  }
  return 0;
}

}  // namespace

void CLocalEngineSink::OnRedlineFileOpen(BSTR* name, int32_t* action) {
  const DocumentServices& services = lumen::control::GetDocumentServices();
  CDocumentFile* document = services.current_document ? services.current_document(State) : nullptr;
  if (!document || !name || !action || !State || !State->Control) return;
  std::string markup_name = lumen::Utf8FromBstr(*name);
  State->Control->FireRedlineFileOpen(document->Path, &markup_name, action);
  ReplaceBstr(name, markup_name);
}

void CLocalEngineSink::OnNewElement(int32_t handle) { Notify(State, ElementNotification::kNew, handle); }
void CLocalEngineSink::OnDeleteElement(int32_t handle) { Notify(State, ElementNotification::kDelete, handle); }
int32_t CLocalEngineSink::OnChangeElement(int32_t handle) {
  return Notify(State, ElementNotification::kChange, handle);
}
int32_t CLocalEngineSink::OnPickElement(int32_t handle) {
  return Notify(State, ElementNotification::kPick, handle);
}
