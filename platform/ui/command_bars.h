// The command-bar kit of a frame: a menu bar built from a menu resource, tool bars built from toolbar
// resources (docked along an edge or floating in a tool window of their own), popup tool bars that
// open from split buttons and can be torn off, combo boxes and a colour popup on a bar, tooltips, and
// the image manager that keeps one picture per command. Every control sends its command to the frame
// as WM_COMMAND and is enabled and checked through the frame's command update handlers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QIcon>

#include "ui/control_bars.h"

class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;
class CCommandBar;
class CCommandBars;

// Where a bar stands; the numbers are those hosts pass for their own toolbars.
inline constexpr int kBarTop = 0;
inline constexpr int kBarBottom = 1;
inline constexpr int kBarLeft = 2;
inline constexpr int kBarRight = 3;
inline constexpr int kBarFloating = 4;
// A bar that is never docked: it shows only as the drop-down of another bar's control.
inline constexpr int kBarPopup = 5;

// The size of one command picture.
inline constexpr int kButtonImageWidth = 16;
inline constexpr int kButtonImageHeight = 15;

// The command of the colour popup's "More Colors..." entry, and of its colour grid.
inline constexpr UINT ID_MORE_COLOURS = 61444;
inline constexpr UINT ID_COLOUR_SELECTOR = 103;

enum class CommandBarControlType { kButton, kSplitButton, kPopup, kComboBox, kColourPopup };

struct CommandBarControl {
  UINT Id = 0;
  std::string Tooltip{};
  CommandBarControlType Type = CommandBarControlType::kButton;
  // The text of a menu-bar popup, or of a button that shows text.
  std::string Caption{};
  // A separator stands before the control.
  bool BeginGroup = false;
  // The drop-down of a split button or a menu-bar popup: a popup of a menu the bar owns, or a popup bar.
  HMENU Menu = nullptr;
  CCommandBar* PopupBar = nullptr;
  // Combo boxes: the entries, the selected one, and the box's width in pixels.
  std::vector<std::string> Items{};
  int Selected = -1;
  int Width = 0;
  // The colour popup's colour.
  COLORREF Colour = 0;
  bool Enabled = true;
  bool Checked = false;
};

// One picture per command, for bars, menus and panes.
class CommandImageManager {
 public:
  CommandImageManager() = default;
  ~CommandImageManager();
  CommandImageManager(const CommandImageManager&) = delete;
  CommandImageManager& operator=(const CommandImageManager&) = delete;

  // The colour of strip pixels that stand for "transparent".
  void SetMaskColour(COLORREF mask) { mask_ = mask; }
  COLORREF MaskColour() const { return mask_; }
  void SetIcon(UINT id, const QIcon& icon);
  // Takes the pictures of `ids` from `strip`, 16 x 15 pixels each from the left, in order; the strip
  // stays the caller's. The command also keeps its picture as a bitmap of its own.
  void SetIcons(const std::vector<UINT>& ids, HBITMAP strip);
  bool HasIcon(UINT id) const { return icons_.count(id) != 0; }
  QIcon Icon(UINT id) const;
  // The bitmap of a picture taken from a strip, or null.
  HBITMAP Bitmap(UINT id) const;

 private:
  std::map<UINT, QIcon> icons_;
  std::map<UINT, HBITMAP> bitmaps_;
  COLORREF mask_ = RGB(192, 192, 192);
};

// A picture of the free icon theme on this machine by its name ("zoom-in"), in every size the theme
// ships it, or a null icon.
QIcon ThemeIcon(const char* name);
// A picture drawn from SVG text in the sizes of bars, menus and lists; null when the text is no SVG.
QIcon SvgIcon(const QByteArray& svg);

