// The view's Save As, raster save, markup export and whole-drawing copy commands. The conversions
// themselves are control/output's; here the dialogs are shown and the view's state handed over.
#include <algorithm>
#include <cstring>
#include <vector>

#include "control/content/document_file.h"
#include "control/core/control_state.h"
#include "control/core/file_routines.h"
#include "control/core/server_protocol.h"
#include "control/markup/markup_facade.h"
#include "control/output/document_export.h"
#include "control/output/raster_save.h"
#include "control/output/save_raster_dlg.h"
#include "control/output/whole_drawing_copy.h"
#include "control/view/panorel_view.h"
#include "interfaces/engine.h"
#include "kernel/ascii_text.h"
#include "oleauto/bstr.h"
#include "ui/common_dialogs.h"

namespace lumen::control {
namespace {

constexpr int kSaveAsSection = 74;
constexpr size_t kFileBuffer = 260;

// A save dialog over `filter` (whose entries have `extensions`) proposing `file`: the chosen path and
// the 0-based entry, false for Cancel. A name chosen under another type than the proposed one gets
// that type's extension, as the name box shows it after a type change; a name without one gets the
// type's extension appended.
bool AskSavePath(HWND owner, const std::string& filter, const std::vector<std::string>& extensions, int index,
                 const std::string& file, const std::string& folder, const std::string& title, std::string* path,
                 int* chosen) {
  const std::string extension =
      index >= 0 && index < static_cast<int>(extensions.size()) ? extensions[size_t(index)] : std::string();
  std::vector<char> buffer(kFileBuffer, '\0');
  std::memcpy(buffer.data(), file.data(), std::min(file.size(), kFileBuffer - 1));
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(index + 1);
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameA(&ofn)) return false;
  *path = std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
  *chosen = std::clamp(static_cast<int>(ofn.nFilterIndex) - 1, 0, std::max(0, static_cast<int>(extensions.size()) - 1));
  if (path->empty()) return false;
  const std::string& wanted = extensions.empty() ? extension : extensions[size_t(*chosen)];
  const size_t name = path->find_last_of("/\\");
  const bool has_extension = path->find('.', name == std::string::npos ? 0 : name) != std::string::npos;
  if (!wanted.empty() && (*chosen != index || !has_extension)) *path = ReplaceExtension(*path, wanted);
  return true;
}

std::vector<std::string> ExtensionsOf(const std::vector<ServerFormat>& formats) {
  std::vector<std::string> extensions;
  for (const ServerFormat& f : formats) extensions.push_back(f.extension);
  return extensions;
}

std::string DocumentFileName(const CDocumentFile& document) { return GetFileNamePart(document.Path.c_str()); }

// A text of the translation table, or the English one where the table has none.
std::string TextOr(const CControlState& state, int section, int number, const char* english) {
  std::string text;
  return state.GetTranslatedString(section, number, &text) ? text : english;
}

}  // namespace

void CPanorelView::OnSaveAs() {
  if (!State || !Document) return;
  LastSaveError.clear();
  if (!Document->UsesEngine()) {
    SaveAsThroughServer();
    return;
  }
  State->LoadExportFormats();
  const std::vector<CExportFormat>& formats = State->Formats;
  if (formats.empty()) return;
  std::string path;
  int index = 0;
  if (!AskSaveAsPath(formats, &path, &index)) return;
  const CExportFormat& format = formats[size_t(index)];
  State->SavePath = FolderOfChoice(path);
  State->LastSaveAsFormat = format.Name;
  HRESULT hr = S_OK;
  if (format.Name.find(State->RasterSuffix) != std::string::npos) {
    if (!SaveAsRaster(format, path, &hr)) return;
  } else {
    hr = SaveVectorDocument(*State, *Document, path, format.Identifier, MarkupDisplay);
  }
  if (FAILED(hr)) ReportSaveFailure(path);
}

