// Script values and automation VARIANTs, each way, and the text a result is printed as.
#pragma once

#include <string>

#include "oleauto/variant.h"
#include "script_parser.h"

namespace lumen::script {

// A value of the script as a VARIANT argument (not a reference: the runner binds those).
lumen::Variant VariantOfValue(const Value& value);
// A VARIANT as a script would write it; by-reference values show what they point at. Values a script
// cannot write show as a word: empty, null, object, array of N, or the type number.
std::string FormatVariant(const VARIANT& value);

}  // namespace lumen::script
