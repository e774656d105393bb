// TLumen_main: the host's main form. The viewer control fills its client area; its menu drives the
// control only through _DLumen by DISPID (TLumen) and handles none of the control's events. The
// layers and pen-table dialogs are made before the form is shown and handed to it.
#pragma once

#include <QAction>
#include <QFileDialog>
#include <QMainWindow>

#include <functional>
#include <map>

#include "host/layers_dialog.h"
#include "host/lumen_wrapper.h"
#include "host/pen_table_dialog.h"
#include "ui/control_widget.h"

namespace lumen::host {

inline constexpr const char* kControlProgId = "LUMEN.LumenCtrl.1";

class TLumen_main : public QMainWindow {
 public:
  TLumen_main();
  ~TLumen_main() override;

  // Makes the control and runs FormCreate with the translation file; false when the control cannot be
  // made (not registered, or it failed to start).
  bool CreateControl(const QString& translation_file);
  void SetDialogs(TLayersDialog* layers, TPenTableDialog* pens);

  // Runs a modal dialog and answers its result; tests replace it to answer the dialog themselves.
  std::function<int(QDialog*)> show_modal = [](QDialog* dialog) { return dialog->exec(); };

  TLumen& Lumen() { return lumen_; }
  ui::ControlWidget* Lumen1() const { return lumen1_; }
  // The form's open dialog, made the first time it is wanted and kept for the next.
  QFileDialog* OpenDialog1();
  // A menu item by its handler's name without "Click" ("mnuOpen", "Layers1", "MeasureToolbar1").
  QAction* Item(const char* name) const;

  // The menu's handlers.
  void FormCreate(const QString& translation_file);
  void mnuOpenClick();
  // Opens the files in turn as File > Open does, each added to the recent-file list.
  void OpenFiles(const QStringList& files);
  void mnuPrintClick();
  void mnuPageDownClick();
  void mnuPageUpClick();
  void Layers1Click();
  void mnuPenTableClick();
  void SetRasterScaleType(int32_t type);

 protected:
  // Closing the main form ends the program, also while the control's tool windows are shown.
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* Add(QMenu* menu, const char* caption, const char* name, std::function<void()> handler);
  QAction* AddToggle(QMenu* menu, const char* caption, const char* name, bool checked, std::function<void()> handler);
  void BuildFileMenu();
  void ListOpenableFormats();
  void BuildViewMenu();
  void BuildOptionsMenu();
  void ToggleCommandBar(int32_t bar);
  void ToggleProperty(DISPID id);
  void CheckRasterScaleItem(int32_t type);

  ui::ControlWidget* lumen1_;
  TLumen lumen_;
  QFileDialog* open_dialog_ = nullptr;
  bool open_types_listed_ = false;  // the Open dialog has held the list of types once
  TLayersDialog* layers_ = nullptr;
  TPenTableDialog* pens_ = nullptr;
  std::map<std::string, QAction*> items_;
};

}  // namespace lumen::host
