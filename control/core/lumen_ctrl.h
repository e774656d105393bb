// CLumenCtrl, the viewer control: the object hosts create as "LUMEN.LumenCtrl.1". It serves the
// automation interface _DLumen from one dispatch table, fires _DLumenEvents, and reads its persisted
// properties into the control state.
#pragma once

#include <string>

#include "control/core/active_x_doc_control.h"
#include "control/core/control_events.h"

namespace lumen::control {

class CLumenCtrl : public CActiveXDocControl, public ControlEvents {
 public:
  CLumenCtrl();
  ~CLumenCtrl() override;

  // The members of _DLumen, by DISPID.
  static const lumen::DispatchTable<CLumenCtrl>& GetDispatchTable();

  void DoPropExchange(CPropExchange* px) override;
  void OnInitialize() override;
  void OnSetupComplete() override;
  // The standard properties verb: the control's property page in a modal sheet.
  void OnProperties() override;
  HRESULT GetClassInfo(ITypeInfo** info) override;

  // _DLumen members.
  std::string GetUploadUrl();
  void SetUploadUrl(std::string url);

  // Controls alive in the process.
  static int LiveCount();

 protected:
  const lumen::DispatchMembers& ControlDispatchMembers() const override { return GetDispatchTable(); }
  void* ControlDispatchObject() override { return this; }
  ControlEvents* StateControl() override { return this; }
  CLumenCtrl* FacadeOwner() override { return this; }

 private:
  // Texts of persisted properties as the container gave them, which saving writes back: the start
  // document and the XML configuration keep their "file://" form, and the default translation file
  // chosen at window creation is no setting of the container.
  struct PersistedTexts {
    std::string src, local_src, xml_url, text_file_url;
  };
  void ExchangeStrings(CPropExchange* px);

  std::string upload_url_;  // the UploadUrl property's own copy
  PersistedTexts persisted_;
};

// The start-document forms of the persisted properties: a "file:///" (8 characters) or "file://" (7)
// prefix at the very start is removed and reported; SRC also turns every "%20" into a space.
struct StrippedFileUrl {
  std::string text;
  bool was_file_url = false;
};
StrippedFileUrl StripFileUrl(std::string_view value, bool decode_spaces);

}  // namespace lumen::control
