// CSymbolLibrariesDlg, the "Symbol Libraries" dialog: the user picks a library of the symbol source
// the control state names, sees its symbols as 48 by 48 pictures and inserts one into the markup of
// the view. The pictures come from a worker thread at below-normal priority, so that the names show
// at once; the worker and the buttons take turns at the source, one request at a time.
//
// RunSymbolLibrariesDialog is the one entry of the view's symbol command.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/common_controls.h"
#include "ui/dialog.h"

namespace lumen::control {

class CControlState;
class CPanorelView;
class CSymbolSource;

// A symbol the dialog added to the markup.
struct InsertedSymbol {
  int32_t Handle = 0;
  std::string Name;
  std::string Library;
};

class CSymbolLibrariesDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT IDD = 1568;
  static constexpr int IDC_LIBRARIES = 216;
  static constexpr int IDC_SYMBOLS = 715;
  static constexpr int IDC_INSERT = 716;
  static constexpr int IDC_SETUP = 211;
  static constexpr int kPictureSize = 48;
  static constexpr COLORREF kMaskColor = RGB(192, 192, 192);
  static constexpr int kSymbolSize = 200;
  static constexpr UINT kSelectToolCommand = 32794;
  static constexpr int kEditTool = 10;

  CSymbolLibrariesDlg(CControlState* state, CPanorelView* view, CWnd* parent = nullptr);
  ~CSymbolLibrariesDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // Opens the source at `path` by location: 0 a folder, 1 a symbol server, 2 the viewer's server.
  void LoadLibraries(const std::string& path, int location);
  void FillSymbols();
  void OnLibraryChange();
  void OnInsert();
  void OnSymbolDoubleClick(NMHDR* header, LRESULT* result);
  void OnSetup();
  // Adds the symbol of the list item's data to the view's markup; false when nothing was added.
  bool InsertSymbol(int symbol);
  // Ends the worker: sets the stop flag and waits for it (polling every 10 ms when `poll`).
  void StopWorker(bool poll = true);

  bool WorkerRunning() const { return worker_running_.load(); }
  // Pictures the worker has finished for the current library, placeholders included.
  int PicturesDone() const { return pictures_done_.load(); }
  HIMAGELIST ImageList() const { return images_ ? images_->m_hImageList : nullptr; }
  CSymbolSource* Source() const { return source_.get(); }

  CControlState* State = nullptr;
  CPanorelView* View = nullptr;
  std::vector<InsertedSymbol> Inserted;

 private:
  void RunWorker();
  // The picture of the block's packed DIB fitted into 48 by 48, the surround in the mask colour; the
  // placeholder when the block holds no sound DIB.
  static HBITMAP PictureOf(HGLOBAL preview);
  static HBITMAP Placeholder();

  int library_count_ = 0;
  std::atomic<int> symbol_count_{0};
  CListCtrl symbols_;
  CComboBox libraries_;
  std::unique_ptr<CSymbolSource> source_;
  // The source serves one caller at a time: the worker per picture, Insert for its whole use.
  std::mutex source_mutex_;
  std::unique_ptr<CImageList> images_;
  std::atomic<int> stop_{0};
  std::atomic<bool> worker_running_{false};
  std::atomic<int> pictures_done_{0};
  std::thread worker_;
};

// Runs the dialog modally over the view's markup; `inserted` (when given) gets the symbols added.
INT_PTR RunSymbolLibrariesDialog(CControlState* state, CPanorelView* view, CWnd* parent,
                                 std::vector<InsertedSymbol>* inserted = nullptr);

}  // namespace lumen::control
