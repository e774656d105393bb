// The document engine (KvDocCom.KvEngine) and the engine document (KvEngineDocument) of our engine,
// served by the KvDocCom module.
#pragma once

#include <string>

#include "com/unknown.h"

namespace lumen::engine {

// The key under HKEY_CURRENT_USER the engine keeps the user's filter settings in: the one the last
// SetFilterKey gave, else the default. The engine's documents open their files by it.
std::string CurrentFilterSettingsKey();

HRESULT CreateEngine(REFIID riid, void** object);
HRESULT CreateEngineDocument(REFIID riid, void** object);

}  // namespace lumen::engine
