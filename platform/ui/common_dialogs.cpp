// The common dialogs over the modal hook or Qt's dialogs, with the Win32 layouts of their results.
#include "ui/common_dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QPrinterInfo>
#include <QUrl>

#include <algorithm>
#include <cstring>

#include "com/task_memory.h"
#include "gdi/qt_device.h"
#include "kernel/global_memory.h"
#include "ui/window_system.h"

namespace lumen::ui {
namespace {

// The reason the thread's last common dialog failed, or 0. The dialog functions clear it on entry
// and leave it at 0 on a cancel, which is how a caller tells a cancel from an error after FALSE.
thread_local DWORD g_lastDialogError = 0;
// One for the whole process, unlike the thread-local values beside it. While it is empty,
// DefaultPrinter asks Qt.
DefaultPrinterSource g_printerSource;
// The button for file dialogs opened on this thread, or null. It is borrowed: the innermost
// ScopedFileDialogButton owns the object.
thread_local const FileDialogButton* g_fileDialogButton = nullptr;

// Adds the file dialog's extra button under its file types, enabled as the type shown allows.
void AddExtraButton(QFileDialog& dialog, HWND owner, const QStringList& filters, const FileDialogButton& extra) {
  // A native dialog has no Qt layout to put a button in. This must come before layout() is asked
  // for below.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* button = new QPushButton(QString::fromStdString(extra.text), &dialog);
  button->setObjectName("extraButton");
  // The place of the shown type counted from 1, as nFilterIndex counts; a type that is not in the
  // list gives -1 + 1 = 0. The list is captured by value, the dialog by reference, so the function
  // is good only while the dialog lives.
  auto index = [&dialog, filters] { return static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1; };
  // Without an `enabled` test the button stays usable for every type. `extra` is held by reference
  // and has to outlive the dialog's exec().
  auto update = [button, index, &extra] { button->setEnabled(!extra.enabled || extra.enabled(index())); };
  QObject::connect(&dialog, &QFileDialog::filterSelected, button, update);
  QObject::connect(button, &QPushButton::clicked, &dialog, [owner, index, &extra] {
    if (extra.pressed) extra.pressed(owner, index());
  });
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    // A new row below the existing ones; the column span of -1 reaches the grid's right edge.
    grid->addWidget(button, grid->rowCount(), 0, 1, -1, Qt::AlignRight);
  } else if (dialog.layout()) {
    dialog.layout()->addWidget(button);
  }
  // The signal reports later changes of type only, so the state for the type selected at the start
  // is set here.
  update();
}

// Filter strings are bounded so that a list without its final double NUL cannot run on for ever.
constexpr size_t kMaxFilterBytes = 64 * 1024;

// A handle that has no window here yields null, and the dialog then opens without a parent.
QWidget* OwnerWidget(HWND owner) {
  detail::Window* w = detail::Find(owner);
  return w ? w->widget : nullptr;
}

// Returns `max` when no NUL is found before it, which SHGetPathFromIDListA uses to detect
// unterminated text.
size_t BoundedLength(const char* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

// The folder comes without a final slash, except for the root: "/home/a" gives "/home", "/a" gives
// "/", and "a" gives an empty string.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A filter as Qt's dialog shows and applies it: "Drawings (*.dgn *.dxf)". The patterns a description
// already names in brackets are not repeated, and "*.*", every name with or without a point, is "*".
QString ShownNameFilter(const FileFilter& filter) {
  QStringList patterns;
  for (const QString& pattern : QString::fromStdString(filter.patterns).split(';', Qt::SkipEmptyParts)) {
    const QString trimmed = pattern.trimmed();
    if (!trimmed.isEmpty()) patterns << (trimmed == "*.*" ? QString("*") : trimmed);
  }
  QString description = QString::fromStdString(filter.description).trimmed();
  // Cuts the description's own bracket so that the real patterns stand there alone: "Drawings
  // (*.dgn)" with "*.dgn;*.dxf" becomes "Drawings (*.dgn *.dxf)".
  if (description.endsWith(')')) {
    const qsizetype open = description.lastIndexOf('(');
    if (open >= 0) description = description.left(open).trimmed();
  }
  return description + " (" + patterns.join(' ') + ")";
}

// Writes the chosen files in the caller's buffer as Windows lays them out.
BOOL StoreFiles(LPOPENFILENAMEA ofn, std::vector<std::string> files, int filterIndex) {
  if (files.empty()) return FALSE;
  // A single file is stored as a plain full path even when the caller allows several. Without the
  // flag, files after the first are dropped.
  bool multi = (ofn->Flags & OFN_ALLOWMULTISELECT) && files.size() > 1;
  std::string block;
  WORD offset = 0, extension = 0;
  if (multi) {
    // "folder\0name\0name\0\0": every file must lie in the first one's folder.
    std::string folder = FolderOf(files.front());
    block = folder;
    block.push_back('\0');
    // Points just past the folder's NUL, at the first name. The offsets are WORDs, so larger
    // values are held at 65535.
    offset = static_cast<WORD>(std::min<size_t>(block.size(), 0xFFFF));
    for (const std::string& f : files) {
      // The layout has room for one folder, so a file from another cannot be expressed and the
      // whole choice fails before the caller's buffer is touched.
      if (FolderOf(f) != folder) {
        g_lastDialogError = FNERR_INVALIDFILENAME;
        return FALSE;
      }
      block += NameOf(f);
      block.push_back('\0');
    }
    block.push_back('\0');
  } else {
    const std::string& path = files.front();
    block = path;
    block.push_back('\0');
    // For "/home/a.dgn" the name starts at 11 - 5 = 6 and the point is at 7, so nFileOffset is 6
    // and nFileExtension 8.
    size_t nameAt = path.size() - NameOf(path).size();
    offset = static_cast<WORD>(std::min<size_t>(nameAt, 0xFFFF));
    size_t dot = path.find_last_of('.');
    // The last point counts only inside the name: in "/a.b/c" it is at 2, before the name at 5,
    // and the extension offset is 0.
    extension = dot != std::string::npos && dot >= nameAt ? static_cast<WORD>(std::min<size_t>(dot + 1, 0xFFFF)) : 0;
    if (dot != std::string::npos && dot + 1 == path.size()) extension = 0;
  }
  if (!ofn->lpstrFile || block.size() > ofn->nMaxFile) {
    // The size that would have been needed goes in the first two bytes, when they are there.
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
      // Stored low byte first: a needed size of 300 (0x012C) is written as 0x2C, 0x01. This
      // overwrites the start of any name the caller had put there.
      WORD needed = static_cast<WORD>(std::min<size_t>(block.size(), 0xFFFF));
      ofn->lpstrFile[0] = static_cast<char>(needed & 0xFF);
      ofn->lpstrFile[1] = static_cast<char>(needed >> 8);
    }
    g_lastDialogError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, block.data(), block.size());
  ofn->nFileOffset = offset;
  ofn->nFileExtension = extension;
  // Zero means the type is not known, and the caller's own index is then kept.
  if (filterIndex > 0) ofn->nFilterIndex = static_cast<DWORD>(filterIndex);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) detail::CopyText(NameOf(files.front()), ofn->lpstrFileTitle, static_cast<int>(ofn->nMaxFileTitle));
  return TRUE;
}

