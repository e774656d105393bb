// OutputDebugString: text for a debugger, written to stderr only when the environment variable
// LUMEN_DEBUG_OUTPUT is 1 (there is no debugger channel to send it to otherwise).
#pragma once

#include "wintypes.h"

void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);
inline void OutputDebugString(LPCSTR text) { OutputDebugStringA(text); }
inline void OutputDebugString(LPCWSTR text) { OutputDebugStringW(text); }
