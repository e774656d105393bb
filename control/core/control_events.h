// The control's events (the _DLumenEvents dispatch interface): their DISPIDs, one firing operation per
// event, and the question events whose by-reference answers are read back. The control object owns one
// and points it at its event connection point.
#pragma once

#include <string>
#include <string_view>

#include "com/connection_point.h"
#include "com/guid.h"
#include "kernel/wintypes.h"

namespace lumen::control {

// {F617FF74-93DF-4794-9CB0-2A084A57B7FB}
inline constexpr GUID DIID__DLumenEvents = {
    0xF617FF74, 0x93DF, 0x4794, {0x9C, 0xB0, 0x2A, 0x08, 0x4A, 0x57, 0xB7, 0xFB}};

// DISPIDs of the events: the control's own by position, the stock events by their standard numbers.
enum LumenEventId : DISPID {
  kEventOpenUrl = 1,
  kEventSetupComplete = 2,
  kEventFileActivate = 3,
  kEventFileClose = 4,
  kEventFileOpen = 5,
  kEventPickElement = 6,
  kEventProgress = 7,
  kEventRedlineFileOpen = 8,
  kEventRedlineFileSave = 9,
  kEventRedlineFileSaved = 10,
  kEventNewElement = 11,
  kEventDeleteElement = 12,
  kEventChangeElement = 13,
  kEventCustomButtonPushed = 14,
  kEventReferenceFile = 15,
  kEventFontFile = 16,
  kEventBeforePrint = 17,
  kEventAfterPrint = 18,
  kEventInitialize = 19,
  kEventLoadComplete = 20,
  kEventClick = -600,
  kEventDblClick = -601,
  kEventKeyDown = -602,
  kEventKeyPress = -603,
  kEventKeyUp = -604,
  kEventMouseDown = -605,
  kEventMouseMove = -606,
  kEventMouseUp = -607,
  kEventReadyStateChange = -609,
};

class ControlEvents {
 public:
  // The size of the name buffer callers of NotifyRedlineFileSave hand in, terminator included.
  static constexpr size_t kRedlineNameBuffer = 260;

  ControlEvents() = default;
  explicit ControlEvents(IConnectionPoint* point) : point_(point) {}
  virtual ~ControlEvents() = default;
  void SetConnectionPoint(IConnectionPoint* point) { point_ = point; }
  IConnectionPoint* ConnectionPoint() const { return point_; }

  void FireOpenUrl(std::string_view url);
  void FireSetupComplete();
  void FireFileActivate(std::string_view file_name);
  void FireFileClose(std::string_view file_name, int32_t* ok);
  void FireFileOpen(std::string_view file_name, int32_t* ok);
  void FirePickElement(int32_t handle);
  void FireProgress(int32_t percent, int32_t* abort);
  void FireRedlineFileOpen(std::string_view file_name, std::string* red_name, int32_t* ok);
  void FireRedlineFileSave(std::string_view file_name, std::string* red_name, int32_t* ok);
  void FireRedlineFileSaved(std::string_view file_name);
  void FireNewElement(int32_t handle);
  void FireDeleteElement(int32_t handle);
  void FireChangeElement(int32_t handle);
  void FireCustomButtonPushed(int32_t button_id);
  void FireReferenceFile(std::string* name, int32_t* action);
  void FireFontFile(std::string* name, int32_t* action);
  void FireBeforePrint(int32_t dc, int32_t layout, int32_t page, int32_t width, int32_t height);
  void FireAfterPrint(int32_t dc, int32_t layout, int32_t page, int32_t width, int32_t height);
  void FireInitialize();
  void FireLoadComplete(std::string_view file_name, int32_t page);

  // What the frame, the view and the markup save path tell the host; each only fires its event.
  void NotifyRedlineFileSaved(std::string_view file_name) { FireRedlineFileSaved(file_name); }
  void NotifyProgress(int32_t percent, int32_t* abort) { FireProgress(percent, abort); }
  void NotifyLoadComplete(std::string_view file_name, int32_t page) { FireLoadComplete(file_name, page); }
  void NotifyFileActivate(std::string_view file_name) { FireFileActivate(file_name); }
  void NotifyCustomButtonPushed(int32_t button_id) { FireCustomButtonPushed(button_id); }

  // The host's answer to FileOpen / FileClose: 1 (also when nobody listens) or 0 to refuse.
  int NotifyFileOpen(std::string_view path);
  int NotifyFileClose(std::string_view path);
  // Proposes `*name` (empty: the document's own markup file) and returns the host's OK; `*name` then
  // holds the host's replacement or the proposal. A replacement that does not fit the caller's
  // 260-byte buffer refuses the save (0) and leaves the proposal.
  int NotifyRedlineFileSave(std::string_view document_path, std::string* name);

  // The markup engine's element notifications. Each fires its event to the host first; the control
  // then lets its frame update the markup list (and share the change in a collaboration session).
  // The answers of picked and changed go back to the markup engine; here they are 0.
  virtual int32_t NotifyPickElement(int32_t handle);
  virtual int32_t NotifyChangeElement(int32_t handle);
  virtual void NotifyDeleteElement(int32_t handle);
  virtual void NotifyNewElement(int32_t handle);

 private:
  IConnectionPoint* point_ = nullptr;
};

}  // namespace lumen::control
