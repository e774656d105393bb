// The viewer component interfaces put each member in the vtable slot the components are called through.
// A member declared out of place shifts every slot after it, so each interface is checked at the slots
// the control calls. All headers are included together, so they must also agree with each other.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "interfaces/converter.h"
#include "interfaces/display.h"
#include "interfaces/display_3d.h"
#include "interfaces/engine.h"
#include "interfaces/engine_document.h"
#include "interfaces/engine_types.h"
#include "interfaces/load_settings.h"
#include "interfaces/local_engine.h"
#include "interfaces/printer.h"
#include "interfaces/printer_3d.h"
#include "interfaces/text.h"

namespace {

// The vtable slot of a virtual member function. Under the Itanium C++ ABI that g++ follows, a pointer to
// a virtual member holds 1 + the byte offset of its vtable entry (and a zero this-adjustment for these
// single-inheritance interfaces).
template <class PMF>
int SlotOf(PMF member) {
  static_assert(sizeof(PMF) == 2 * sizeof(ptrdiff_t));
  ptrdiff_t raw[2];
  std::memcpy(raw, &member, sizeof raw);
  if (raw[1] != 0 || (raw[0] & 1) == 0) return -1;
  return static_cast<int>((raw[0] - 1) / static_cast<ptrdiff_t>(sizeof(void*)));
}

struct SlotCase {
  const char* member;
  int slot;
  int expected;
};

void ExpectSlots(const std::vector<SlotCase>& cases) {
  for (const SlotCase& c : cases) EXPECT_EQ(c.slot, c.expected) << c.member;
}

#define SLOT(I, m, n) \
  SlotCase { #I "::" #m, SlotOf(&I::m), n }

TEST(ViewerInterfacesTest, IDispatchTakesTheFirstSevenSlots) {
  ExpectSlots({SLOT(IKvEngine, QueryInterface, 0), SLOT(IKvEngine, Release, 2), SLOT(IKvEngine, Invoke, 6)});
}

TEST(ViewerInterfacesTest, EngineSlots) {
  ExpectSlots({SLOT(IKvEngine, SetFilterKey, 7), SLOT(IKvEngine, Shutdown, 8), SLOT(IKvEngine, GetFilterCount, 9),
               SLOT(IKvEngine, GetSaveFormatCount, 10), SLOT(IKvEngine, GetExportFormatCount, 11),
               SLOT(IKvEngine, GetFilterInfo, 12), SLOT(IKvEngine, SetFilterExtension, 13),
               SLOT(IKvEngine, SetFilterPriority, 14), SLOT(IKvEngine, GetExportFormat, 17),
               SLOT(IKvEngine, ShowFilterSetup, 18), SLOT(IKvEngine, SetFilterEnable, 19),
               SLOT(IKvEngine, GetFilterEnable, 22), SLOT(IKvEngine, GetFilterExtension, 23),
               SLOT(IKvEngine, SetLoadSettings, 27), SLOT(IKvEngine, GetSaveFormat, 28)});
}

TEST(ViewerInterfacesTest, EngineDocumentSlots) {
  using D = IKvEngineDocument;
  ExpectSlots({SLOT(D, Open, 7),
               SLOT(D, Close, 8),
               SLOT(D, GetLayoutCount, 9),
               SLOT(D, GetLayoutInfo, 10),
               SLOT(D, GetLayout, 11),
               SLOT(D, SetActiveLayout, 13),
               SLOT(D, GetDocType, 14),
               SLOT(D, GetFormatTitle, 15),
               SLOT(D, GetFormatName, 16),
               SLOT(D, GetFileSizeLow, 17),
               SLOT(D, GetFileSizeHigh, 18),
               SLOT(D, GetPageCount, 19),
               SLOT(D, GetPageDepth, 22),
               SLOT(D, GetDocumentHandle, 23),
               SLOT(D, GetDirectionY, 28),
               SLOT(D, SetActivePage, 40),
               SLOT(D, GetViewHandle, 47),
               SLOT(D, GetPageInfo, 62),
               SLOT(D, SaveViewState, 81),
               SLOT(D, RestoreViewState, 82),
               SLOT(D, SetFlipX, 84),
               SLOT(D, SetFlipY, 86),
               SLOT(D, IsPageLoaded, 92),
               SLOT(D, SetPenTableUnit, 102),
               SLOT(D, AddMarkupData, 125),
               SLOT(D, RemoveMarkupData, 126),
               SLOT(D, SetOption, 145),
               SLOT(D, GetErrorCode, 159)});
}

TEST(ViewerInterfacesTest, DisplayAndPrinterSlots) {
  ExpectSlots({SLOT(IKvDisplay, Draw, 8), SLOT(IKvDisplay, put_RasterScaleType, 10),
               SLOT(IKvDisplay, put_FillPolygons, 12), SLOT(IKvDisplay, put_ShowGrid, 15),
               SLOT(IKvDisplay, put_RenderMode, 17), SLOT(IKvDisplay, put_BackColor, 19),
               SLOT(IKvDisplay, put_PenTableEnable, 21), SLOT(IKvDisplay, put_PenScale, 23),
               SLOT(IKvDisplay, put_KeepDrawingColors, 25), SLOT(IKvDisplay, put_Monochrome, 27),
               SLOT(IKvDisplay, put_MonoColor, 29), SLOT(IKvDisplay, put_Overlay, 31),
               SLOT(IKvDisplay, put_HalftoneImages, 40)});
  ExpectSlots({SLOT(IKvPrinter, GetResolution, 27), SLOT(IKvPrinter, put_PenTableEnable, 29),
               SLOT(IKvPrinter, put_PenScale, 31), SLOT(IKvPrinter, put_Monochrome, 33),
               SLOT(IKvPrinter, put_MonoColor, 35), SLOT(IKvPrinter, put_FillPolygons, 37),
               SLOT(IKvPrinter, put_ShowGrid, 39), SLOT(IKvPrinter, put_RenderMode, 41),
               SLOT(IKvPrinter, put_RasterScaleType, 43), SLOT(IKvPrinter, put_KeepDrawingColors, 49),
               SLOT(IKvPrinter, Print, 50), SLOT(IKvPrinter, put_Overlay, 52),
               SLOT(IKvPrinter, put_SingleDocument, 56)});
}

TEST(ViewerInterfacesTest, ThreeDimensionalDisplayAndPrinterSlots) {
  using D = IKvDisplay3D;
  using P = IKvPrinter3D;
  ExpectSlots({SLOT(D, put_ViewOption, 8), SLOT(D, put_EdgeColor, 10), SLOT(D, put_HiddenLineRemoval, 12),
               SLOT(D, put_HiddenLine, 14), SLOT(D, put_BackColor, 17), SLOT(D, put_Projection, 19),
               SLOT(D, Draw, 20), SLOT(D, put_SectionMode, 22), SLOT(D, EnableSectioning, 36),
               SLOT(D, ShowClipPlane, 38), SLOT(D, EnableClipPlane, 40), SLOT(D, SetClipPlane, 41),
               SLOT(D, GetClipPlane, 42), SLOT(D, DrawAxes, 43), SLOT(D, put_ShowAxes, 45),
               SLOT(D, put_GradientBack, 51)});
  ExpectSlots({SLOT(P, put_ViewOption, 8), SLOT(P, put_HiddenLineRemoval, 12), SLOT(P, put_HiddenLine, 14),
               SLOT(P, Print, 15), SLOT(P, put_BackColor, 17), SLOT(P, put_Projection, 19),
               SLOT(P, put_SectionMode, 21), SLOT(P, EnableSectioning, 35), SLOT(P, ShowClipPlane, 37),
               SLOT(P, EnableClipPlane, 39), SLOT(P, SetClipPlane, 40)});
}

TEST(ViewerInterfacesTest, TextSettingsAndMarkupComponentSlots) {
  ExpectSlots({SLOT(IKvText, ExtractText, 7), SLOT(IKvText, Search, 12), SLOT(IKvText, SearchNext, 13),
               SLOT(IKvText, IsSearchable, 19), SLOT(IKvLoadSettings, SetLongValue, 12),
               SLOT(IKvLoadSettings, SetStringValue, 13)});
  // The markup component follows the markup facade's order: its first operation, the document
  // selection after a view state is restored, and the last one.
  ExpectSlots({SLOT(IKvLocalEngine, CreateMarkupDocument, 7), SLOT(IKvLocalEngine, SelectMarkupDocument, 93),
               SLOT(IKvLocalEngine, CreateElementFromXml, 161), SLOT(IKvLocalEngine, SetAreaUnitName, 165)});
}

TEST(ViewerInterfacesTest, IdentitiesAndNames) {
  EXPECT_EQ(lumen::FormatGuid(IID_IKvEngineDocument), "{796B8EB5-5CFD-480F-A2C7-29A3DF6A8670}");
  EXPECT_EQ(lumen::FormatGuid(CLSID_KvEngineDocument), "{E071FB22-9859-4D78-B888-F817F0C5D0EE}");
  EXPECT_EQ(lumen::FormatGuid(DIID__IKvEngineDocumentEvents), "{1F3866C7-89D7-4597-9A58-335CCCB44E66}");
  EXPECT_EQ(lumen::FormatGuid(CLSID_KvLocalEngine), "{8710A9E5-C634-41B0-ACD5-2F264B8FB50E}");
  EXPECT_EQ(lumen::FormatGuid(DIID__IKvLocalEngineEvents), "{434943E8-15EE-4E15-BAA4-C7F9E599612B}");
  EXPECT_EQ(std::string(kKvFilterSettingsKey), "Software\\Kelvanto\\ZurerU\\KvFilters");
  EXPECT_EQ(lumen::kv::Vector_3D, 4);
  EXPECT_EQ(lumen::kv::kvDgn8ReferenceFolders, 150);
}

}  // namespace