// Checks the structure, asks the modal hook, and falls back to Qt's dialog when the hook gives no
// answer. Both routes end in a list of paths and a filter index that StoreFiles lays out, so the
// caller sees the same result whichever was used.
BOOL RunFileDialog(LPOPENFILENAMEA ofn, bool save) {
  g_lastDialogError = 0;
  // The older, shorter structure is accepted too. The code here must then keep away from the
  // members that only the longer one has.
  if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A)) {
    g_lastDialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    g_lastDialogError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  detail::EnsureApplication();
  ModalRequest request;
  request.kind = save ? ModalKind::kFileSave : ModalKind::kFileOpen;
  request.window = ofn->hwndOwner;
  request.caption = ofn->lpstrTitle ? ofn->lpstrTitle : "";
  request.type = ofn->Flags;
  request.filters = ParseFileFilters(ofn->lpstrFilter);
  request.filterIndex = static_cast<int>(ofn->nFilterIndex);
  // lpstrFile carries the suggested name in and the chosen one out. Reading stops at nMaxFile even
  // when the buffer has no NUL.
  request.fileName = std::string(ofn->lpstrFile, BoundedLength(ofn->lpstrFile, ofn->nMaxFile));
  request.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  request.multiSelect = (ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
  if (g_fileDialogButton) request.extraButton = g_fileDialogButton->text;
  ModalAnswer answer = AskModalHook(request);
  std::vector<std::string> files;
  int filterIndex = 0;
  if (answer.answered) {
    // A cancel needs both a zero result and no files; a hook that returns files is taken as
    // accepted whatever its result says.
    if (answer.result == 0 && answer.files.empty()) return FALSE;
    files = answer.files;
    filterIndex = answer.filterIndex;
  } else {
    QStringList qfilters;
    for (const FileFilter& f : request.filters) qfilters << ShownNameFilter(f);
    QFileDialog dialog(OwnerWidget(ofn->hwndOwner), QString::fromStdString(request.caption),
                       QString::fromStdString(request.initialDir));
    dialog.setNameFilters(qfilters);
    // The caller's index starts at 1. Zero or a number past the end leaves the dialog on its own
    // first choice.
    if (request.filterIndex >= 1 && request.filterIndex <= qfilters.size())
      dialog.selectNameFilter(qfilters[request.filterIndex - 1]);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving keeps the dialog's default mode, since the file to be written need not exist yet.
    if (!save) dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Qt asks before overwriting unless told not to, while here the question is wanted only with
    // OFN_OVERWRITEPROMPT, so the option is set when that flag is missing.
    if (save && !(ofn->Flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
    if (ofn->lpstrDefExt) dialog.setDefaultSuffix(QString::fromUtf8(ofn->lpstrDefExt));
    // Comes after the filters are set and selected, because the button's first state depends on
    // the type shown; the layout step follows, as it looks for the widgets of a dialog that is not
    // native.
    if (g_fileDialogButton) AddExtraButton(dialog, ofn->hwndOwner, qfilters, *g_fileDialogButton);
    LayOutFileDialog(&dialog);
    if (dialog.exec() != QDialog::Accepted) return FALSE;
    for (const QString& f : dialog.selectedFiles()) files.push_back(f.toStdString());
    // Found by its shown text, so of two identical filters the first one's number is reported. No
    // match gives 0.
    filterIndex = static_cast<int>(qfilters.indexOf(dialog.selectedNameFilter())) + 1;
  }
  // A saved name without an extension gets the default one.
  if (save && ofn->lpstrDefExt && ofn->lpstrDefExt[0] && files.size() == 1) {
    std::string name = NameOf(files[0]);
    if (name.find('.') == std::string::npos) files[0] += std::string(".") + ofn->lpstrDefExt;
  }
  return StoreFiles(ofn, std::move(files), filterIndex);
}

}  // namespace

// Grows a small dialog to at least 860 by 520 and never shrinks a larger one. Then it gives the
// name column the spare width, if the dialog has Qt's own detail view; a native dialog lacks that
// view and is only resized.
void LayOutFileDialog(QFileDialog* dialog) {
  if (!dialog) return;
  dialog->resize(dialog->size().expandedTo(QSize(860, 520)));
  auto* list = dialog->findChild<QTreeView*>("treeView");
  if (!list) return;
  QHeaderView* header = list->header();
  // Otherwise the last column would take spare width that is meant for the names.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Must follow the call for all sections, which would set column 0 back to its contents' width.
  header->setSectionResizeMode(0, QHeaderView::Stretch);
}

// Saves the button in force before replacing it, so that scopes can nest. The button lives on the
// heap, so the address given to the thread's pointer stays fixed.
ScopedFileDialogButton::ScopedFileDialogButton(FileDialogButton button)
    : button_(std::make_unique<FileDialogButton>(std::move(button))), outer_(g_fileDialogButton) {
  g_fileDialogButton = button_.get();
}

// Restoring the saved pointer is right only if scopes end in the reverse of the order they began,
// on the thread that opened them.
ScopedFileDialogButton::~ScopedFileDialogButton() { g_fileDialogButton = outer_; }

// Reads pairs of description and patterns until an empty string. "All\0*.*\0\0" gives one pair:
// the description ends at 3, the patterns start at 4 and end at 7, and the NUL at 8 stops the
// loop. A null pointer gives an empty list.
std::vector<FileFilter> ParseFileFilters(LPCSTR filters) {
  std::vector<FileFilter> out;
  if (!filters) return out;
  size_t pos = 0;
  while (pos < kMaxFilterBytes && filters[pos]) {
    size_t descLength = BoundedLength(filters + pos, kMaxFilterBytes - pos);
    std::string description(filters + pos, descLength);
    pos += descLength + 1;
    if (pos >= kMaxFilterBytes || !filters[pos]) break;  // a description without patterns ends the list
    size_t patLength = BoundedLength(filters + pos, kMaxFilterBytes - pos);
    out.push_back({description, std::string(filters + pos, patLength)});
    pos += patLength + 1;
  }
  return out;
}

// Passing an empty source brings back the lookup through Qt. Install it while no other thread is
// asking for a printer.
void SetDefaultPrinterSource(DefaultPrinterSource source) { g_printerSource = std::move(source); }

std::optional<PrinterDescription> DefaultPrinter() {
  // An installed source decides alone: when it reports no printer, Qt's default is not tried.
  if (g_printerSource) return g_printerSource();
  detail::EnsureApplication();
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return std::nullopt;
  PrinterDescription d;
  d.name = info.printerName().toStdString();
  d.driver = info.makeAndModel().toStdString();
  d.port = info.location().toStdString();
  QPageSize page = info.defaultPageSize();
  QSizeF mm = page.size(QPageSize::Millimeter);
  // Sizes are in tenths of a millimetre, so 210 mm becomes 2100. The clamp keeps the value
  // positive and within a short.
  d.paperWidth = static_cast<short>(std::clamp(mm.width() * 10, 1.0, 32767.0));
  d.paperLength = static_cast<short>(std::clamp(mm.height() * 10, 1.0, 32767.0));
  switch (page.id()) {
    case QPageSize::Letter: d.paperSize = DMPAPER_LETTER; break;
    case QPageSize::Legal: d.paperSize = DMPAPER_LEGAL; break;
    case QPageSize::A3: d.paperSize = DMPAPER_A3; break;
    default: d.paperSize = DMPAPER_A4; break;
  }
  d.color = info.defaultColorMode() != QPrinter::GrayScale;
  return d;
}

}  // namespace lumen::ui

using namespace lumen::ui;

// Read it on the thread that ran the dialog and before the next one, which clears it. Folder
// browsing and ShellExecuteA do not touch it.
DWORD CommDlgExtendedError() { return g_lastDialogError; }

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return RunFileDialog(ofn, true); }

