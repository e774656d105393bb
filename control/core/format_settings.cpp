#include "control/core/format_settings.h"

#include "control/core/control_state.h"
#include "kernel/locale_info.h"

namespace lumen::control {

CFormatSettings::CFormatSettings(CControlState* owner, std::string_view format_name, int doc_type)
    : Owner(owner), FormatName(format_name), DocType(doc_type) {
  KeepDrawingColors = (doc_type == 0 || doc_type == 6) ? 1 : 0;  // Text, Spreadsheet
  MeasureType = LocaleMeasureType();
  Exchange(false);
}

CFormatSettings::~CFormatSettings() { Exchange(true); }

int CFormatSettings::LocaleMeasureType() {
  char text[3] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, sizeof(text)) <= 0) return 0;
  if (text[0] == '0') return 1;
  if (text[0] == '1') return 2;
  return 0;
}

void CFormatSettings::Exchange(bool save) {
  if (!Owner) return;
  // The profile escapes the section name, so a format name holding '\' stays one section.
  const char* section = FormatName.c_str();
  Owner->ExchangeProfileInt(save, section, "BackColor", &BackColor);
  Owner->ExchangeProfileInt(save, section, "InitialRotation", &InitialRotation);
  Owner->ExchangeProfileInt(save, section, "KeepDrawingColors", &KeepDrawingColors);
  Owner->ExchangeProfileInt(save, section, "MeasureType", &MeasureType);
  Owner->ExchangeProfileInt(save, section, "DecPrecision", &DecPrecision);
  Owner->ExchangeProfileDouble(save, section, "UnitsPerMM", &UnitsPerMM);
  Owner->ExchangeProfileInt(save, section, "UseUPI", &UseUPI);
  Owner->ExchangeProfileString(save, section, "CustomUnitName", &CustomUnitName);
  Owner->ExchangeProfileDouble(save, section, "MMPerCustomUnit", &MMPerCustomUnit);
  Owner->ExchangeProfileInt(save, section, "LoadPenTable", &LoadPenTable);
  Owner->ExchangeProfileString(save, section, "PenTableFile", &PenTableFile);
  Owner->ExchangeProfileInt(save, section, "MonoDrawing", &MonoDrawing);
  Owner->ExchangeProfileInt(save, section, "ModelBackColor", &ModelBackColor);
}

}  // namespace lumen::control
