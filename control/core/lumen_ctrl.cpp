#include "control/core/lumen_ctrl.h"

#include <atomic>

#include "control/core/lumen_app.h"
#include "control/core/lumen_prop_page.h"
#include "control/frame/main_frame.h"
#include "control/markup/markup_facade.h"
#include "control/view/panorel_doc.h"
#include "control/frame/tabbed_view.h"
#include "ui/dialog.h"

namespace lumen::control {

namespace {
std::atomic<int> g_live{0};
// The template loads no menu or strings: no resource has this number.
constexpr UINT kTemplateResource = 0x7FFF;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
}  // namespace

StrippedFileUrl StripFileUrl(std::string_view value, bool decode_spaces) {
  StrippedFileUrl result;
  if (StartsWith(value, "file:///")) {
    value.remove_prefix(8);
    result.was_file_url = true;
  } else if (StartsWith(value, "file://")) {
    value.remove_prefix(7);
    result.was_file_url = true;
  }
  result.text.assign(value);
  if (result.was_file_url && decode_spaces) {
    std::string decoded;
    for (size_t i = 0; i < result.text.size(); ++i) {
      if (result.text.compare(i, 3, "%20") == 0) {
        decoded += ' ';
        i += 2;
      } else {
        decoded += result.text[i];
      }
    }
    result.text = std::move(decoded);
  }
  return result;
}

CLumenCtrl::CLumenCtrl() : CActiveXDocControl(CLSID_Lumen, DIID__DLumenEvents) {
  ++g_live;
  TheLumenApp();
  SetConnectionPoint(&EventPoint());
  SetInitialSize(200, 200);
  AddDocTemplate(new CActiveXDocTemplate(kTemplateResource, RUNTIME_CLASS(CPanorelDoc), RUNTIME_CLASS(CMainFrame),
                                         RUNTIME_CLASS(CTabbedView)));
}

CLumenCtrl::~CLumenCtrl() {
  // Events fired while the window goes still reach the hosts; after that nobody may fire through us.
  if (m_hWnd) DestroyWindow();
  SetConnectionPoint(nullptr);
  --g_live;
}

int CLumenCtrl::LiveCount() { return g_live.load(); }

int LiveLumenObjects() { return CLumenCtrl::LiveCount() + CLumenPropPage::LiveCount(); }

const lumen::DispatchTable<CLumenCtrl>& CLumenCtrl::GetDispatchTable() {
  // The DISPIDs are a contract with hosts and never change; every member of _DLumen joins this table.
  static const lumen::DispatchTable<CLumenCtrl> table("_DLumen", "Lumen", {
      lumen::Property("UploadUrl", 1, &CLumenCtrl::GetUploadUrl, &CLumenCtrl::SetUploadUrl),
  });
  return table;
}

std::string CLumenCtrl::GetUploadUrl() { return upload_url_; }

void CLumenCtrl::SetUploadUrl(std::string url) {
  upload_url_ = std::move(url);
  SetModifiedFlag();
}

void CLumenCtrl::OnInitialize() { FireInitialize(); }
void CLumenCtrl::OnSetupComplete() { FireSetupComplete(); }

void CLumenCtrl::ExchangeStrings(CPropExchange* px) {
  const bool loading = px->IsLoading();
  std::string text;

  text = loading ? std::string() : persisted_.src;
  if (PX_String(px, "SRC", text) && loading) {
    persisted_.src = text;
    if (!text.empty()) {
      StrippedFileUrl source = StripFileUrl(text, true);
      if (source.was_file_url) State.SourceIsFileUrl = 1;
      State.SourceUrl = State.SourceText = source.text;
    }
  }

  text = loading ? std::string() : persisted_.local_src;
  if (PX_String(px, "LocalSRC", text) && loading) {
    persisted_.local_src = text;
    if (!text.empty()) {
      // Read after SRC, so it wins; it always names a local file.
      State.SourceIsFileUrl = 1;
      State.SourceUrl = State.SourceText = StripFileUrl(text, false).text;
    }
  }

  if (loading) {
    text.clear();
  } else {
    // The container's own form, unless the location changed since it was read.
    text = StripFileUrl(persisted_.xml_url, false).text == State.XmlUrl ? persisted_.xml_url : State.XmlUrl;
  }
  if (PX_String(px, "XmlUrl", text) && loading) {
    persisted_.xml_url = text;
    if (!text.empty()) {
      StrippedFileUrl xml = StripFileUrl(text, false);
      State.SourceIsFileUrl = xml.was_file_url ? 1 : 0;
      State.XmlUrl = xml.text;
    }
  }
}

void CLumenCtrl::DoPropExchange(CPropExchange* px) {
  COleControl::DoPropExchange(px);  // the version (1.0) and the extent
  const bool loading = px->IsLoading();

  ExchangeStrings(px);

  // Saving writes what the control holds now; loading and resetting start from empty texts, so a
  // property the container lacks changes nothing.
  std::string isapi = loading ? std::string() : State.IsapiUrl;
  std::string upload = loading ? std::string() : upload_url_;
  std::string text_file;
  if (!loading) {
    const bool default_file = persisted_.text_file_url.empty() &&
                              State.TextFileUrl == State.ModuleFolder() + kTranslationFileName;
    text_file = default_file ? std::string() : State.TextFileUrl;
  }
  PX_String(px, "ISAPIURL", isapi);
  PX_String(px, "UploadUrl", upload);
  if (PX_String(px, "TextFileUrl", text_file) && loading) persisted_.text_file_url = text_file;
  PX_String(px, "StartupImageURL", State.StartupImageUrl);
  PX_Long(px, "ShowUploadMessage", State.ShowUploadMessage);
  PX_Long(px, "AllowUpload", State.AllowUpload);
  PX_Long(px, "ZoomLimit", State.ZoomInLimit);
  PX_Long(px, "ZoomInLimit", State.ZoomInLimit);
  PX_Long(px, "ZoomOutLimit", State.ZoomOutLimit);

  LONG oem = loading ? 0 : State.OemMode;
  if (PX_Long(px, "OemMode", oem) && loading) State.OemMode = oem;

  PX_String(px, "DsDomain", State.DsDomain);

  std::string folder = loading || State.FolderType != 2 ? std::string() : State.Folder;
  if (PX_String(px, "MarkupFolder", folder) && loading && !folder.empty()) {
    // The markup engine's folder field holds 259 bytes; a longer folder is refused whole rather than
    // cut into another folder.
    if (folder.size() < CMarkupContext::kFolderBytes) {
      State.Folder = folder;
      State.FolderType = 2;
      if (State.Facade) {
        State.Facade->SetMarkupFolder(folder);
        State.Facade->SetFolderType(2);
      }
    }
  }

  // Saving leaves the control as it was.
  if (!loading) return;

  if (!upload.empty()) State.UploadUrl = upload;
  if (!isapi.empty()) State.IsapiUrl = isapi;
  if (!text_file.empty()) State.TextFileUrl = text_file;
  if (!State.TextFileUrl.empty()) {
    if (State.LoadTranslation()) {
      if (Frame() && State.Frame) Frame()->TranslateUI();
    } else {
      ::MessageBoxA(::GetActiveWindow(), "The required translation file is missing!",
                  TheLumenApp().m_pszAppName.c_str(), MB_OK);
    }
  }
  upload_url_ = State.UploadUrl;
}

void CLumenCtrl::OnProperties() {
  lumen::ComPtr<CLumenPropPage> page = lumen::MakeComObject<CLumenPropPage>();
  CPropertySheet sheet(LumenResourceString(IDS_LUMEN_CONTROL).c_str(), this);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(page.get());
  sheet.DoModal();
}

HRESULT CLumenCtrl::GetClassInfo(ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  lumen::ComPtr<ITypeLib> lib;
  HRESULT hr = CreateLumenTypeLibrary(lib.put());
  if (FAILED(hr)) return hr;
  return lib->GetTypeInfoOfGuid(CLSID_Lumen, info);
}

}  // namespace lumen::control
