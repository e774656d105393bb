#include "control/output/symbol_libraries_dlg.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

#include "control/content/dib_routines.h"
#include "control/content/packed_dib.h"
#include "control/core/control_state.h"
#include "control/markup/markup_facade.h"
#include "control/output/symbol_library_setup_dlg.h"
#include "control/output/symbol_source.h"
#include "control/view/panorel_view.h"
#include "gdi/metafile.h"
#include "kernel/global_memory.h"
#include "ui/resources.h"

namespace lumen::control {
namespace {

using namespace lumen::ui;
const ResourceTable kLibrariesResources{
    .dialogs = {{CSymbolLibrariesDlg::IDD,
                 DialogTemplate("Symbol Libraries", 0, 0, 250, 236,
                                {GroupBox("Symbol Libraries", -1, 7, 7, 236, 204),
                                 LText("Select Library:", -1, 14, 19, 120, 8),
                                 ComboBox(CSymbolLibrariesDlg::IDC_LIBRARIES, 14, 30, 222, 120),
                                 LText("Available Symbols:", -1, 14, 48, 120, 8),
                                 Control("List1", CSymbolLibrariesDlg::IDC_SYMBOLS, WC_LISTVIEWA,
                                         LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 14, 59,
                                         222, 146),
                                 PushButton("&Close", IDOK, 7, 216, 50, 14),
                                 PushButton("&Insert", CSymbolLibrariesDlg::IDC_INSERT, 139, 216, 50, 14),
                                 PushButton("&Setup...", CSymbolLibrariesDlg::IDC_SETUP, 193, 216, 50, 14)})}},
};
LUMEN_REGISTER_RESOURCES(kLibrariesResources);

// Below normal: a few steps nicer than the interface thread.
constexpr int kWorkerNiceness = 5;
constexpr int kRepaintEvery = 8;

// A 48 by 48 24-bit bitmap filled with the mask colour, selected into a memory DC for drawing.
struct PictureCanvas {
  PictureCanvas() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = CSymbolLibrariesDlg::kPictureSize;
    info.bmiHeader.biHeight = CSymbolLibrariesDlg::kPictureSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    if (!bitmap || !dc) return;
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, CSymbolLibrariesDlg::kPictureSize, CSymbolLibrariesDlg::kPictureSize};
    HBRUSH mask = CreateSolidBrush(CSymbolLibrariesDlg::kMaskColor);
    FillRect(dc, &all, mask);
    DeleteObject(mask);
  }
  // The bitmap, given to the caller.
  HBITMAP Take() {
    ReleaseDc();
    return std::exchange(bitmap, nullptr);
  }
  ~PictureCanvas() {
    ReleaseDc();
    if (bitmap) DeleteObject(bitmap);
  }
  void ReleaseDc() {
    if (!dc) return;
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    dc = nullptr;
  }
  HBITMAP bitmap = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
};

}  // namespace

BEGIN_MESSAGE_MAP(CSymbolLibrariesDlg, CDialog)
  ON_CBN_SELCHANGE(CSymbolLibrariesDlg::IDC_LIBRARIES, &CSymbolLibrariesDlg::OnLibraryChange)
  ON_BN_CLICKED(CSymbolLibrariesDlg::IDC_INSERT, &CSymbolLibrariesDlg::OnInsert)
  ON_BN_CLICKED(CSymbolLibrariesDlg::IDC_SETUP, &CSymbolLibrariesDlg::OnSetup)
  ON_NOTIFY(NM_DBLCLK, CSymbolLibrariesDlg::IDC_SYMBOLS, &CSymbolLibrariesDlg::OnSymbolDoubleClick)
END_MESSAGE_MAP()

CSymbolLibrariesDlg::CSymbolLibrariesDlg(CControlState* state, CPanorelView* view, CWnd* parent)
    : CDialog(IDD, parent), State(state), View(view) {}

CSymbolLibrariesDlg::~CSymbolLibrariesDlg() {
  StopWorker(false);
  source_.reset();
}

BOOL CSymbolLibrariesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  libraries_.SubclassDlgItem(IDC_LIBRARIES, this);
  symbols_.SubclassDlgItem(IDC_SYMBOLS, this);
  source_ = std::make_unique<CSymbolSource>();
  if (State) {
    const int location = State->SymbolLocation;
    LoadLibraries(location == 0 ? State->SymbolFolder : State->SymbolUrl, location);
  }
  FillSymbols();
  return TRUE;
}

