// The identities of the control that the host tests embed.
#pragma once

#include "com/guid.h"

namespace test_control {
inline constexpr CLSID kClsid = lumen::MakeGuid("{3A7D3E10-5B2C-4E0F-9C11-6A0D2B8E4F01}");
inline constexpr IID kEvents = lumen::MakeGuid("{3A7D3E10-5B2C-4E0F-9C11-6A0D2B8E4F02}");
inline constexpr const char* kProgId = "LumenUiTest.Ctrl.1";
// Events: Fired(string Text) 1, Clicked(long X, long Y) 2.
inline constexpr DISPID kFired = 1;
inline constexpr DISPID kClicked = 2;
// Members: Caption 1 (string), Count 2 (read-only long), BackColor 3, Fire(string) 4.
inline constexpr DISPID kCaption = 1;
inline constexpr DISPID kCount = 2;
inline constexpr DISPID kBackColor = 3;
inline constexpr DISPID kFire = 4;
}  // namespace test_control
