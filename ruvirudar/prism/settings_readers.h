// The product's three setting branches under HKEY_CURRENT_USER (DEBUG, Render, PrefSets) and the
// small readers that turn a branch, a name and a default into a value. Every reader reads the
// registry anew and never creates anything.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/wintypes.h"

namespace prism {

// "HKEY_CURRENT_USER/Software/.../Version 20/DEBUG" and its siblings, with '/' for '\'.
const std::string& DebugBranch();
const std::string& RenderBranch();
const std::string& PrefSetsBranch();

uint32_t ReadDebugSwitch(const char* name, uint32_t fallback);
bool ReadDebugFlag(const char* name, uint32_t fallback);
std::string ReadDebugText(const char* name, const char* fallback);
bool ReadRenderFlag(const char* name, uint32_t fallback);
uint32_t ReadRenderInteger(const char* name, uint32_t fallback);
double ReadRenderDouble(const char* name, double fallback);
std::string ReadRenderText(const char* name, const char* fallback);
void WriteRenderDouble(const char* name, double value);
bool ReadPrefFlag(const char* name, const char* sub_name, uint32_t fallback);
uint32_t ReadPrefInteger(const char* name, const char* sub_name, uint32_t fallback);
double ReadPrefDouble(const char* name, const char* sub_name, double fallback);
void WritePrefValue(const char* name, const char* sub_name, uint32_t value);

// A Render flag read once, when made.
struct NamedRenderFlag {
  NamedRenderFlag(const char16_t* flag_name, uint32_t flag_default);
  std::u16string name;
  uint32_t fallback;
  bool value;
};

// The image search path: $JRENDER_IMAGEPATH when set, else the DEBUG text IMAGE_PATH (default
// "..\Images"), looked up on the first call; folders separated by ';'. Folders where images were
// found are added to it.
std::string ImageSearchPath();
void AddImageSearchFolder(const std::string& folder);
// Forgets the list, so that the next call looks again (for tests).
void ResetImageSearchPath();

}  // namespace prism