BOOL ChooseColorA(CHOOSECOLORA* cc) {
  g_lastDialogError = 0;
  if (!cc || cc->lStructSize != sizeof(CHOOSECOLORA)) {
    g_lastDialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  detail::EnsureApplication();
  ModalRequest request;
  request.kind = ModalKind::kColor;
  request.window = cc->hwndOwner;
  // Without CC_RGBINIT the caller's rgbResult may be unset, so black is the start.
  request.color = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0;
  ModalAnswer answer = AskModalHook(request);
  if (answer.answered) {
    if (answer.result == 0) return FALSE;
    // A COLORREF uses the low three bytes; the mask drops whatever the hook left in the top one.
    cc->rgbResult = answer.color & 0x00FFFFFF;
    return TRUE;
  }
  QColor initial(GetRValue(request.color), GetGValue(request.color), GetBValue(request.color));
  QColor chosen = QColorDialog::getColor(initial, OwnerWidget(cc->hwndOwner));
  // Qt reports a cancel as an invalid colour. rgbResult then keeps the caller's value.
  if (!chosen.isValid()) return FALSE;
  cc->rgbResult = RGB(chosen.red(), chosen.green(), chosen.blue());
  return TRUE;
}

namespace {

// The window that a browse callback talks to: it takes the preselected folder.
LRESULT BrowseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A non-zero wParam says that lParam is a path string. The other form, an item list, goes on to
  // the default procedure.
  if (message == BFFM_SETSELECTIONA && wParam && lParam) {
    auto* target = reinterpret_cast<std::string*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // The target is the request's fileName, put in the window's user data by SHBrowseForFolderA.
    // At most 4096 bytes are read.
    if (target) *target = std::string(reinterpret_cast<const char*>(lParam), BoundedLength(reinterpret_cast<const char*>(lParam), 4096));
    return TRUE;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Packs a path as an item list that SHGetPathFromIDListA can read back. "/tmp" makes an item of 2
// + 4 + 1 = 7 bytes, with 7 in its first two, and 9 are allocated with the end mark. The caller
// frees it with CoTaskMemFree; null means too long or out of memory.
PIDLIST_ABSOLUTE MakeIdList(const std::string& path) {
  // One item holding the path and its NUL, then the terminating empty item.
  size_t itemSize = 2 + path.size() + 1;
  // An item's size field has 16 bits and counts itself.
  if (itemSize > 0xFFFF) return nullptr;
  auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(itemSize + 2));
  if (!bytes) return nullptr;
  bytes[0] = static_cast<BYTE>(itemSize & 0xFF);
  bytes[1] = static_cast<BYTE>(itemSize >> 8);
  std::memcpy(bytes + 2, path.c_str(), path.size() + 1);
  bytes[itemSize] = 0;
  bytes[itemSize + 1] = 0;
  return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

}  // namespace

// Returns false for a cancel as well as for a path that does not fit in MAX_PATH, and writes
// `*folder` on success alone.
bool BrowseForFolderPath(HWND owner, const char* title, std::string* folder) {
  char display[MAX_PATH] = "";
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
  if (list == nullptr) return false;
  char chosen[MAX_PATH] = "";
  const bool named = SHGetPathFromIDListA(list, chosen) != FALSE;
  // Freed before the result is tested, so neither way out leaks the list.
  CoTaskMemFree(list);
  if (!named) return false;
  *folder = chosen;
  return true;
}

PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info) {
  if (!info) return nullptr;
  detail::EnsureApplication();
  ModalRequest request;
  request.kind = ModalKind::kFolder;
  request.window = info->hwndOwner;
  request.caption = info->lpszTitle ? info->lpszTitle : "";
  if (info->lpfn) {
    // A class name can be registered once, so the static makes later calls skip it.
    static bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &BrowseProc;
      wc.lpszClassName = "LumenBrowseForFolder";
      return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    // The callback expects a dialog window to send its preselection to. This empty, unshown window
    // stands in for one and lives just for the callback.
    HWND stand = CreateWindowExA(0, "LumenBrowseForFolder", nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (stand) {
      SetWindowLongPtrA(stand, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&request.fileName));
      // BrowseProc writes into request.fileName during this call, so it has to run before the hook
      // or Qt reads the request.
      info->lpfn(stand, BFFM_INITIALIZED, 0, info->lParam);
      DestroyWindow(stand);
    }
  }
  ModalAnswer answer = AskModalHook(request);
  std::string folder;
  if (answer.answered) {
    if (answer.folder.empty()) return nullptr;
    folder = answer.folder;
  } else {
    QString chosen = QFileDialog::getExistingDirectory(OwnerWidget(info->hwndOwner), QString::fromStdString(request.caption),
                                                       QString::fromStdString(request.fileName));
    if (chosen.isEmpty()) return nullptr;
    folder = chosen.toStdString();
  }
  // The root "/" has no last part, so the full path is shown in its place.
  if (info->pszDisplayName) detail::CopyText(NameOf(folder).empty() ? folder : NameOf(folder), info->pszDisplayName, MAX_PATH);
  // The caller owns the returned list. Null here, for a path too long to pack, looks the same as a
  // cancel.
  return MakeIdList(folder);
}

// Reads the first item alone, in the layout MakeIdList writes. `path` must have room for MAX_PATH
// bytes and is an empty string after a failure past the null check.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path) {
  if (!list || !path) return FALSE;
  path[0] = '\0';
  const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
  size_t size = size_t(bytes[0]) | size_t(bytes[1]) << 8;
  // Two size bytes and a NUL are the least an item can be; the end mark, with size 0, stops here
  // too.
  if (size < 3) return FALSE;
  const char* text = reinterpret_cast<const char*>(bytes + 2);
  size_t length = BoundedLength(text, size - 2);
  if (length >= MAX_PATH || length == size - 2) return FALSE;  // too long, or no NUL inside the item
  std::memcpy(path, text, length + 1);
  return TRUE;
}

