/*
 * Builds the main window's menus and turns each click into reads, writes and calls on the viewer
 * control. The constructor lays out the menus before a control exists; CreateControl then makes
 * it, attaches lumen_ and runs FormCreate, and until then calls through lumen_ end with E_POINTER.
 * Actions are kept by name in items_, where the raster-scaling marks are later looked up. Toggles
 * read the control's present value and write the opposite, so the state lives in the control and
 * not in the menu. Modal dialogs run through show_modal, whose result decides whether their
 * outcome is used.
 */
#include "host/lumen_main.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QFileInfo>
#include <QMenuBar>

#include "open_dialog_formats.h"
#include "ui/common_dialogs.h"
#include "ui/control_host.h"

namespace lumen::host {
namespace {

// The command bars and panes of the control that the View menu switches.
enum CommandBar : int32_t { kMenuBar = 0, kToolBar = 1, kMarkupBar = 2, kMeasureBar = 7 };
// The values double as indexes into the panes table of BuildViewMenu, so both must keep the same
// order.
enum Pane : int32_t { kPagePane = 0, kBlocksPane = 1, kLayerPane = 2, kLayoutPane = 3, kMarkupPane = 4 };
// SetMouseActionType's main types and Zoom's kinds.
enum MouseAction : int32_t { kZoomWindow = 1, kPanningHand = 2, kMeasure = 3 };
enum ZoomKind : int32_t { kZoom11 = 0, kZoomAll = 1, kZoomWidth = 2, kZoomHeight = 3, kZoomIn = 4, kZoomOut = 5 };

Variant Int(int32_t value) { return Variant(value); }

}  // namespace

TLumen_main::TLumen_main() {
  setObjectName("Lumen_main");
  setWindowTitle("Lumen Sample");
  resize(871, 642);
  setFont(QFont("MS Sans Serif"));
  lumen1_ = new ui::ControlWidget(this);
  lumen1_->setObjectName("Lumen1");
  setCentralWidget(lumen1_);
  BuildFileMenu();
  BuildViewMenu();
  QMenu* markup = menuBar()->addMenu("Markup");
  Add(markup, "Preferences", "mnuPreferences", [this] { lumen_.Call(kMarkupPreferences); });
  BuildOptionsMenu();
  QMenu* help = menuBar()->addMenu("Help");
  Add(help, "About", "mnuAbout", [this] { lumen_.Call(kAboutDialog); });
}

// lumen_ holds a bare pointer, so it is cleared before Close: a call made during the closing then
// ends with E_POINTER instead of reaching the control. lumen1_ is a child widget and is deleted by
// Qt with the form.
TLumen_main::~TLumen_main() {
  // The control goes while the form's windows still stand.
  lumen_.Attach(nullptr);
  lumen1_->Close();
}

// mnuOpenClick searches this dialog for QCompleter children, which belong to Qt's own widgets, so
// it depends on the non-native option set here.
QFileDialog* TLumen_main::OpenDialog1() {
  if (open_dialog_) return open_dialog_;
  open_dialog_ = new QFileDialog(this);
  open_dialog_->setObjectName("OpenDialog1");
  // Qt's own dialog, the same on every desktop, and one a test can drive from the keyboard.
  open_dialog_->setOption(QFileDialog::DontUseNativeDialog);
  open_dialog_->setFileMode(QFileDialog::ExistingFiles);
  open_dialog_->setAcceptMode(QFileDialog::AcceptOpen);
  ui::LayOutFileDialog(open_dialog_);
  return open_dialog_;
}

// A control without a dispatch interface counts as a failure too. Attach has to come before
// FormCreate, whose reads and writes would otherwise find no control.
bool TLumen_main::CreateControl(const QString& translation_file) {
  if (FAILED(lumen1_->Create(kControlProgId)) || !lumen1_->Dispatch()) return false;
  lumen_.Attach(lumen1_->Dispatch());
  FormCreate(translation_file);
  return true;
}

// Only the pointers are kept, so the dialogs must live as long as their menu items can be used.
// While one is null, its item does nothing.
void TLumen_main::SetDialogs(TLayersDialog* layers, TPenTableDialog* pens) {
  layers_ = layers;
  pens_ = pens;
}

// The base class decides first; if the event is ignored, the window stays and the program goes on
// running.
void TLumen_main::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) QApplication::quit();
}

// Null for an unknown name. CheckRasterScaleItem uses the answer without a test, so its names must
// match those given in BuildOptionsMenu.
QAction* TLumen_main::Item(const char* name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

// Names must be unique: a second action with the same name would stay in its menu but replace the
// first in items_.
QAction* TLumen_main::Add(QMenu* menu, const char* caption, const char* name, std::function<void()> handler) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
  items_[name] = action;
  return action;
}

