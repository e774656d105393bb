// Identities of the type library that the test module oleauto_typelib_fixture hands out.
#pragma once

#include "com/guid.h"

namespace typelib_fixture {

inline constexpr GUID kLibId = lumen::MakeGuid("{3B0F6A52-8C1D-4E7A-9F21-5D6C7B8A9E01}");
inline constexpr IID kInterfaceId = lumen::MakeGuid("{3B0F6A52-8C1D-4E7A-9F21-5D6C7B8A9E02}");
inline constexpr CLSID kClassId = lumen::MakeGuid("{3B0F6A52-8C1D-4E7A-9F21-5D6C7B8A9E03}");
inline constexpr const char* kName = "FixtureLib";

}  // namespace typelib_fixture
