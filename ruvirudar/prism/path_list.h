// A list of folders separated by ';', compared entry by entry without regard to case or to the kind
// of separator.
#pragma once

#include <string>
#include <vector>

namespace prism {

class PathList {
 public:
  void Set(const std::string& text) { text_ = text; }
  // True for a null path; false for an empty list; else true when a whole entry names the path.
  bool Contains(const char* path) const;
  // Adds the folder unless the list holds it.
  void Add(const std::string& folder);
  // Adds the folder part of a file path (before its last separator).
  void AddFolderOf(const std::string& file);
  const std::string& Text() const { return text_; }
  size_t Length() const { return text_.size(); }
  std::vector<std::string> Entries() const;

 private:
  std::string text_;
};

}  // namespace prism
