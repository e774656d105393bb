// The resource table of the test program.
#include "test_resources.h"

#include "ui/commctrl.h"
#include "ui/resources.h"

extern const unsigned char ui_test_toolbar_bmp[];
extern const size_t ui_test_toolbar_bmp_size;

namespace {

using namespace lumen::ui;
using namespace ui_test;

const ResourceTable kResources{
    .strings = {{kToolbar, "Test Frame"}, {61445, "                            "}, {202, "          "},
                {kPageOne, "General"}},
    .menus = {{kMainMenu,
               {MenuPopup("&File", {MenuItem("&Open...\tCtrl+O", kFileOpen), MenuItem("&Close", kFileClose),
                                    MenuSeparator(), MenuItem("&Print...", kFilePrint),
                                    MenuPopup("Recent", {MenuItem("File 1", 57616), MenuItem("File 2", 57617)})}),
                MenuPopup("&View", {MenuItem("Zoom &In", kZoomIn), MenuItem("Zoom &Out", kZoomOut),
                                    MenuItem("&Birdseye", kBirdseye), MenuItem("&Pan", kPan),
                                    MenuItem("&Rotate", kRotate)}),
                MenuPopup("&Tools", {MenuItem("&Options..", kOptions), MenuItem("&Layers", kLayers, MF_GRAYED)})}},
              {kContextMenu,
               {MenuPopup("Context", {MenuItem("&Copy", kCopy), MenuItem("Zoom &In", kZoomIn),
                                      MenuItem("&Layers", kLayers, MF_GRAYED)})}}},
    .dialogs = {{kOptionsDialog,
                 DialogTemplate("Options", 0, 0, 200, 120,
                                {LText("&Name:", IDC_STATIC, 7, 9, 40, 8), EditText(kName, 50, 7, 100, 14),
                                 LText("&Count:", IDC_STATIC, 7, 27, 40, 8), EditText(kCount, 50, 25, 40, 14),
                                 AutoCheckBox("&Grid", kGrid, 7, 45, 60, 10),
                                 AutoRadioButton("&Small", kSmall, 7, 60, 50, 10, WS_GROUP | WS_TABSTOP),
                                 AutoRadioButton("&Large", kLarge, 60, 60, 50, 10),
                                 Control("", kSlider, TRACKBAR_CLASSA, TBS_AUTOTICKS | WS_TABSTOP | WS_GROUP, 7, 75, 100, 15),
                                 ComboBox(kUnits, 110, 45, 80, 60),
                                 DefPushButton("OK", IDOK, 90, 100, 50, 14),
                                 PushButton("Cancel", IDCANCEL, 145, 100, 50, 14)})},
                {kPageOne, DialogTemplate("", 0, 0, 180, 80,
                                          {LText("Page one", IDC_STATIC, 7, 7, 100, 8), EditText(kName, 7, 20, 100, 14)},
                                          WS_CHILD | DS_SETFONT)},
                {kPageTwo, DialogTemplate("Display", 0, 0, 160, 100,
                                          {AutoCheckBox("&Grid", kGrid, 7, 7, 100, 10)}, WS_CHILD | DS_SETFONT)},
                {kListDialog,
                 DialogTemplate("Files", 0, 0, 220, 140,
                                {Control("", kList, WC_LISTVIEWA, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP,
                                         7, 7, 206, 100),
                                 EditText(kNote, 7, 112, 120, 14, ES_AUTOHSCROLL | WS_BORDER),
                                 DefPushButton("OK", IDOK, 163, 120, 50, 14)})}},
    .bitmaps = {{kToolbar, ui_test_toolbar_bmp, ui_test_toolbar_bmp_size}},
    .cursors = {{kCrossCursor, 7, 7,
                 {"       #       ", "       #       ", "       #       ", "       #       ",
                  "       #       ", "       #       ", "       #       ", "###############",
                  "       #       ", "       #       ", "       #       ", "       #       ",
                  "       #       ", "       #       ", "       #       "}}},
    .toolbars = {{kToolbar, 16, 15, {kFileOpen, 0, kZoomIn, kZoomOut, kBirdseye}}},
};

LUMEN_REGISTER_RESOURCES(kResources);

}  // namespace