void CSymbolLibrariesDlg::OnOK() {
  StopWorker();
  EndDialog(IDOK);
}

void CSymbolLibrariesDlg::OnCancel() {
  StopWorker();
  EndDialog(IDCANCEL);
}

void CSymbolLibrariesDlg::LoadLibraries(const std::string& path, int location) {
  library_count_ = 0;
  if (!source_) return;
  HRESULT connected = E_FAIL;
  if (location == 0) connected = source_->OpenLocalFolder(path);
  else if (location == 1) connected = source_->ConnectSymbolServer(path);
  else if (location == 2) connected = source_->ConnectViewerServer(State ? State->IsapiUrl : std::string());
  if (FAILED(connected)) return;
  source_->GetLibraryCount(&library_count_);
  for (int i = 0; i < library_count_; ++i) {
    source_->SelectLibrary(i);
    std::string name;
    source_->GetLibraryName(&name);
    if (libraries_.m_hWnd) libraries_.AddString(name.c_str());
  }
  if (libraries_.m_hWnd) libraries_.SetCurSel(0);
  source_->SelectLibrary(0);
}

void CSymbolLibrariesDlg::FillSymbols() {
  if (!source_ || !symbols_.m_hWnd) return;
  int count = 0;
  if (FAILED(source_->GetSymbolCount(&count))) count = 0;
  symbol_count_ = count;
  int selected = 0;
  source_->GetSymbolIndex(&selected);
  // The list lets go of the old pictures before they go.
  symbols_.SetImageList(nullptr, LVSIL_NORMAL);
  images_ = std::make_unique<CImageList>();
  images_->Create(kPictureSize, kPictureSize, ILC_COLOR24 | ILC_MASK, count, count);
  for (int i = 0; i < count; ++i) {
    source_->SetSymbolIndex(i);
    std::string name;
    source_->GetSymbolName(&name);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = i;
    item.pszText = name.data();
    item.iImage = i;
    item.lParam = i;
    symbols_.InsertItem(&item);
  }
  source_->SetSymbolIndex(selected);
  // Handed over here, on the interface thread: the list is never changed by the worker.
  symbols_.SetImageList(images_.get(), LVSIL_NORMAL);
  pictures_done_ = 0;
  stop_ = 0;
  worker_running_ = true;
  worker_ = std::thread([this] { RunWorker(); });
}

void CSymbolLibrariesDlg::RunWorker() {
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNiceness);
  HWND list = symbols_.m_hWnd;
  HIMAGELIST images = images_->m_hImageList;
  for (int i = 0;; ++i) {
    HGLOBAL preview = nullptr;
    {
      std::lock_guard lock(source_mutex_);
      source_->SetSymbolIndex(i);
      if (FAILED(source_->GetSymbolPreview(&preview))) preview = nullptr;
    }
    // Every symbol gets a picture, the placeholder when it has none, so that item i shows picture i.
    HBITMAP picture = preview ? PictureOf(preview) : Placeholder();
    if (preview) GlobalFree(preview);
    ImageList_AddMasked(images, picture, kMaskColor);
    DeleteObject(picture);
    ++pictures_done_;
    if ((i + 1) % kRepaintEvery == kRepaintEvery - 1) ::InvalidateRect(list, nullptr, TRUE);
    if (i + 1 >= symbol_count_.load() || stop_.load()) break;
  }
  ::InvalidateRect(list, nullptr, TRUE);
  worker_running_ = false;
}

