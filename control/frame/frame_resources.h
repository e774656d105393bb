// The frame's resource numbers: its menu, its toolbars and the status-bar indicators.
#pragma once

#include <vector>

#include "ui/winuser.h"

namespace lumen::control {

inline constexpr UINT IDR_MAIN_MENU = 201;
inline constexpr UINT IDR_TOOLBAR_STANDARD = 201;
inline constexpr UINT IDR_TOOLBAR_MARKUP = 205;
inline constexpr UINT IDR_TOOLBAR_DRAWING = 249;
inline constexpr UINT IDR_TOOLBAR_RECTANGULAR = 240;
inline constexpr UINT IDR_TOOLBAR_MEASURE_ENTITIES = 250;
inline constexpr UINT IDR_TOOLBAR_3D = 266;
inline constexpr UINT IDR_TOOLBAR_MEASURE_TOOLS = 256;
// Not a bar: the pictures of commands that stand on no toolbar of their own.
inline constexpr UINT IDR_TOOLBAR_EXTRA_ICONS = 236;
// The pictures of the file tabs, by document kind.
inline constexpr UINT IDB_TAB_IMAGES = 234;

// The status-bar indicators after the message pane.
inline constexpr UINT ID_INDICATOR_PAGE = 61445;
inline constexpr UINT ID_INDICATOR_SPARE = 201;
inline constexpr UINT ID_INDICATOR_X = 202;
inline constexpr UINT ID_INDICATOR_Y = 203;
inline constexpr UINT ID_INDICATOR_UNIT = 204;
inline constexpr UINT ID_INDICATOR_PROGRESS = 57602;
inline constexpr UINT ID_STATUS_BAR = 59393;

// The module whose resource table holds the frame's menus, toolbars and strings.
HINSTANCE FrameResourceModule();
// The command ids of a toolbar resource without its separators.
std::vector<UINT> ToolbarCommands(UINT toolbar);
}  // namespace lumen::control
