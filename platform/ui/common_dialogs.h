// The common dialogs: open and save file names (filters "desc\0*.x;*.y\0\0", several files as
// "folder\0name\0name\0\0" in the caller's buffer, whose size is checked), colours, folders
// (SHBrowseForFolder with SHGetPathFromIDList) and the printer (PrintDlg, PD_RETURNDEFAULT), with the
// class library's CFileDialog and CColorDialog.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/modal.h"
#include "ui/wnd.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using OPENFILENAME = OPENFILENAMEA;
using LPOPENFILENAMEA = OPENFILENAMEA*;
// The size of the structure without its last three members, which old callers leave out.
inline constexpr DWORD OPENFILENAME_SIZE_VERSION_400A = static_cast<DWORD>(offsetof(OPENFILENAMEA, pvReserved));

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_SHOWHELP = 0x00000010;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
inline constexpr DWORD OFN_LONGNAMES = 0x00200000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// CommDlgExtendedError codes.
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
DWORD CommDlgExtendedError();

// FALSE for Cancel (CommDlgExtendedError 0) or an error. A buffer too small for the result receives
// the needed size in characters in its first two bytes (FNERR_BUFFERTOOSMALL).
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
inline BOOL GetOpenFileName(LPOPENFILENAMEA ofn) { return GetOpenFileNameA(ofn); }
inline BOOL GetSaveFileName(LPOPENFILENAMEA ofn) { return GetSaveFileNameA(ofn); }

struct CHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 colours
  DWORD Flags;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
using CHOOSECOLOR = CHOOSECOLORA;
inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;
BOOL ChooseColorA(CHOOSECOLORA* cc);
inline BOOL ChooseColor(CHOOSECOLORA* cc) { return ChooseColorA(cc); }

// Shell folders. An item list of ours holds one item, the folder's path.
struct SHITEMID {
  USHORT cb;
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);
struct BROWSEINFOA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;
  LPSTR pszDisplayName;  // MAX_PATH characters
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
using BROWSEINFO = BROWSEINFOA;
inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_EDITBOX = 0x0010;
inline constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
inline constexpr UINT BFFM_INITIALIZED = 1;
inline constexpr UINT BFFM_SELCHANGED = 2;
inline constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;
// The chosen folder as an item list the caller frees with CoTaskMemFree; null for Cancel.
PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info);
inline PIDLIST_ABSOLUTE SHBrowseForFolder(BROWSEINFOA* info) { return SHBrowseForFolderA(info); }
// Copies the folder into `path` (MAX_PATH characters); FALSE when it does not fit or is no folder.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);
inline BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path) { return SHGetPathFromIDListA(list, path); }
// The folder browser owned by `owner` with a title (none when null), file-system folders only: the
// chosen folder in *folder, or false for Cancel or a folder that cannot be named (*folder unchanged).
bool BrowseForFolderPath(HWND owner, const char* title, std::string* folder);

// Printer settings: the device mode (the printer part of it) and the names of driver, device, port.
inline constexpr int CCHDEVICENAME = 32;
inline constexpr int CCHFORMNAME = 32;
struct DEVMODEA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;  // tenths of a millimetre
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmNup;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
using DEVMODE = DEVMODEA;
inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_COLOR = 0x00000800;
inline constexpr DWORD DM_YRESOLUTION = 0x00002000;
inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;
inline constexpr short DMPAPER_LETTER = 1;
inline constexpr short DMPAPER_LEGAL = 5;
inline constexpr short DMPAPER_A3 = 8;
inline constexpr short DMPAPER_A4 = 9;
inline constexpr short DMCOLOR_MONOCHROME = 1;
inline constexpr short DMCOLOR_COLOR = 2;

// Offsets, in characters from the start of the block, of three NUL-terminated names after it.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};
inline constexpr WORD DN_DEFAULTPRN = 0x0001;

struct PRINTDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnPrintHook;
  LPOFNHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