QAction* TLumen_main::AddToggle(QMenu* menu, const char* caption, const char* name, bool checked,
                                std::function<void()> handler) {
  QAction* action = Add(menu, caption, name, std::move(handler));
  action->setCheckable(true);  // the check mark flips on every click, whatever the control answers
  // setChecked emits toggled but not triggered, so setting the first mark does not run the
  // handler, which would need a control.
  action->setChecked(checked);
  return action;
}

void TLumen_main::BuildFileMenu() {
  QMenu* file = menuBar()->addMenu("File");
  Add(file, "Open", "mnuOpen", [this] { mnuOpenClick(); });
  Add(file, "Close", "mnuClose", [this] { lumen_.Call(kFileCloseActive); });
  file->addSeparator();
  Add(file, "Save As", "mnuSaveas", [this] { lumen_.Call(kSaveAsDialog); });
  // An overlay needs at least two loaded files; with none or one the click does nothing.
  Add(file, "Overlay", "mnuOverlay", [this] {
    if (lumen_.GetInt(kLoadedFiles) > 1) lumen_.Call(kOverlayDialog);
  });
  Add(file, "File Information", "mnuFileInformation", [this] { lumen_.Call(kFileInfoDialog); });
  file->addSeparator();
  Add(file, "Print", "mnuPrint", [this] { mnuPrintClick(); });
  file->addSeparator();
  // close() passes through closeEvent, so this ends the program just as closing the window does.
  Add(file, "Exit", "mnuExit", [this] { close(); });
  file->addSeparator();
}

void TLumen_main::BuildViewMenu() {
  QMenu* view = menuBar()->addMenu("View");
  QMenu* gui = view->addMenu("Graphical User Interface");
  // The form's menu is the one a person sees: the control's own menu bar starts hidden (FormCreate)
  // and this item brings it back.
  AddToggle(gui, "Native Menu", "mnuMenu", false, [this] { ToggleCommandBar(kMenuBar); });
  AddToggle(gui, "Status Bar", "mnuStatusBar", true, [this] { ToggleProperty(kStatusBar); });
  AddToggle(gui, "Control toolbar", "mnuControlBar", true, [this] { ToggleCommandBar(kToolBar); });
  // The markup bar shows at start, as the control bar does: its item starts checked.
  AddToggle(gui, "Markup toolbar", "mnuMarkupToolbar", true, [this] { ToggleCommandBar(kMarkupBar); });
  AddToggle(gui, "Measure Toolbar", "MeasureToolbar1", true, [this] { ToggleCommandBar(kMeasureBar); });
  // The position in this table is the pane number sent to the control: "Layer List Bar" stands at
  // index 2, which is kLayerPane.
  const std::pair<const char*, const char*> panes[] = {{"Pages List Bar", "mnuPagesListBar"},
                                                       {"Blocks List Bar", "mnuBlocksListBar"},
                                                       {"Layer List Bar", "mnuLayerListBar"},
                                                       {"Layout List Bar", "mnuLayoutListBar"},
                                                       {"Markup List Bar", "mnuFileTabs"}};
  for (int32_t pane = kPagePane; pane <= kMarkupPane; ++pane)
    Add(gui, panes[pane].first, panes[pane].second, [this, pane] { lumen_.Put(kShowPane, Int(0), {Int(pane)}); });
  view->addSeparator();

  QMenu* zoom = view->addMenu("Zoom");
  Add(zoom, "Zoom Window", "mnuZoomWindow", [this] { lumen_.Call(kSetMouseActionType, {Int(kZoomWindow), Int(0), Int(0)}); });
  const std::tuple<const char*, const char*, int32_t> zooms[] = {
      {"Zoom All", "mnuZoomAll", kZoomAll},   {"Zoom 1:1", "mnuZoom11", kZoom11},
      {"Zoom in", "mnuZoomin", kZoomIn},      {"Zoom out", "mnuZoomout", kZoomOut},
      {"Zoom Width", "mnuZoomWidth", kZoomWidth}, {"Zoom Height", "mnuZoomHeight", kZoomHeight}};
  // Each row carries its own kind, so this table may be reordered freely. The init-capture copies
  // kind because C++17 does not let a lambda capture a structured binding by name.
  for (const auto& [caption, name, kind] : zooms)
    Add(zoom, caption, name, [this, kind = kind] { lumen_.Call(kZoom, {Int(kind)}); });

  QMenu* flip = view->addMenu("Flip");
  Add(flip, "Flip X", "mnuFlipX", [this] { ToggleProperty(kFlipX); });
  Add(flip, "Flip Y", "mnuFlipY", [this] { ToggleProperty(kFlipY); });
  QMenu* page = view->addMenu("Page");
  Add(page, "Page Down", "mnuPageDown", [this] { mnuPageDownClick(); });
  Add(page, "Page Up", "mnuPageUp", [this] { mnuPageUpClick(); });
  QMenu* rotate = view->addMenu("Rotate");
  const std::pair<const char*, const char*> angles[] = {{"0", "mnuR0"}, {"90", "mnuR90"}, {"180", "mnuR180"},
                                                        {"270", "mnuR270"}};
  // The caption is also the value: "90" is parsed to 90 and written as the rotation, so rewording
  // a caption would change the angle sent.
  for (const auto& [caption, name] : angles)
    Add(rotate, caption, name, [this, degrees = QString(caption).toInt()] { lumen_.Put(kRotation, Int(degrees)); });
  Add(view, "Pan", "mnuPan", [this] { lumen_.Call(kSetMouseActionType, {Int(kPanningHand), Int(0), Int(0)}); });
  view->addSeparator();
  Add(view, "Birdseye view", "mnuBirdseyeview", [this] { ToggleProperty(kBirdseyeEnable); });
  Add(view, "Magnifying window", "mnuMagnifyerwindow", [this] { ToggleProperty(kMagnifierEnable); });
}

