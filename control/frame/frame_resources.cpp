// The frame's menu, toolbars, drop-down menus and indicator strings.
#include "control/frame/frame_resources.h"

#include "kernel/module.h"
#include "ui/resources.h"

namespace lumen::control {

namespace {

using lumen::ui::MenuItem;
using lumen::ui::MenuPopup;
using lumen::ui::MenuSeparator;

const lumen::ui::ResourceTable kFrameResources{
    .strings =
        {
            {ID_INDICATOR_PAGE, "                            "},
            {ID_INDICATOR_SPARE, "     "},
            {ID_INDICATOR_X, "                          "},
            {ID_INDICATOR_Y, "                          "},
            {ID_INDICATOR_UNIT, "                "},
        },
    .menus =
        {
            {IDR_MAIN_MENU,
             {MenuPopup("&File", {MenuItem("&Open...", 263), MenuItem("&Close", 32780), MenuSeparator(),
                                  MenuItem("&Print...", 57607), MenuItem("&Save As...", 32937),
                                  MenuItem("&Overlay...", 32830), MenuSeparator(),
                                  MenuItem("Recent Files", 57616)}),
              MenuPopup("&Edit", {MenuItem("&Find...", 57636), MenuItem("Find &Next", 32898), MenuSeparator(),
                                  MenuPopup("Copy to &Clipboard", {MenuItem("&Metafile Format", 32896),
                                                                   MenuItem("&Bitmap Format", 32897),
                                                                   MenuItem("Copy &Whole Drawing", 33328)}),
                                  MenuItem("E&xtract Text", 32899)}),
              MenuPopup("&View",
                        {MenuPopup("&Toolbars", {MenuItem("&Markup List", 32842), MenuItem("&Layers", 32843),
                                                 MenuItem("&Blocks", 32844), MenuItem("&Pages", 32846),
                                                 MenuItem("La&youts", 32916)}),
                         MenuPopup("&Zoom", {MenuItem("Zoom &All", 32768), MenuItem("Zoom &1 : 1", 32773),
                                             MenuItem("Zoom &In", 32774), MenuItem("Zoom &Out", 32775),
                                             MenuItem("Zoom &Width", 32776), MenuItem("Zoom &Height", 32894),
                                             MenuItem("&Zoom Window", 32777), MenuItem("&Pan", 32895)}),
                         MenuPopup("&Flip", {MenuItem("Flip &X", 32784), MenuItem("Flip &Y", 32785)}),
                         MenuPopup("&Multipage", {MenuItem("Page &Up", 32788), MenuItem("Page &Down", 32787)}),
                         MenuItem("&Rotate", 264), MenuItem("&Calibrate", 32789), MenuItem("&Measure", 32771),
                         MenuSeparator(), MenuItem("File &Information", 32790),
                         MenuItem("Magnifying &Window", 32889), MenuItem("&Birdseye", 32890)}),
              MenuPopup("&Markup",
                        {MenuItem("&No Markups", 32831), MenuItem("&Preferences...", 32797),
                         MenuItem("Print &Report...", 32837), MenuItem("&Layers...", 32793),
                         MenuItem("&Users...", 32914),
                         MenuPopup("&Consolidate", {MenuItem("&Users and Layers...", 32903),
                                                    MenuItem("&Pick Entities", 32904),
                                                    MenuItem("Pick Options...", 32905)}),
                         MenuItem("&Export...", 32936), MenuItem("&Save", 32791), MenuSeparator(),
                         MenuItem("&Undo", 32795), MenuItem("Pus&h", 32832), MenuItem("&Copy", 32835),
                         MenuItem("P&aste", 32836)}),
              MenuPopup("&Tools", {MenuItem("&Options..", 32772),
                                   MenuItem("&File Format Filter Settings....", 32915),
                                   MenuItem("&Pen Table...", 32893), MenuItem("&Search Block Attributes...", 32900),
                                   MenuItem("Entity &Information", 33325)}),
              MenuPopup("&Help", {MenuItem("&About...", 32779)})}},
            // The view's context menu: its first popup is shown at a right click beside no element.
            {246,
             {MenuPopup("__CONTEXT_",
                        {MenuItem("Zoom &All", 32768), MenuItem("Zoom &1 : 1", 32773), MenuItem("Zoom &In", 32774),
                         MenuItem("Zoom &Out", 32775), MenuItem("Zoom &Width", 32776),
                         MenuItem("Zoom &Height", 32894), MenuItem("&Zoom Window", 32777), MenuItem("&Pan", 32895),
                         MenuSeparator(), MenuItem("&Rotate", 264), MenuItem("Flip &X", 32784),
                         MenuItem("Flip &Y", 32785), MenuSeparator(), MenuItem("Page &Up", 32788),
                         MenuItem("Page &Down", 32787), MenuSeparator(), MenuItem("&Metafile Format", 32896),
                         MenuItem("&Bitmap Format", 32897), MenuItem("&Find...", 57636),
                         MenuItem("File &Information", 32790)})}},
            // The drop-down parts of the split buttons.
            {263, {MenuPopup("Recent", {MenuItem("Recent Files", 57616)})}},
            {264, {MenuPopup("Rotate", {MenuItem("&0", 32920), MenuItem("&90", 32921), MenuItem("&180", 32922),
                                        MenuItem("&270", 32923)})}},
            {270, {MenuPopup("Stamps", {MenuItem("&Approved", 32928), MenuItem("&Draft", 32933),
                                        MenuItem("&Received", 32932), MenuItem("Re&jected", 32929),
                                        MenuItem("R&eviewed", 32930), MenuItem("Re&vised", 32931),
                                        MenuItem("&Custom...", 270)})}},
            {280, {MenuPopup("Units", {MenuItem("&Metric", 33343), MenuItem("&Imperial", 33344),
                                       MenuItem("&System", 33345), MenuItem("&Custom", 33346)})}},
        },
    .toolbars =
        {
            {IDR_TOOLBAR_STANDARD, 16, 16,
             {263, 32780, 57607, 32790, 0, 32768, 32773, 32774, 32775, 32776, 32894, 32777, 32895, 264, 32866, 0,
              32788, 32787, 0, 32924, 0, 32889, 32890}},
            {IDR_TOOLBAR_MARKUP, 16, 16,
             {32791, 32797, 32793, 32831, 0, 32794, 32795, 32839, 32840, 0, 32799, 32798, 32796, 270, 32901, 32800,
              32872, 32851, 32882, 0, 32810, 32814, 32811, 32891, 33341}},
            {IDR_TOOLBAR_DRAWING, 16, 16,
             {32801, 32868, 32869, 32870, 32871, 32802, 32874, 32876, 32875, 32877, 32807, 32879, 32880, 32881}},
            {IDR_TOOLBAR_RECTANGULAR, 16, 16,
             {32803, 32854, 32853, 32855, 32804, 32857, 32856, 32858, 32805, 32860, 32859, 32861, 32806, 32864, 32863,
              32865}},
            {IDR_TOOLBAR_MEASURE_ENTITIES, 16, 16,
             {32808, 32886, 32887, 32888, 32885, 32884, 32883, 32809, 33315, 33316, 33317, 33318}},
            {IDR_TOOLBAR_3D, 16, 16, {32924, 32926, 32925, 32940, 32941, 32943, 32938, 32942, 32939, 33314}},
            {IDR_TOOLBAR_MEASURE_TOOLS, 16, 16, {32789, 32771, 33335, 280, 33336, 33338}},
            {IDR_TOOLBAR_EXTRA_ICONS, 16, 16,
             {32842, 32843, 32844, 32845, 32846, 57636, 32830, 32900, 32793, 32797, 32832, 32820, 32821, 32813, 32814,
              32815, 32819, 32822, 32914, 32916, 32779, 33325, 33330, 32771}},
        },
};
LUMEN_REGISTER_RESOURCES(kFrameResources);

}  // namespace

HINSTANCE FrameResourceModule() { return lumen::ModuleHandleOf(&kFrameResources); }

std::vector<UINT> ToolbarCommands(UINT toolbar) {
  std::vector<UINT> ids;
  if (const lumen::ui::ToolbarResource* r = lumen::ui::FindToolbarResource(nullptr, toolbar)) {
    for (UINT id : r->buttons) {
      if (id != 0) ids.push_back(id);
    }
  }
  return ids;
}

}  // namespace lumen::control