using PRINTDLG = PRINTDLGA;
inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_SELECTION = 0x00000001;
inline constexpr DWORD PD_PAGENUMS = 0x00000002;
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_NOPAGENUMS = 0x00000008;
inline constexpr DWORD PD_COLLATE = 0x00000010;
inline constexpr DWORD PD_PRINTTOFILE = 0x00000020;
inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
inline constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
inline constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
// With PD_RETURNDEFAULT: the default printer's DEVMODE and DEVNAMES in new movable global memory (the
// caller's handles must be null), no dialog. PD_RETURNDC is not available: printer DCs come from the
// print layer.
BOOL PrintDlgA(PRINTDLGA* pd);
inline BOOL PrintDlg(PRINTDLGA* pd) { return PrintDlgA(pd); }
// A printer DC for the printer and settings of a DEVMODE, as CreateDC(NULL, device, NULL, mode) gives
// it: its metrics follow the paper size, orientation and resolution of the settings (A4 and 300 dpi
// where they give none), without unprintable margins. It prints nothing: print jobs are not done.
HDC CreatePrinterDCFromDevMode(const DEVMODEA* mode);

class QFileDialog;

namespace lumen::ui {
// Gives Qt's own file dialog room for its list and lets the list's columns take the width of their
// contents, so that names, sizes, types and dates show whole.
void LayOutFileDialog(QFileDialog* dialog);

// The default printer as PrintDlg reports it; tests and machines without a print system replace it.
struct PrinterDescription {
  std::string name;
  std::string driver;
  std::string port;
  short paperSize = DMPAPER_A4;
  short paperWidth = 2100;   // tenths of a millimetre
  short paperLength = 2970;
  short orientation = DMORIENT_PORTRAIT;
  short resolution = 600;
  bool color = true;
};
using DefaultPrinterSource = std::function<std::optional<PrinterDescription>()>;
// Null restores the printers of the print system.
void SetDefaultPrinterSource(DefaultPrinterSource source);
std::optional<PrinterDescription> DefaultPrinter();
// Filters of an OPENFILENAME, read with a bound on their length.
std::vector<FileFilter> ParseFileFilters(LPCSTR filters);

// A push button the file dialogs add beside the file types while an instance lives (the
// "Options..." button of a save dialog): enabled while `enabled` accepts the type shown (its 1-based
// filter index); pressing it calls `pressed` with the dialog's owner and that index. A modal hook
// sees it as the request's `extraButton`.
struct FileDialogButton {
  std::string text;
  std::function<bool(int filter_index)> enabled;
  std::function<void(HWND owner, int filter_index)> pressed;
};
class ScopedFileDialogButton {
 public:
  explicit ScopedFileDialogButton(FileDialogButton button);
  ~ScopedFileDialogButton();
  ScopedFileDialogButton(const ScopedFileDialogButton&) = delete;
  ScopedFileDialogButton& operator=(const ScopedFileDialogButton&) = delete;

 private:
  std::unique_ptr<FileDialogButton> button_;
  const FileDialogButton* outer_;
};
}  // namespace lumen::ui

// The class library's file dialog. Filters are "desc|*.x;*.y|desc|*.z||".
class CFileDialog {
 public:
  CFileDialog(BOOL openDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);
  virtual ~CFileDialog() = default;
  virtual INT_PTR DoModal();
  std::string GetPathName() const;
  std::string GetFileName() const;
  std::string GetFileExt() const;
  std::string GetFileTitle() const;
  std::string GetFolderPath() const;
  // Every selected file, for multiple selection.
  std::vector<std::string> SelectedPaths() const;

  OPENFILENAMEA m_ofn{};

 private:
  BOOL open_;
  std::string filter_;
  std::string defaultExt_;
  std::vector<char> buffer_;
  std::vector<char> title_;
};

class CColorDialog {
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  virtual ~CColorDialog() = default;
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }
  CHOOSECOLORA m_cc{};

 private:
  COLORREF custom_[16]{};
};