void TLumen_main::BuildOptionsMenu() {
  QMenu* options = menuBar()->addMenu("Options");
  Add(options, "Vector Layers", "Layers1", [this] { Layers1Click(); });
  Add(options, "Pen Table", "mnuPenTable", [this] { mnuPenTableClick(); });
  QMenu* raster = options->addMenu("Raster Scaling");
  const std::pair<const char*, const char*> kinds[] = {
      {"Normal", "mnuRSNormal"}, {"Scale To Gray", "mnuRSScaleToGray"}, {"Preserve Black", "mnuRSPreserveBlack"}};
  // The row's index is the scale type written to the control, and CheckRasterScaleItem lists the
  // names in the same order.
  for (int32_t type = 0; type < 3; ++type) {
    QAction* item = Add(raster, kinds[type].first, kinds[type].second, [this, type] { SetRasterScaleType(type); });
    item->setCheckable(true);
  }
  options->addSeparator();
  Add(options, "Measure", "mnuMeasure", [this] { lumen_.Call(kSetMouseActionType, {Int(kMeasure), Int(0), Int(0)}); });
  Add(options, "Filter Settings", "FilterSettings1", [this] { lumen_.Call(kFilterInfoDialog); });
  // With the control's own menu bar hidden, its Options sheet is reached from here.
  Add(options, "Viewer Options...", "mnuViewerOptions", [this] { lumen_.Call(kOptionsDialog); });
}

// The Native Menu item starts unchecked to agree with the toggle below. The raster mark is read
// from the control, since the menu was built before there was one to ask.
void TLumen_main::FormCreate(const QString& translation_file) {
  lumen_.Put(kIsapiUrl, Variant(""));
  lumen_.Put(kTextFileUrl, Variant(translation_file.toStdString()));
  // One menu bar: the control's, shown at its start, is toggled away; the form's stays.
  ToggleCommandBar(kMenuBar);
  CheckRasterScaleItem(lumen_.GetInt(kRasterScaleType));
}

// The engine's list of types as the registered filters stand now: every supported file first.
void TLumen_main::ListOpenableFormats() {
  QStringList filters;
  // Qt separates patterns by spaces, the engine by semicolons: a format "A" with "*.x;*.y" becomes
  // "A (*.x *.y)".
  for (const engine::OpenableFormat& format : engine::OpenDialogFormats())
    filters << QString::fromStdString(format.name + " (" + format.patterns + ")").replace(';', ' ');
  QFileDialog* dialog = OpenDialog1();
  // The person's last choice stays; before any, the dialog's own default is no choice.
  const QString chosen = open_types_listed_ ? dialog->selectedNameFilter() : QString();
  // The person's choice has to be read before this call, because new filters reset the selection.
  // It is chosen again only if the new list still has it.
  dialog->setNameFilters(filters);
  if (filters.contains(chosen)) dialog->selectNameFilter(chosen);
  open_types_listed_ = true;
}

