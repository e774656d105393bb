// A test that reads small VRML files written into a folder of its own with the kit's VRML reader and
// keeps the reader to look at.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"
#include "vrml_reader.h"

class VrmlReaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(vrml_kit_start(), OXU_OK); }
  void TearDown() override { Drop(); }

  // Reads `text` as the file `name` of the test folder; the reader stays for the test to look at.
  int32_t Load(const std::string& text, const std::string& name = "model.wrl") {
    lumen::testing::WriteText(dir_ / name, text);
    return LoadFile(dir_ / name);
  }
  int32_t LoadFile(const std::string& path) {
    Drop();
    InputFile* file = nullptr;
    int32_t rc = oxu_file_open(path.c_str(), &file);
    if (rc < 0) return rc;
    reader_ = VRMLInput_new();
    rc = VRMLInput_class()->load(&reader_->input, file);
    oxu_record_of<InputFileRecord>(file)->release(file);
    if (rc < 0) {
      reader_->input.object.klass->delete_object(&reader_->input.object);
      reader_ = nullptr;
    }
    return rc;
  }
  void Drop() {
    if (reader_ != nullptr) VRMLInput_class()->release(&reader_->input);
    reader_ = nullptr;
  }

  int32_t TopCount() const { return reader_->top_level.high - reader_->top_level.low + 1; }
  VRMLNode* Top(int32_t i) const { return reinterpret_cast<VRMLNode**>(reader_->top_level.data)[i]; }
  VRMLWorldInfo* Info(int32_t i) const { return reinterpret_cast<VRMLWorldInfo*>(Top(i)); }
  std::string Title(int32_t i) const { return Info(i)->title != nullptr ? Info(i)->title : "(null)"; }
  std::vector<std::string> InfoLines(int32_t i) const {
    std::vector<std::string> lines;
    const DataArray& a = Info(i)->info;
    for (int32_t k = 0; k < a.high - a.low + 1; ++k) lines.emplace_back(reinterpret_cast<char**>(a.data)[k]);
    return lines;
  }
  int32_t WorldInfoCount() const { return reader_->world_infos.high - reader_->world_infos.low + 1; }

  lumen::testing::TempDir dir_;
  VRMLInput* reader_ = nullptr;
};
