// The display and measurement settings shared by every document of one format, kept in the registry
// profile under a section named by the format. Loaded at construction, saved at destruction.
#pragma once

#include <string>
#include <string_view>

#include "kernel/wintypes.h"

namespace lumen::control {

class CControlState;

// The background 3D models are shown on until the user chooses another: a dark slate blue, on which
// the mid grey (204, 204, 204) that VRML draws lines and texts without a material in stands out, as
// do shaded surfaces lit from white to grey; the view's gradient runs it from twice as bright at the
// top to half as bright at the bottom.
inline constexpr COLORREF kModelBackColor = RGB(40, 56, 80);

class CFormatSettings {
 public:
  CFormatSettings(CControlState* owner, std::string_view format_name, int doc_type);
  ~CFormatSettings();
  CFormatSettings(const CFormatSettings&) = delete;
  CFormatSettings& operator=(const CFormatSettings&) = delete;

  // 1 metric ('0'), 2 US ('1'), 0 when the user locale's measurement system cannot be read.
  static int LocaleMeasureType();

  CControlState* Owner;
  std::string FormatName;
  int DocType;
  COLORREF BackColor = 0xFFFFFF;
  // The background of the format's 3D models, kept apart from the page colour: a format's drawings
  // and its models (SolidWorks, Inventor, Solid Edge) share these settings.
  COLORREF ModelBackColor = kModelBackColor;
  int InitialRotation = 0;
  int KeepDrawingColors = 0;
  int MonoDrawing = 0;
  int MeasureType = 0;
  int DecPrecision = 4;
  double UnitsPerMM = 1.0;
  int UseUPI = 1;
  std::string CustomUnitName = "mm";
  double MMPerCustomUnit = 1.0;
  int ViewMeasureSetting = 0;
  int LoadPenTable = 0;
  std::string PenTableFile;

  // The background of the format's models when `model`, else its page colour.
  COLORREF& BackColorFor(bool model) { return model ? ModelBackColor : BackColor; }

 private:
  void Exchange(bool save);
};

}  // namespace lumen::control