void TLumen_main::mnuOpenClick() {
  ListOpenableFormats();
  QFileDialog* dialog = OpenDialog1();
  const int result = show_modal(dialog);
  // The name completer's list would stay on the screen over the form: the dialog is kept for next time.
  for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
    if (completer->popup()) completer->popup()->hide();
  }
  // Tested only after the popups are hidden, since a cancelled dialog can leave one open as well.
  if (result != QDialog::Accepted) return;
  OpenFiles(dialog->selectedFiles());
}

// Through LocalSource, as the control's own Open does: each file joins the recent-file list.
void TLumen_main::OpenFiles(const QStringList& files) {
  // Relative names are resolved against the program's working directory. The result of each write
  // is not examined, so a file that fails does not keep the later ones from being tried.
  for (const QString& file : files) lumen_.Put(kLocalSource, Variant(QFileInfo(file).absoluteFilePath().toStdString()));
}

void TLumen_main::mnuPrintClick() {
  lumen_.Call(kSelectPrinter, {Variant(lumen_.GetString(kDefaultPrinterName))});
  // The page follows the document's shape: 200 high by 100 wide gives 210 x 297 mm upright, 100 by
  // 200 gives 297 x 210. A square document prints upright. If either size is NaN the comparison is
  // false and the page lies on its side.
  const double height = lumen_.GetDouble(kDocHeight), width = lumen_.GetDouble(kDocWidth);
  if (height >= width) lumen_.Call(kSetPaperSizeMM, {Variant(210.0), Variant(297.0)});
  else lumen_.Call(kSetPaperSizeMM, {Variant(297.0), Variant(210.0)});
  lumen_.Put(kPrintCenter, Int(1));
  lumen_.Put(kPrintPortion, Int(2));
  lumen_.Put(kPrintScaleType, Int(0));
  lumen_.Call(kPrintDocument);
  lumen_.Call(kSelectPrinter, {Variant("")});
}

void TLumen_main::mnuPageDownClick() {
  // The active layout is read first and serves as the index of the page count. LastResult
  // afterwards speaks for the outer read, and is asked before the next read overwrites it, because
  // the number alone cannot tell a failure from a real answer.
  const int32_t n = lumen_.GetInt(kLayoutPages, {Int(lumen_.GetInt(kActiveLayout))});
  if (FAILED(lumen_.LastResult())) return;
  const int32_t page = lumen_.GetInt(kActivePage);
  if (FAILED(lumen_.LastResult())) return;
  if (page < n || n == -1) lumen_.Put(kActivePage, Int(page + 1));
}

void TLumen_main::mnuPageUpClick() {
  const int32_t page = lumen_.GetInt(kActivePage);
  if (page > 0) lumen_.Put(kActivePage, Int(page - 1));
}

// The rows are loaded afresh at each opening. Any result but Accepted, closing the window
// included, takes the cancel path.
void TLumen_main::Layers1Click() {
  if (!layers_) return;
  layers_->LoadLayers(lumen_);
  if (show_modal(layers_) == QDialog::Accepted) layers_->StoreLayers(lumen_);
  else layers_->CancelLayers(lumen_);
}

void TLumen_main::mnuPenTableClick() {
  if (!pens_) return;
  pens_->LoadPens(lumen_);
  if (show_modal(pens_) == QDialog::Accepted) pens_->StorePens(lumen_);
  else pens_->CancelPens(lumen_);
}

// Qt has already flipped the clicked item's mark, so clicking the current type would leave it
// unchecked. Setting the three marks again afterwards makes them behave as one exclusive group.
void TLumen_main::SetRasterScaleType(int32_t type) {
  lumen_.Put(kRasterScaleType, Int(type));
  CheckRasterScaleItem(type);
}

// A type outside 0 to 2, such as -1, clears all three marks.
void TLumen_main::CheckRasterScaleItem(int32_t type) {
  const char* names[] = {"mnuRSNormal", "mnuRSScaleToGray", "mnuRSPreserveBlack"};
  for (int32_t i = 0; i < 3; ++i) Item(names[i])->setChecked(i == type);
}

// 1 - shown swaps 0 and 1. Any other answer is not a visibility state and nothing is written, so a
// bar that cannot be read is left alone.
void TLumen_main::ToggleCommandBar(int32_t bar) {
  const int32_t shown = lumen_.GetInt(kShowCommandBar, {Int(bar)});
  if (shown == 0 || shown == 1) lumen_.Put(kShowCommandBar, Int(1 - shown), {Int(bar)});
}

void TLumen_main::ToggleProperty(DISPID id) {
  const int32_t value = lumen_.GetInt(id);
  if (value == 0 || value == 1) lumen_.Put(id, Int(1 - value));
}

}  // namespace lumen::host
