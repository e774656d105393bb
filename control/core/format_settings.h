// The display and measurement settings shared by every document of one format, kept in the registry
// profile under a section named by the format. Loaded at construction, saved at destruction.
#pragma once

#include <string>
#include <string_view>

#include "kernel/wintypes.h"

namespace lumen::control {

class CControlState;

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

 private:
  void Exchange(bool save);
};

}  // namespace lumen::control
