// TLumen: the host's wrapper of the viewer control, which calls the members of its dispatch
// interface _DLumen by DISPID only, as a compiled container does. The DISPIDs are the control's
// published contract. A call that fails answers an empty value, which every reader below turns into
// a value no member answers (-1, NaN or ""), so that the callers' "when it is 0 or 1" tests skip it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "oleauto/variant.h"

namespace lumen::host {

// The members of _DLumen the host uses.
enum LumenDispId : DISPID {
  kSource = 2,
  kLocalSource = 6,
  kIsapiUrl = 7,
  kTextFileUrl = 8,
  kStatusBar = 15,
  kLoadedFiles = 16,
  kActiveLayout = 36,
  kFileLayers = 37,
  kActivePage = 38,
  kDocWidth = 39,
  kDocHeight = 40,
  kRotation = 54,
  kPenTablePens = 70,
  kPenTableEnable = 72,
  kBirdseyeEnable = 77,
  kMagnifierEnable = 78,
  kRasterScaleType = 80,
  kPrintCenter = 96,
  kDefaultPrinterName = 102,
  kPrintPortion = 123,
  kPrintScaleType = 124,
  kFlipX = 129,
  kFlipY = 130,
  kZoom = 151,
  kPenTableRestore = 163,
  kMarkupPreferences = 168,
  kPrintDocument = 172,
  kSelectPrinter = 173,
  kSetPaperSizeMM = 177,
  kFileInfoDialog = 181,
  kSetMouseActionType = 182,
  kFileCloseActive = 183,
  kOverlayDialog = 188,
  kSaveAsDialog = 189,
  kFilterInfoDialog = 191,
  kRedraw = 196,
  kOptionsDialog = 197,
  kFileLayerRestore = 198,
  kAboutDialog = 199,
  kLayoutPages = 213,
  kFileLayerName = 214,
  kFileLayerColor = 215,
  kFileLayerState = 216,
  kPenWidth = 217,
  kPenStyle = 218,
  kPenColor = 219,
  kPenNumber = 220,
  kShowCommandBar = 253,
  kShowPane = 267,
};

class TLumen {
 public:
  explicit TLumen(IDispatch* control = nullptr) : control_(control) {}
  void Attach(IDispatch* control) { control_ = control; }
  IDispatch* Control() const { return control_; }

  // A property read (with its index arguments), a property write and a method call.
  Variant Get(DISPID id, std::initializer_list<Variant> index = {}) const;
  HRESULT Put(DISPID id, const Variant& value, std::initializer_list<Variant> index = {}) const;
  Variant Call(DISPID id, std::initializer_list<Variant> args = {}) const;

  // Reads converted to the host's types: -1 for an int, NaN for a double and "" for a text that cannot
  // be read or converted.
  int32_t GetInt(DISPID id, std::initializer_list<Variant> index = {}) const;
  double GetDouble(DISPID id, std::initializer_list<Variant> index = {}) const;
  std::string GetString(DISPID id, std::initializer_list<Variant> index = {}) const;

  // The result of the last call.
  HRESULT LastResult() const { return last_; }

 private:
  Variant Invoke(DISPID id, WORD kind, std::initializer_list<Variant> args) const;

  IDispatch* control_;
  mutable HRESULT last_ = S_OK;
};

// A value as a signed 32-bit number: false when it is no number or does not fit.
bool ToInt32(const VARIANT& value, int32_t* out);

}  // namespace lumen::host