void CPanorelView::ReportSaveFailure(const std::string& why) {
  LastSaveError = why;
  MessageBox(("The file could not be saved: " + why).c_str(), State->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
}

void CPanorelView::SaveAsThroughServer() {
  // The server converts its own copy of the document.
  if (Document->ServerFileName.empty()) {
    MessageBox("This version cannot convert uploaded files.", State->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  auto formats = RequestServerFormats(*State);
  if (!formats || formats->empty()) {
    MessageBox(TextOr(*State, 0, 47, "The server has no formats to convert to.").c_str(), State->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  std::string path;
  int index = 0;
  if (!AskSavePath(m_hWnd, ServerFormatFilter(*formats), ExtensionsOf(*formats), 0,
                   ReplaceExtension(DocumentFileName(*Document), formats->front().extension), "", "Save to file",
                   &path, &index))
    return;
  const ServerFormat& format = (*formats)[size_t(index)];
  std::string why;
  if (!ServerRequestToFile(*State, FileConvertBody(format.name, "0", ServerConvertName(Document->ServerFileName), 1, 0), path, &why))
    ReportSaveFailure(why);
}

bool CPanorelView::AskSaveAsPath(const std::vector<CExportFormat>& formats, std::string* path, int* index) {
  const int selected = SelectedSaveFormat(formats, State->LastSaveAsFormat);
  std::string proposed = ReplaceExtension(DocumentFileName(*Document), formats[size_t(selected)].Extension);
  if (!State->SavePath.empty()) {
    const char last = State->SavePath.back();
    proposed = State->SavePath + (last == '/' || last == '\\' || last == ':' ? "" : "/") + proposed;
  }
  const std::string title = TextOr(*State, kSaveAsSection, 5, "Save As");
  std::vector<std::string> extensions;
  for (const CExportFormat& f : formats) extensions.push_back(f.Extension);
  *index = selected;
  // "Options..." opens the engine's settings of the type shown, for a type that has them.
  lumen::ui::ScopedFileDialogButton options({TextOr(*State, kSaveAsSection, 12, "Options..."),
                                             [&formats](int type) {
                                               return type >= 1 && type <= static_cast<int>(formats.size()) &&
                                                      formats[size_t(type - 1)].FlagA != 0;
                                             },
                                             [this, &formats](HWND owner, int type) {
                                               if (type < 1 || type > static_cast<int>(formats.size())) return;
                                               State->ShowFilterSettingsDialog(owner, formats[size_t(type - 1)].Identifier.c_str(), 0, 0);
                                             }});
  return AskSavePath(m_hWnd, SaveAsFilter(formats), extensions, selected, proposed, State->SavePath, title, path,
                     index);
}

bool CPanorelView::SaveAsRaster(const CExportFormat& format, const std::string& path, HRESULT* hr) {
  CSaveRasterDlg dialog(State, this);
  dialog.FormatName = format.Name.substr(0, format.Name.find(State->RasterSuffix));
  dialog.EngineFormatName = format.Identifier;
  dialog.Extension = format.Extension;
  dialog.HasOptions = format.FlagA;
  dialog.MultiPage = format.FlagB;
  dialog.DocumentResolution = Document->Resolution;
  RasterSizeModel& m = dialog.Model;
  m.width = State->RasterSaveWidth, m.height = State->RasterSaveHeight, m.dotsPerInch = State->RasterSaveDpi;
  m.depths = RasterSizeModel::DepthsOfFlags(format.Value);
  GetDrawingExtent(&m.extentWidth, &m.extentHeight);
  std::string unit;
  GetMeasureUnitName(&unit);
  m.ComputeOriginalSize(unit, [this](double v) {
    double r = v;
    ToMeasureUnits(v, &r);
    return r;
  });
  if (dialog.DoModal() != IDOK) return false;
  State->RasterSaveWidth = static_cast<int>(m.width);
  State->RasterSaveHeight = static_cast<int>(m.height);
  State->RasterSaveDpi = m.dotsPerInch;
  const int dpi = dialog.UseDocumentResolution && Document->Resolution > 0 ? Document->Resolution : m.dotsPerInch;
  *hr = SaveRaster(path, format.Identifier, m.outputWidth, m.outputHeight, m.BitsPerPixel(), dpi, dialog.AllPages != 0);
  return true;
}

HRESULT CPanorelView::SaveRaster(const std::string& path, const std::string& format, int width, int height, int bits,
                                 int dpi, bool all_pages) {
  if (!State || !Document) return E_FAIL;
  RasterSaveRequest request;
  request.path = path;
  request.format = format;
  request.width = width, request.height = height;
  request.bitsPerPixel = bits;
  request.dotsPerInch = dpi;
  request.allPages = all_pages;
  request.background = BackgroundColor;
  request.markupsShown = MarkupDisplay;
  return lumen::control::SaveRaster(*State, *Document, request);
}

int CPanorelView::LoadMarkupExportFormats() {
  if (!State) return 0;
  if (Document && Document->UsesEngine()) {
    LONG count = 0;
    if (!State->Engine || FAILED(State->Engine->GetExportFormatCount(&count))) return 0;
    return static_cast<int>(std::max<LONG>(count, 0));
  }
  if (State->MarkupExportNames.empty() && State->MarkupExportCount == 0) {
    auto formats = RequestServerFormats(*State);
    if (!formats) return 0;
    State->MarkupExportNames.clear();
    State->MarkupExportExtensions.clear();
    for (const ServerFormat& f : *formats) {
      State->MarkupExportNames.push_back(f.name);
      State->MarkupExportExtensions.push_back(f.extension);
    }
    State->MarkupExportCount = static_cast<int>(formats->size());
    // The list counts as loaded, even with no formats in it.
    if (formats->empty()) State->MarkupExportNames.reserve(1);
  }
  return State->MarkupExportCount;
}

void CPanorelView::GetMarkupExportFormatName(int index, std::string* name) {
  if (!name || LoadMarkupExportFormats() <= 0) return;
  if (Document && Document->UsesEngine()) {
    Bstr identifier, text;
    if (SUCCEEDED(State->Engine->GetExportFormat(index, identifier.put(), nullptr, text.put(), nullptr, nullptr, nullptr)))
      *name = text.Utf8();
    return;
  }
  *name = index >= 0 && index < State->MarkupExportCount ? State->MarkupExportNames[size_t(index)] : std::string();
}

// 1 only when the markups were written; the reason is kept for the user otherwise.
int CPanorelView::ConvertMarkupFile(const std::string& path, const std::string& format) {
  if (!State || !Document) return 0;
  HRESULT hr = S_OK;
  const int ran = lumen::control::ConvertMarkupFile(*State, *Document, path, format, &hr);
  const bool written = ran && SUCCEEDED(hr);
  LastSaveError = written ? std::string() : path + ": the markups could not be converted to " + format;
  return written ? 1 : 0;
}

std::optional<std::string> CPanorelView::EngineExportFormat(const std::string& format) const {
  LONG count = 0;
  if (!State || !State->Engine || FAILED(State->Engine->GetExportFormatCount(&count))) return std::nullopt;
  for (LONG i = 0; i < std::min<LONG>(count, 1000); ++i) {
    Bstr identifier, name;
    if (FAILED(State->Engine->GetExportFormat(i, identifier.put(), nullptr, name.put(), nullptr, nullptr, nullptr)))
      continue;
    if (EqualsAsciiNoCase(identifier.Utf8(), format) || name.Utf8() == format) return identifier.Utf8();
  }
  return std::nullopt;
}

int CPanorelView::ExportMarkup(const std::string& path, const std::string& format) {
  if (!State || !Document) return 0;
  if (Document->UsesEngine()) {
    // The engine's name of a format, or the name MarkupExportFormatName gives for it.
    const std::optional<std::string> identifier = EngineExportFormat(format);
    if (!identifier) {
      LastSaveError = "\"" + format + "\" is not a format the markups can be exported to";
      return 0;
    }
    return ConvertMarkupFile(path, *identifier);
  }
  std::string file_name = Document->ServerFileName, markup_file;
  if (State->XmlConfigActive) {
    file_name = Document->Path;
    markup_file = !State->MarkupPostUrl.empty() ? State->MarkupPostUrl : State->MarkupFileUrl;
  } else {
    MarkupUserInfo user;
    if (!State->Facade || FAILED(State->Facade->GetUserInfo(0, &user)) || user.File.empty()) return 0;
    std::optional<std::string> uploaded = UploadToServer(*State, user.File);
    if (!uploaded) {
      LastSaveError = user.File + ": the markup file could not be uploaded";
      return 0;
    }
    markup_file = *uploaded;
  }
  std::string why;
  const bool written = ServerRequestToFile(*State, ExportMarkupBody(format, "0", file_name, markup_file), path, &why);
  LastSaveError = written ? std::string() : why;
  return written ? 1 : 0;
}

void CPanorelView::ExportMarkupLocal() {
  if (!State || !State->Facade || !State->Engine || !Document) return;
  LONG count = 0;
  State->Engine->GetExportFormatCount(&count);
  if (count <= 0) return;
  std::vector<std::string> names, extensions;
  std::string filter;
  for (LONG i = 0; i < std::min<LONG>(count, 1000); ++i) {
    Bstr identifier, pattern, name, extension;
    State->Engine->GetExportFormat(i, identifier.put(), pattern.put(), name.put(), extension.put(), nullptr, nullptr);
    names.push_back(identifier.Utf8());
    extensions.push_back(extension.Utf8());
    filter += name.Utf8() + " (" + pattern.Utf8() + ")";
    filter += '\0';
    filter += pattern.Utf8();
    filter += '\0';
  }
  filter += '\0';
  if (State->SaveFormatIndex >= static_cast<int>(names.size())) State->SaveFormatIndex = 0;
  const size_t remembered = static_cast<size_t>(State->SaveFormatIndex);
  std::string path;
  int index = State->SaveFormatIndex;
  if (!AskSavePath(m_hWnd, filter, extensions, index, ReplaceExtension(DocumentFileName(*Document), extensions[remembered]),
                   "", "Convert and save redlines to vector file format", &path, &index))
    return;
  State->SaveFormatIndex = index;
  ConvertMarkupFile(path, names[size_t(State->SaveFormatIndex)]);
  if (!LastSaveError.empty())
    MessageBox(("The markups could not be exported: " + LastSaveError).c_str(), State->MessageCaption.c_str(),
               MB_OK | MB_ICONERROR);
}

void CPanorelView::OnExport() {
  if (!State || !Document) return;
  int32_t changed = 0;
  if (State->Facade && SUCCEEDED(State->Facade->IsChanged(&changed)) && changed) {
    const std::string question = TextOr(*State, 0, 98, "The markups have changed. Save them before the export?");
    // Either answer goes on with the export; Yes saves first.
    if (MessageBox(question.c_str(), State->MessageCaption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES &&
        State->Services.save_markups)
      State->Services.save_markups(State);
  }
  if (Document->UsesEngine()) {
    ExportMarkupLocal();
    return;
  }
  if (LoadMarkupExportFormats() <= 0) {
    MessageBox(TextOr(*State, 0, 46, "The server has no formats to export markups to.").c_str(), State->MessageCaption.c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  std::vector<ServerFormat> formats;
  for (int i = 0; i < State->MarkupExportCount; ++i)
    formats.push_back({State->MarkupExportNames[size_t(i)], State->MarkupExportExtensions[size_t(i)]});
  std::string path;
  int index = 0;
  if (!AskSavePath(m_hWnd, ServerFormatFilter(formats), ExtensionsOf(formats), 0,
                   ReplaceExtension(DocumentFileName(*Document), formats.front().extension), "",
                   "Convert and save redlines to vector file format", &path, &index))
    return;
  if (!ExportMarkup(path, formats[size_t(index)].name))
    MessageBox(("The markups could not be exported: " + LastSaveError).c_str(), State->MessageCaption.c_str(),
               MB_OK | MB_ICONERROR);
}

void CPanorelView::OnCopyWholeDrawingMetafileFormat() {
  if (!Document) return;
  double width = 1.0, height = 1.0;
  GetDrawingExtent(&width, &height);
  HDC reference = ::GetDC(m_hWnd);
  HENHMETAFILE metafile = RecordWholeDrawing(*Document, reference, width, height, BackgroundColor);
  ::ReleaseDC(m_hWnd, reference);
  PutMetafileOnClipboard(m_hWnd, metafile);
}

void CPanorelView::OnUpdateExportCommand(UINT id, CCmdUI* cmd) {
  cmd->Enable(Document != nullptr && (id != kCmdMarkupExport || IsMarkupMode()));
}

void CPanorelView::UpdateScaleDisplay() {
  if (State) ScaleText = ScaleDisplayText(*State, DrawingScale);
}

}  // namespace lumen::control