// Finds the default printer and describes it in global memory blocks. Without PD_RETURNDEFAULT the
// hook must first agree; no answer from it ends like a cancel, with the error left at 0.
BOOL PrintDlgA(PRINTDLGA* pd) {
  g_lastDialogError = 0;
  if (!pd || pd->lStructSize != sizeof(PRINTDLGA)) {
    g_lastDialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!(pd->Flags & PD_RETURNDEFAULT)) {
    ModalRequest request;
    request.kind = ModalKind::kPrint;
    request.window = pd->hwndOwner;
    request.type = pd->Flags;
    ModalAnswer answer = AskModalHook(request);
    if (!answer.answered || answer.result == 0) return FALSE;
  } else if (pd->hDevMode || pd->hDevNames) {
    // The default is only handed out into empty handles.
    g_lastDialogError = CDERR_INITIALIZATION;
    return FALSE;
  }
  std::optional<PrinterDescription> printer = DefaultPrinter();
  if (!printer) {
    g_lastDialogError = PDERR_NODEFAULTPRN;
    return FALSE;
  }
  // A handle the caller already supplied is left exactly as it is.
  if (!pd->hDevMode) {
    HGLOBAL mode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(mode));
    if (!dm) {
      GlobalFree(mode);
      g_lastDialogError = CDERR_INITIALIZATION;
      return FALSE;
    }
    // One byte less than the field is copied, and the block was zeroed on allocation, so a cut
    // name still ends in a NUL.
    std::strncpy(reinterpret_cast<char*>(dm->dmDeviceName), printer->name.c_str(), CCHDEVICENAME - 1);
    dm->dmSpecVersion = 0x0401;
    dm->dmSize = sizeof(DEVMODEA);
    // Names the members that hold real values; CreatePrinterDCFromDevMode ignores a member whose
    // bit is missing.
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY |
                   DM_COLOR | DM_YRESOLUTION;
    dm->dmOrientation = printer->orientation;
    dm->dmPaperSize = printer->paperSize;
    dm->dmPaperLength = printer->paperLength;
    dm->dmPaperWidth = printer->paperWidth;
    dm->dmScale = 100;
    dm->dmCopies = 1;
    dm->dmPrintQuality = printer->resolution;
    dm->dmYResolution = printer->resolution;
    dm->dmColor = printer->color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    GlobalUnlock(mode);
    pd->hDevMode = mode;
  }
  if (!pd->hDevNames) {
    // The cut to 255 bounds the strings to 3 × 256 = 768 bytes after the header, so every offset
    // fits in a WORD.
    std::string driver = printer->driver.substr(0, 255), device = printer->name.substr(0, 255), port = printer->port.substr(0, 255);
    size_t header = sizeof(DEVNAMES);
    size_t bytes = header + driver.size() + 1 + device.size() + 1 + port.size() + 1;
    HGLOBAL names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* dn = static_cast<BYTE*>(GlobalLock(names));
    if (!dn) {
      GlobalFree(names);
      g_lastDialogError = CDERR_INITIALIZATION;
      return FALSE;
    }
    WORD at = static_cast<WORD>(header);
    WORD offsets[3];
    for (int i = 0; i < 3; ++i) {
      // This order has to match the offsets in the DEVNAMES header below: driver, device, then
      // port.
      const std::string& s = i == 0 ? driver : i == 1 ? device : port;
      offsets[i] = at;
      std::memcpy(dn + at, s.c_str(), s.size() + 1);
      at = static_cast<WORD>(at + s.size() + 1);
    }
    // Written last because the offsets are known only once the strings are placed.
    DEVNAMES head{offsets[0], offsets[1], offsets[2], DN_DEFAULTPRN};
    std::memcpy(dn, &head, sizeof(head));
    GlobalUnlock(names);
    pd->hDevNames = names;
  }
  pd->hDC = nullptr;
  return TRUE;
}