// A menu control whose entries are known only when its menu opens (a list of recent files): before
// the menu is shown it answers the buttons that stand in its place. The buttons are shown as they
// are answered (no update handlers) and send their own commands.
class CommandBarListControl {
 public:
  struct Button {
    UINT Id = 0;
    std::string Caption;
    bool Enabled = true;
    bool BeginGroup = false;
  };
  virtual ~CommandBarListControl() = default;
  // `caption` is the control's own text in the menu, `first` whether it is the first entry of its
  // menu. False: the control shows as an ordinary entry.
  virtual bool Expand(UINT id, const std::string& caption, bool first, std::vector<Button>* buttons) = 0;
};

class CCommandBar : public CControlBar {
  DECLARE_DYNAMIC(CCommandBar)

 public:
  CCommandBar(std::string name, int placement);
  ~CCommandBar() override;

  bool IsMenuBar() const { return menuBar_; }
  // The popups of the menu resource become the bar's controls; false when there is no such menu.
  BOOL LoadMenuBar(UINT menuId);
  // The buttons of the toolbar resource, a separator starting a group; false when there is none.
  BOOL LoadToolBar(UINT toolbarId);
  UINT ResourceId() const { return resource_; }
  // The menu bar's menu; null for a tool bar. After its texts change, ReloadMenuCaptions shows them.
  HMENU GetMenu() const { return menu_; }
  void ReloadMenuCaptions();

  bool HasControl(UINT id) const;
  // Removes the first control with the command number; false when the bar has none.
  bool RemoveControl(UINT id);
  CommandBarControl* FindControl(UINT id);
  // Replaces the entries of the combo box with the command and selects one (-1: none); its widget
  // changes in place, so this may be called from the combo's own command.
  void SetComboItems(UINT id, std::vector<std::string> items, int selected);
  // The widgets again from Controls, after the controls changed; a tool bar that does not show
  // builds them when it is shown or they are asked for.
  void Rebuild();
  // Shows the controls' present tooltips and prompts on the widgets as they stand, after only those
  // texts changed.
  void RefreshTexts();

  // Shows or hides the bar and lays the frame out again.
  void SetVisible(bool visible);
  // Moves the bar to another edge or into a floating tool window.
  void SetPlacement(int placement);
  // The Qt widget that shows the control with the command (a tool button, a combo box), or null.
  QWidget* ControlWidget(UINT id) const;
  // The menu of a menu-bar popup or a drop-down, filled and updated as when the user opens it.
  QMenu* OpenMenu(UINT id);
  QMenu* OpenMenuAt(int index);
  QWidget* BarWidget() const;

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;

  std::string Name;
  int Placement = kBarTop;
  bool Visible = true;
  // The user may change the buttons in customisation.
  bool Customizable = true;
  // Popup bars: the drop-down's width in pixels (0: as wide as its buttons), and the caption and id
  // it floats with when torn off.
  int PopupWidth = 0;
  std::string TearOffCaption;
  UINT TearOffId = 0;
  std::vector<CommandBarControl> Controls;

 private:
  friend class CCommandBars;
  friend class CommandBarCmdUI;
  void SendCommand(UINT id, UINT code = 0);
  bool Shows() const;
  void EnsureBuilt() const;
  void Build();
  void DropWidgets();
  QWidget* BuiltWidget() const;
  void BuildToolBar();
  void BuildMenuBar();
  void AddControlWidget(QToolBar* bar, size_t index);
  void FillMenu(QMenu* menu, HMENU source, bool update);
  void FillPopupBarMenu(QMenu* menu, CCommandBar* popup);
  void AddListButtons(QMenu* menu, const std::vector<CommandBarListControl::Button>& buttons);
  QMenu* ColourMenu(size_t index);
  bool prompting_ = false;
  std::string shownBeforePrompt_;
  // Expires with the bar: the hover watches of its widgets, which Qt may hide or delete after the bar
  // is gone, ask it before they call the bar.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QIcon IconOf(UINT id) const;
  // The prompt of a control in the frame's status bar while the pointer is on it; the text shown
  // before comes back when it leaves.
  void ShowPrompt(const std::string& prompt);
  void EndPrompt();
  std::string PromptOf(UINT id) const;
  void ShowPromptOnHover(QWidget* widget, UINT id);
  void ApplyPlacement();
  CFrameWnd* CommandTarget() const;

