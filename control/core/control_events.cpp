#include "control/core/control_events.h"

#include "oleauto/event_firing.h"

namespace lumen::control {

void ControlEvents::FireOpenUrl(std::string_view url) { FireEvent(point_, kEventOpenUrl, url); }
void ControlEvents::FireSetupComplete() { FireEvent(point_, kEventSetupComplete); }
void ControlEvents::FireFileActivate(std::string_view file_name) {
  FireEvent(point_, kEventFileActivate, file_name);
}
void ControlEvents::FireFileClose(std::string_view file_name, int32_t* ok) {
  FireEvent(point_, kEventFileClose, file_name, ByRef(*ok));
}
void ControlEvents::FireFileOpen(std::string_view file_name, int32_t* ok) {
  FireEvent(point_, kEventFileOpen, file_name, ByRef(*ok));
}
void ControlEvents::FirePickElement(int32_t handle) { FireEvent(point_, kEventPickElement, handle); }
void ControlEvents::FireProgress(int32_t percent, int32_t* abort) {
  FireEvent(point_, kEventProgress, percent, ByRef(*abort));
}
void ControlEvents::FireRedlineFileOpen(std::string_view file_name, std::string* red_name, int32_t* ok) {
  FireEvent(point_, kEventRedlineFileOpen, file_name, ByRef(*red_name), ByRef(*ok));
}
void ControlEvents::FireRedlineFileSave(std::string_view file_name, std::string* red_name, int32_t* ok) {
  FireEvent(point_, kEventRedlineFileSave, file_name, ByRef(*red_name), ByRef(*ok));
}
void ControlEvents::FireRedlineFileSaved(std::string_view file_name) {
  FireEvent(point_, kEventRedlineFileSaved, file_name);
}
void ControlEvents::FireNewElement(int32_t handle) { FireEvent(point_, kEventNewElement, handle); }
void ControlEvents::FireDeleteElement(int32_t handle) { FireEvent(point_, kEventDeleteElement, handle); }
void ControlEvents::FireChangeElement(int32_t handle) { FireEvent(point_, kEventChangeElement, handle); }
void ControlEvents::FireCustomButtonPushed(int32_t button_id) {
  FireEvent(point_, kEventCustomButtonPushed, button_id);
}
void ControlEvents::FireReferenceFile(std::string* name, int32_t* action) {
  FireEvent(point_, kEventReferenceFile, ByRef(*name), ByRef(*action));
}
void ControlEvents::FireFontFile(std::string* name, int32_t* action) {
  FireEvent(point_, kEventFontFile, ByRef(*name), ByRef(*action));
}
void ControlEvents::FireBeforePrint(int32_t dc, int32_t layout, int32_t page, int32_t width, int32_t height) {
  FireEvent(point_, kEventBeforePrint, dc, layout, page, width, height);
}
void ControlEvents::FireAfterPrint(int32_t dc, int32_t layout, int32_t page, int32_t width, int32_t height) {
  FireEvent(point_, kEventAfterPrint, dc, layout, page, width, height);
}
void ControlEvents::FireInitialize() { FireEvent(point_, kEventInitialize); }
void ControlEvents::FireLoadComplete(std::string_view file_name, int32_t page) {
  FireEvent(point_, kEventLoadComplete, file_name, page);
}

int ControlEvents::NotifyFileOpen(std::string_view path) {
  int32_t ok = 1;
  FireFileOpen(path, &ok);
  return ok;
}

int ControlEvents::NotifyFileClose(std::string_view path) {
  int32_t ok = 1;
  FireFileClose(path, &ok);
  return ok;
}

int ControlEvents::NotifyRedlineFileSave(std::string_view document_path, std::string* name) {
  std::string answer = *name;
  int32_t ok = 1;
  FireRedlineFileSave(document_path, &answer, &ok);
  if (answer.size() >= kRedlineNameBuffer) return 0;
  *name = std::move(answer);
  return ok;
}

int32_t ControlEvents::NotifyPickElement(int32_t handle) {
  FirePickElement(handle);
  return 0;
}

int32_t ControlEvents::NotifyChangeElement(int32_t handle) {
  FireChangeElement(handle);
  return 0;
}

void ControlEvents::NotifyDeleteElement(int32_t handle) { FireDeleteElement(handle); }
void ControlEvents::NotifyNewElement(int32_t handle) { FireNewElement(handle); }

}  // namespace lumen::control
