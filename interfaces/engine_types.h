// The enumerations the engine components and the control share: document types, raster scaling and
// the numbers of the load settings. Values travel as longs.
#pragma once

#include "kernel/wintypes.h"

namespace lumen::kv {

// What a document holds; decides its tab, its drawing path and its format settings.
enum enumDocType : LONG {
  Text = 0,
  HTML = 1,
  Raster = 2,
  Vector_2D = 3,
  Vector_3D = 4,
  Workspace = 5,  // the overlay window
  Spreadsheet = 6,
};

// How rasters are reduced on screen.
enum enumRasterScale : SHORT {
  Normal = 0,
  ScaletoGray = 1,
  PreserveBlack = 2,
};

// Load settings that take a number (IKvLoadSettings::SetLongValue).
enum enumLongSettings : LONG {
  kvAcadHideFrozenLayers = 0,
  kvAcadLoadAcis = 1,
  kvAcadLoadAttributes = 2,
  kvAcadUseFonts = 3,
  kvAcadUseDefaultFont = 4,
  kvAcadZoomResolution = 5,
  kvAcadRecalcExtent = 6,
  kvAcad2kHideFrozenLayers = 10,
  kvAcad2kLoadAcis = 11,
  kvAcad2kLoadAttributes = 12,
  kvAcad2kUseFonts = 13,
  kvAcad2kUseDefaultFont = 14,
  kvAcad2kZoomResolution = 15,
  kvAcad2kDefaultLayerSettings = 16,
  kvAcad2kUseNewXrefEvent = 17,
  kvDgn2DDisplayList = 20,
  kvDgnAddExtension = 21,
  kvDgnLoadRaster = 22,
  kvDgnUseFonts = 23,
  kvCalcompAutoDetect = 30,
  kvCalcompEOB = 31,
  kvCalcompExtraSync = 32,
  kvCalcompSync = 33,
  kvCalcompUseCheckSum = 34,
  kvCalcompUseExtraSync = 35,
  kvGerberIncremental = 40,
  kvGerberFileUnits = 41,
  kvBinaryPaperSize = 50,
  kvBinaryPrinterDefaults = 51,
  kvTextFontCharSet = 60,
  kvTextFontHeight = 61,
  kvTextFontItalic = 62,
  kvTextFontWeight = 63,
  kvTextPaperSize = 64,
  kvTextPrinterDefaults = 65,
  kvTextWordWrap = 66,
  kvMe10LoadParts = 70,
  kvMe10LoadAllParts = 71,
  kvMe10CompatibleMode = 72,
};

// Load settings that take a text (IKvLoadSettings::SetStringValue).
enum enumStringSettings : LONG {
  kvAcadDefaultFont = 100,
  kvAcadFontFolders = 101,
  kvAcadXRefFolders = 102,
  kvAcad2kDefaultFont = 110,
  kvAcad2kFontFolders = 111,
  kvAcad2kXRefFolders = 112,
  kvDgnFontFileName = 120,
  kvDgnReferenceFolders = 121,
  kvVC5FontFolder = 130,
  kvBinaryFontName = 135,
  kvTextFontName = 140,
  kvDgn8ReferenceFolders = 150,
};

}  // namespace lumen::kv