HDC CreatePrinterDCFromDevMode(const DEVMODEA* mode) {
  if (!mode) return nullptr;
  // The value must be positive too: negative print qualities are named grades such as draft or
  // high, not dots per inch, and fall back to the default.
  auto given = [mode](DWORD field, short value) { return (mode->dmFields & field) && value > 0; };
  const int dpi_x = given(DM_PRINTQUALITY, mode->dmPrintQuality) ? mode->dmPrintQuality : 300;
  // A mode that gives one resolution uses it for both directions.
  const int dpi_y = given(DM_YRESOLUTION, mode->dmYResolution) ? mode->dmYResolution : dpi_x;
  int width = given(DM_PAPERWIDTH, mode->dmPaperWidth) ? mode->dmPaperWidth : 2100;  // tenths of a millimetre
  int length = given(DM_PAPERLENGTH, mode->dmPaperLength) ? mode->dmPaperLength : 2970;
  // Width and length describe the upright sheet, so landscape swaps them, after the A4 defaults
  // have been filled in.
  if ((mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, length);
  // An inch is 254 tenths of a millimetre: A4's 2100 at 300 dpi gives 2100 × 300 / 254 = 2480
  // pixels, rounded down.
  return lumen::gdi::CreatePrinterInfoDC(dpi_x, dpi_y, int(int64_t(width) * dpi_x / 254),
                                         int(int64_t(length) * dpi_y / 254), 0, 0);
}

// The returned handle is really a number, where more than 32 means success. A hook's result is
// passed on unchanged and so has to follow the same rule.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, int) {
  if (!file || !file[0]) return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(2));  // ERROR_FILE_NOT_FOUND
  detail::EnsureApplication();
  ModalRequest request;
  request.kind = ModalKind::kShellExecute;
  request.window = owner;
  request.caption = operation ? operation : "open";
  request.fileName = file;
  ModalAnswer answer = AskModalHook(request);
  if (answer.answered) return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(answer.result));
  QString target = QString::fromUtf8(file);
  QUrl url = target.contains("://") ? QUrl(target) : QUrl::fromLocalFile(target);
  // 42 is simply a value above 32; 31 is the code for a file that no program is associated with.
  return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(QDesktopServices::openUrl(url) ? 42 : 31));
}

