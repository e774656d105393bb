// Which picture each command of the frame shows, and where it comes from.
#include "control/frame/command_pictures.h"

#include <map>


#include "ui/command_bars.h"

namespace lumen::control {

// Made by the build from the SVG files of resources/pictures, in name order.
extern const OwnPicture kOwnPictures[];
extern const size_t kOwnPictureCount;

namespace {

constexpr const char* kOwnPrefix = "lumen-";

// Every command of the menu bar, the drop-downs, the toolbars, the extra icon strip and the layer
// pane's bar, with its picture.
const std::map<UINT, const char*> kPictures = {
    // File
    {263, "document-open"}, {32780, "window-close"}, {57607, "document-print"}, {32937, "document-save-as"},
    {32830, "lumen-overlay"}, {57616, "document-open-recent"}, {32790, "document-properties"},
    // Edit
    {57636, "edit-find"}, {32898, "lumen-find-next"}, {32896, "x-office-drawing"}, {32897, "image-x-generic"},
    {33328, "edit-select-all"}, {32899, "text-x-generic"},
    // View: panes, zooming, flipping, pages, turning
    {32842, "view-list-bullet"}, {32843, "lumen-layers"}, {32844, "lumen-blocks"}, {32845, "view-list"},
    {32846, "view-paged"}, {32916, "lumen-layouts"}, {33330, "avatar-default"},
    {32768, "zoom-fit-best"}, {32773, "lumen-zoom-actual"}, {32774, "zoom-in"}, {32775, "zoom-out"},
    {32776, "lumen-zoom-width"}, {32894, "lumen-zoom-height"}, {32777, "lumen-zoom-window"}, {32895, "lumen-pan"},
    {32784, "object-flip-horizontal"}, {32785, "object-flip-vertical"}, {32788, "go-up"}, {32787, "go-down"},
    {264, "object-rotate-right"}, {32920, "lumen-rotate-0"}, {32921, "lumen-rotate-90"},
    {32922, "lumen-rotate-180"}, {32923, "lumen-rotate-270"}, {32866, "preferences-desktop-wallpaper"},
    {32889, "lumen-magnifier-window"}, {32890, "lumen-overview"},
    // Measuring
    {32789, "lumen-calibrate"}, {32771, "lumen-measure"}, {33335, "lumen-units-metric"}, {280, "lumen-units-metric"},
    {33343, "lumen-units-metric"}, {33344, "lumen-units-imperial"}, {33345, "lumen-units-system"},
    {33346, "lumen-units-custom"}, {33336, "lumen-drawing-scale"}, {33338, "lumen-drawing-scale"},
    // Markup
    {32831, "view-conceal"}, {32797, "preferences-other"}, {32837, "printer"}, {32793, "lumen-layers"},
    {32914, "system-users"}, {32903, "lumen-consolidate"}, {32904, "edit-select"}, {32905, "emblem-system"},
    {32936, "document-send"}, {32791, "document-save"}, {32795, "edit-undo"}, {32832, "send-to"},
    {32835, "edit-copy"}, {32836, "edit-paste"}, {32794, "lumen-pointer"}, {32839, "go-next"},
    {32840, "edit-find"}, {32799, "lumen-freehand"}, {32798, "lumen-text"}, {32796, "lumen-note"},
    {270, "lumen-stamp"}, {32928, "lumen-stamp-approved"}, {32929, "lumen-stamp-rejected"},
    {32930, "lumen-stamp-reviewed"}, {32931, "lumen-stamp-revised"}, {32932, "lumen-stamp-received"},
    {32933, "lumen-stamp-draft"}, {32901, "lumen-symbols"}, {32800, "lumen-sketch"}, {32872, "lumen-polyline"},
    {32851, "lumen-rectangle-outline"}, {32882, "lumen-dimension-arrows"}, {32810, "color-select"},
    {ID_COLOUR_SELECTOR, "color-select"}, {ID_MORE_COLOURS, "color-select"}, {32814, "document-edit"},
    {32811, "lumen-marker"}, {32891, "lumen-line-width"}, {33341, "lumen-line-style"},
    // Markup elements
    {32813, "edit-delete"}, {32815, "lumen-edit-points"}, {32819, "edit-copy"}, {32820, "lumen-bring-to-front"},
    {32821, "lumen-push-back"}, {32822, "lumen-marker"},
    // Drawing Entities: polylines and curves in their fill styles, lines and arrows
    {32801, "lumen-polyline"}, {32870, "lumen-polygon-outline"}, {32868, "lumen-polygon-solid"},
    {32869, "lumen-polygon-edged"}, {32871, "lumen-polygon-hatched"}, {32802, "lumen-curve"},
    {32875, "lumen-curve-closed-outline"}, {32874, "lumen-curve-closed-solid"}, {32876, "lumen-curve-closed-edged"},
    {32877, "lumen-curve-closed-hatched"}, {32807, "lumen-arrow-start-open"}, {32879, "lumen-arrow-start"},
    {32880, "lumen-arrow-both-open"}, {32881, "lumen-arrow-both"},
    // Rectangular Entities
    {32853, "lumen-rectangle-outline"}, {32803, "lumen-rectangle-solid"}, {32854, "lumen-rectangle-edged"},
    {32855, "lumen-rectangle-hatched"}, {32856, "lumen-rounded-rectangle-outline"},
    {32804, "lumen-rounded-rectangle-solid"}, {32857, "lumen-rounded-rectangle-edged"},
    {32858, "lumen-rounded-rectangle-hatched"}, {32859, "lumen-ellipse-outline"}, {32805, "lumen-ellipse-solid"},
    {32860, "lumen-ellipse-edged"}, {32861, "lumen-ellipse-hatched"}, {32863, "lumen-cloud-outline"},
    {32806, "lumen-cloud-solid"}, {32864, "lumen-cloud-edged"}, {32865, "lumen-cloud-hatched"},
    // Measure Entities: dimensions, area measures and point marks
    {32808, "lumen-dimension-bars"}, {32886, "lumen-dimension-dots"}, {32887, "lumen-dimension-open-arrows"},
    {32888, "lumen-dimension-arrows"}, {32883, "lumen-area-outline"}, {32885, "lumen-area-solid"},
    {32884, "lumen-area-edged"}, {32809, "lumen-area-hatched"}, {33315, "lumen-point-circle"},
    {33316, "lumen-point-square"}, {33318, "lumen-point-diamond"}, {33317, "lumen-point-triangle"},
    // 3D Tools
    {32924, "lumen-rotate-3d"}, {32926, "lumen-reset-3d"}, {32925, "lumen-wireframe"}, {32940, "lumen-hidden-line"},
    {32941, "lumen-clipping"}, {32943, "lumen-section-faces"}, {32938, "lumen-section-line"},
    {32942, "lumen-section-sheet"}, {32939, "lumen-flip-section"}, {33314, "lumen-spin-3d"},
    // Tools and Help
    {32772, "preferences-system"}, {32915, "preferences-system-details"}, {32893, "lumen-pen-table"},
    {32900, "system-search"}, {33325, "dialog-information"}, {32779, "help-about"},
    // The layer pane's bar
    {32847, "lumen-layers-on"}, {32848, "lumen-layers-off"}, {32849, "lumen-layers-toggle"},
    {32850, "document-revert"},
};

}  // namespace

std::string CommandPictureName(UINT id) {
  auto found = kPictures.find(id);
  return found == kPictures.end() ? std::string() : found->second;
}

QIcon PictureByName(const std::string& name) {
  if (name.rfind(kOwnPrefix, 0) != 0) return ThemeIcon(name.c_str());
  for (size_t i = 0; i < kOwnPictureCount; ++i) {
    if (name == kOwnPictures[i].name) {
      return SvgIcon(QByteArray(reinterpret_cast<const char*>(kOwnPictures[i].svg), static_cast<int>(kOwnPictures[i].size)));
    }
  }
  return {};
}

std::vector<std::string> OwnPictureNames() {
  std::vector<std::string> names;
  for (size_t i = 0; i < kOwnPictureCount; ++i) names.emplace_back(kOwnPictures[i].name);
  return names;
}

std::vector<UINT> CommandsWithPictures() {
  std::vector<UINT> ids;
  for (const auto& entry : kPictures) ids.push_back(entry.first);
  return ids;
}

void LoadCommandIcons(CommandImageManager* images) {
  if (!images) return;
  // Each picture is drawn once for all frames and all the commands that share it.
  static std::map<std::string, QIcon> drawn;
  for (const auto& [id, name] : kPictures) {
    auto [slot, fresh] = drawn.try_emplace(name);
    if (fresh) slot->second = PictureByName(name);
    if (!slot->second.isNull()) images->SetIcon(id, slot->second);
  }
}

std::vector<QIcon> TabImages() {
  const char* const names[] = {"x-office-drawing", "image-x-generic", "text-x-generic", "x-office-spreadsheet",
                               "lumen-overlay"};
  std::vector<QIcon> images;
  for (const char* name : names) images.push_back(PictureByName(name));
  return images;
}

}  // namespace lumen::control
