// Paths resolved against a base folder through file monikers, and the document folder (kept empty:
// nothing in this system sets it). Each runs under one process-wide lock.
#pragma once

#include <string>

namespace prism {

std::u16string RelativePath(const std::u16string* path, const std::u16string* base = nullptr);
std::u16string AbsolutePath(const std::u16string* path, const std::u16string* base = nullptr);
std::string AbsolutePathNarrow(const std::string& path, const std::string* base = nullptr);
std::u16string DocumentFolder();

}  // namespace prism