// --- CFileDialog and CColorDialog ---

CFileDialog::CFileDialog(BOOL openDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent)
    : open_(openDialog), buffer_(64 * 1024, '\0'), title_(MAX_PATH, '\0') {
  if (filter) {
    filter_ = filter;
    std::replace(filter_.begin(), filter_.end(), '|', '\0');
    // The filter arrives as "Drawings|*.dgn||". This NUL and the one c_str() adds end the list
    // properly even when the closing bars were left out.
    filter_.push_back('\0');
  }
  if (defaultExt) defaultExt_ = defaultExt;
  if (fileName) detail::CopyText(fileName, buffer_.data(), static_cast<int>(buffer_.size()));
  m_ofn.lStructSize = sizeof(OPENFILENAMEA);
  m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = buffer_.data();
  m_ofn.nMaxFile = static_cast<DWORD>(buffer_.size());
  m_ofn.lpstrFileTitle = title_.data();
  m_ofn.nMaxFileTitle = static_cast<DWORD>(title_.size());
  // OFN_EXPLORER stands for the layout with NULs between names, the one SelectedPaths takes apart.
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_ofn.lpstrDefExt = defaultExt_.empty() ? nullptr : defaultExt_.c_str();
}

// A cancel and a failure both come back as IDCANCEL; CommDlgExtendedError tells them apart.
INT_PTR CFileDialog::DoModal() {
  BOOL ok = open_ ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
  return ok ? IDOK : IDCANCEL;
}