  CCommandBars* bars_ = nullptr;
  bool menuBar_ = false;
  UINT resource_ = 0;
  HMENU menu_ = nullptr;                 // the menu bar's menu
  std::vector<HMENU> ownedMenus_;        // menus loaded for drop-downs
  QToolBar* toolBar_ = nullptr;
  QMenuBar* qtMenuBar_ = nullptr;
  QWidget* floating_ = nullptr;          // the tool window of a floating bar
  std::vector<QWidget*> controlWidgets_; // by control index; null where the control has none
  std::vector<QMenu*> controlMenus_;     // by control index
  bool stale_ = false;                   // the widgets are still to be built from Controls
};

class CCommandBars {
 public:
  CCommandBars();
  ~CCommandBars();
  CCommandBars(const CCommandBars&) = delete;
  CCommandBars& operator=(const CCommandBars&) = delete;

  // The frame whose children the bars are and which gets their commands.
  void SetSite(CFrameWnd* site) { site_ = site; }
  CFrameWnd* Site() const { return site_; }

  // Appends a bar (a child window of the site); its position is the number of bars before it. Popup
  // bars are kept apart and have no position.
  CCommandBar* Add(std::string name, int placement);
  // Appends a bar of a class of the program's own, made with its name and placement.
  CCommandBar* Add(std::unique_ptr<CCommandBar> bar);
  CCommandBar* AddPopupBar(std::string name);
  CCommandBar* GetAt(int position) const;
  int GetCount() const { return static_cast<int>(bars_.size()); }
  CCommandBar* GetMenuBar() const;
  // The popup bars, in the order they were made.
  int GetPopupCount() const { return static_cast<int>(popups_.size()); }
  CCommandBar* GetPopupAt(int index) const {
    return index >= 0 && index < GetPopupCount() ? popups_[static_cast<size_t>(index)].get() : nullptr;
  }

  CommandImageManager& Images() { return images_; }
  const CommandImageManager& Images() const { return images_; }
  void SetIcons(const std::vector<UINT>& ids, HBITMAP strip) { images_.SetIcons(ids, strip); }
  HBITMAP GetIcon(UINT id) const { return images_.Bitmap(id); }

  // Two looks of the bars: 2 and 3; other values keep the look.
  void SetTheme(int theme);
  int GetTheme() const { return theme_; }
  // When off, a bar shows its expand button only when its buttons do not fit.
  bool AlwaysShowExpandButton = true;

  // The menu text of a command (without its access-key marks), from the menu bar; empty when none.
  std::string CommandText(UINT id) const;
  // The longer text the frame's status bar shows while the pointer rests on a command's control or
  // menu entry; empty when none. Bars made or refreshed (RefreshTexts) after a change show it.
  void SetPrompt(UINT id, std::string prompt) { prompts_[id] = std::move(prompt); }
  std::string Prompt(UINT id) const;

  // Asked for every button a bar loads from a resource, with the resource id: may make the control a
  // split button, a combo box or a colour popup.
  std::function<void(CCommandBar* bar, CommandBarControl& control)> OnCreateControl;

  // The list control that stands for the menu entries with the command, on every bar; null removes it.
  void SetListControl(UINT id, std::shared_ptr<CommandBarListControl> control);
  CommandBarListControl* ListControl(UINT id) const;

  // Lays the site out again after a bar changed.
  void RecalcLayout();

 private:
  CCommandBar* Make(std::unique_ptr<CCommandBar> bar);
  std::vector<std::unique_ptr<CCommandBar>> bars_;
  std::vector<std::unique_ptr<CCommandBar>> popups_;
  std::map<UINT, std::shared_ptr<CommandBarListControl>> listControls_;
  std::map<UINT, std::string> prompts_;
  CommandImageManager images_;
  CFrameWnd* site_ = nullptr;
  int theme_ = 2;
};
