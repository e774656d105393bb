// Resources of the test program: menus, dialog templates, a toolbar with its bitmap, strings and a
// cursor, registered under the program's module.
#pragma once

#include "ui/winuser.h"

namespace ui_test {
inline constexpr UINT kMainMenu = 201;
inline constexpr UINT kContextMenu = 246;
inline constexpr UINT kToolbar = 201;
inline constexpr UINT kOptionsDialog = 300;
inline constexpr UINT kPageOne = 310;
inline constexpr UINT kPageTwo = 311;
inline constexpr UINT kListDialog = 320;
inline constexpr UINT kCrossCursor = 222;

inline constexpr UINT kFileOpen = 263;
inline constexpr UINT kFileClose = 32780;
inline constexpr UINT kFilePrint = 57607;
inline constexpr UINT kZoomIn = 32774;
inline constexpr UINT kZoomOut = 32775;
inline constexpr UINT kBirdseye = 32890;
inline constexpr UINT kPan = 32895;
inline constexpr UINT kRotate = 32866;
inline constexpr UINT kOptions = 32772;
inline constexpr UINT kLayers = 32793;
inline constexpr UINT kCopy = 32794;

inline constexpr int kName = 1001;
inline constexpr int kCount = 1002;
inline constexpr int kGrid = 1003;
inline constexpr int kSmall = 1004;
inline constexpr int kLarge = 1005;
inline constexpr int kSlider = 1006;
inline constexpr int kUnits = 1007;
inline constexpr int kList = 1010;
inline constexpr int kNote = 1011;
}  // namespace ui_test