// Rebuilds full paths from the buffer. With several files allowed, a second string after the first
// NUL means folder and names: "/d\0a\0b\0\0" gives "/d/a" and "/d/b". Otherwise the first string
// is the whole path. Before DoModal this reads the suggested name.
std::vector<std::string> CFileDialog::SelectedPaths() const {
  std::vector<std::string> out;
  const char* p = m_ofn.lpstrFile;
  if (!p || !p[0]) return out;
  size_t max = m_ofn.nMaxFile;
  std::string first(p, BoundedLength(p, max));
  size_t pos = first.size() + 1;
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && pos < max && p[pos]) {
    while (pos < max && p[pos]) {
      std::string name(p + pos, BoundedLength(p + pos, max - pos));
      out.push_back(first + "/" + name);
      pos += name.size() + 1;
    }
    return out;
  }
  out.push_back(first);
  return out;
}

// After a multiple choice this is the first file, and the name, extension, title and folder below
// are taken from it as well.
std::string CFileDialog::GetPathName() const {
  std::vector<std::string> paths = SelectedPaths();
  return paths.empty() ? std::string() : paths.front();
}

std::string CFileDialog::GetFileName() const { return NameOf(GetPathName()); }

// Without the point, and from the last one only: "a.tar.gz" gives "gz".
std::string CFileDialog::GetFileExt() const {
  std::string name = GetFileName();
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Drops the last extension, so "a.tar.gz" gives "a.tar", while the title buffer in m_ofn receives
// the name with its extension.
std::string CFileDialog::GetFileTitle() const {
  std::string name = GetFileName();
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string CFileDialog::GetFolderPath() const { return FolderOf(GetPathName()); }

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) {
  m_cc.lStructSize = sizeof(CHOOSECOLORA);
  m_cc.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_cc.rgbResult = initial;
  m_cc.lpCustColors = custom_;
  // Black is 0 and sets no flag, which comes to the same thing: ChooseColorA starts from 0 without
  // CC_RGBINIT.
  m_cc.Flags = flags | (initial ? CC_RGBINIT : 0);
}

INT_PTR CColorDialog::DoModal() { return ChooseColorA(&m_cc) ? IDOK : IDCANCEL; }
