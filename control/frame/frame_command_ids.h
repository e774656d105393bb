// The numbers of the commands the frame handles and of its docking panes.
#pragma once

#include "kernel/wintypes.h"

namespace lumen::control {

// Commands the frame handles.
inline constexpr UINT ID_APP_ABOUT = 32779;
inline constexpr UINT ID_FILE_OPEN = 263;
inline constexpr UINT ID_FILE_CLOSE = 32780;
inline constexpr UINT ID_FILE_MRU_FIRST = 57616;
inline constexpr UINT ID_FILE_MRU_LAST = 57625;
inline constexpr UINT ID_OPTIONS = 32772;
inline constexpr UINT ID_PRINT_REPORT = 32837;
inline constexpr UINT ID_DRAWING_SCALE = 33336;
inline constexpr UINT ID_FILE_INFORMATION = 32790;
inline constexpr UINT ID_OVERLAY = 32830;
inline constexpr UINT ID_FILE_FORMAT_FILTER_SETTINGS = 32915;
inline constexpr UINT ID_SAVE_AS = 32937;
// The markup bar's split buttons of entity families, and the entity each one's face starts.
inline constexpr UINT ID_DRAWING_ENTITIES = 32872;
inline constexpr UINT ID_DRAWING_FIRST_ENTITY = 32801;
inline constexpr UINT ID_RECTANGULAR_ENTITIES = 32851;
inline constexpr UINT ID_OUTLINE_RECTANGLE = 32853;
inline constexpr UINT ID_MEASURE_ENTITIES = 32882;
inline constexpr UINT ID_DISTANCE_DIMENSION = 32808;
inline constexpr UINT ID_FRAME_IGNORED = 35001;
// The commands of the buttons on the host's own toolbars.
inline constexpr UINT ID_CUSTOM_BUTTON_FIRST = 4000;
inline constexpr UINT ID_CUSTOM_BUTTON_LAST = 5000;

// The docking panes, by their pane (and command) numbers.
inline constexpr UINT ID_PANE_MARKUP_LIST = 32842;
inline constexpr UINT ID_PANE_LAYER_LIST = 32843;
inline constexpr UINT ID_PANE_BLOCK_LIST = 32844;
inline constexpr UINT ID_PANE_UNUSED = 32845;
inline constexpr UINT ID_PANE_PAGE_LIST = 32846;
inline constexpr UINT ID_PANE_LAYOUT_LIST = 32916;
inline constexpr UINT ID_PANE_COLLABORATION = 33330;

// The registry key under which the engine keeps its filter settings.
inline constexpr const char* kEngineFilterKey = "Software\\Kelvanto\\ZurerU\\KvFilters";

}  // namespace lumen::control