void CSymbolLibrariesDlg::StopWorker(bool poll) {
  if (!worker_.joinable()) return;
  stop_ = 1;
  while (poll && worker_running_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  worker_.join();
  stop_ = 0;
}

HBITMAP CSymbolLibrariesDlg::PictureOf(HGLOBAL preview) {
  const void* dib = GlobalLock(preview);
  if (!dib) return Placeholder();
  PackedDibLayout layout;
  if (!CheckPackedDIB(dib, GlobalSize(preview)) || !ReadDibLayout(dib, &layout)) {
    GlobalUnlock(preview);
    return Placeholder();
  }
  PictureCanvas canvas;
  if (canvas.dc) {
    // Fitted whole into the square, centred, its proportions kept.
    const int width = layout.width, height = layout.rows();
    const double scale = std::min(1.0, std::min(double(kPictureSize) / width, double(kPictureSize) / height));
    const int w = std::max(1, int(width * scale)), h = std::max(1, int(height * scale));
    SetStretchBltMode(canvas.dc, COLORONCOLOR);
    StretchDIBits(canvas.dc, (kPictureSize - w) / 2, (kPictureSize - h) / 2, w, h, 0, 0, width, height,
                  FindDIBBits(dib), static_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCCOPY);
  }
  GlobalUnlock(preview);
  return canvas.Take();
}

HBITMAP CSymbolLibrariesDlg::Placeholder() {
  PictureCanvas canvas;
  if (canvas.dc) {
    // A framed cross: a symbol whose picture could not be had.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ old = SelectObject(canvas.dc, pen);
    const int a = 8, b = kPictureSize - 9;
    const POINT frame[] = {{a, a}, {b, a}, {b, b}, {a, b}, {a, a}};
    Polyline(canvas.dc, frame, 5);
    MoveToEx(canvas.dc, a, a, nullptr);
    LineTo(canvas.dc, b, b);
    MoveToEx(canvas.dc, b, a, nullptr);
    LineTo(canvas.dc, a, b);
    SelectObject(canvas.dc, old);
    DeleteObject(pen);
  }
  return canvas.Take();
}

void CSymbolLibrariesDlg::OnLibraryChange() {
  StopWorker();
  if (!source_) return;
  source_->SelectLibrary(libraries_.GetCurSel());
  symbols_.DeleteAllItems();
  FillSymbols();
}

void CSymbolLibrariesDlg::OnInsert() {
  if (!View || !symbols_.m_hWnd) return;
  POSITION position = symbols_.GetFirstSelectedItemPosition();
  if (!position) return;
  const int item = symbols_.GetNextSelectedItem(position);
  InsertSymbol(static_cast<int>(symbols_.GetItemData(item)));
}

void CSymbolLibrariesDlg::OnSymbolDoubleClick(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  OnInsert();
}

bool CSymbolLibrariesDlg::InsertSymbol(int symbol) {
  if (!View || !source_ || !State || !State->Facade) return false;
  HENHMETAFILE drawing = nullptr;
  std::string name, library;
  {
    // The worker waits meanwhile; it selects its own symbol again before each picture.
    std::lock_guard lock(source_mutex_);
    int remembered = 0;
    source_->GetSymbolIndex(&remembered);
    if (SUCCEEDED(source_->SetSymbolIndex(symbol))) {
      source_->GetSymbolDrawing(&drawing);
      source_->GetSymbolName(&name);
    }
    source_->SetSymbolIndex(remembered);
    source_->GetLibraryName(&library);
  }
  if (!drawing) return false;
  CRect client;
  View->GetClientRect(&client);
  const int x = client.Width() / 2 - kSymbolSize / 2, y = client.Height() / 2 - kSymbolSize / 2;
  int32_t handle = 0;
  const HRESULT added = State->Facade->AddSymbolElement(x, y, kSymbolSize, drawing, name, library, "", &handle);
  DeleteEnhMetaFile(drawing);
  if (FAILED(added)) return false;
  Inserted.push_back({handle, name, library});
  if (State->MarkupTool != kEditTool) View->SendMessage(WM_COMMAND, kSelectToolCommand, 0);
  View->RedrawAll();
  return true;
}

void CSymbolLibrariesDlg::OnSetup() {
  if (!State) return;
  CSymbolLibrarySetupDlg setup(State, this);
  setup.m_strURL = State->SymbolUrl;
  setup.m_strFolder = State->SymbolFolder;
  setup.m_nLocation = State->SymbolLocation;
  if (setup.DoModal() != IDOK) return;
  State->SymbolUrl = setup.m_strURL;
  State->SymbolFolder = setup.m_strFolder;
  State->SymbolLocation = setup.m_nLocation;
  StopWorker();
  source_ = std::make_unique<CSymbolSource>();
  libraries_.ResetContent();
  symbols_.DeleteAllItems();
  const int location = State->SymbolLocation;
  LoadLibraries(location == 0 ? State->SymbolFolder : State->SymbolUrl, location);
  FillSymbols();
}

INT_PTR RunSymbolLibrariesDialog(CControlState* state, CPanorelView* view, CWnd* parent,
                                 std::vector<InsertedSymbol>* inserted) {
  CSymbolLibrariesDlg dialog(state, view, parent);
  const INT_PTR result = dialog.DoModal();
  if (inserted) *inserted = dialog.Inserted;
  return result;
}

}  // namespace lumen::control
