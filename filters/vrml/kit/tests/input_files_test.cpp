#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/oxu_kit.h"
#include "testing/test_support.h"

namespace {

using lumen::testing::TempDir;
using lumen::testing::WriteText;

// A reader class that accepts files whose first byte is its letter (any file when the letter is 0).
struct LetterReader {
  GraphicsInput reader;
};
struct ReaderClass {
  GraphicsInputRecord record;
  bool ready;
  char letter;
  int created;
  int32_t refusal;
};
ReaderClass reader_a{{}, false, 'A', 0, OXU_E_NOT_FOUND};
ReaderClass reader_any{{}, false, 0, 0, OXU_E_NOT_FOUND};

ReaderClass* class_of(const void* object) {
  auto* record = oxu_record_of<GraphicsInputRecord>(object);
  return record == &reader_a.record ? &reader_a : &reader_any;
}

int32_t letter_load(GraphicsInput* r, InputFile* file) {
  ReaderClass* c = class_of(r);
  const char* path = oxu_record_of<InputFileRecord>(file)->read_path(file);
  FILE* stream = std::fopen(path, "rb");
  int first = stream != nullptr ? std::fgetc(stream) : EOF;
  if (stream != nullptr) std::fclose(stream);
  if (c->letter != 0 && first != c->letter) return c->refusal;
  GraphicsInput_set_file(r, file);
  return 0;
}

template <ReaderClass* C>
OxuObject* letter_new();

template <ReaderClass* C>
const OxuClassRecord* letter_class() {
  if (!C->ready) {
    oxu_class_begin(C->record, GraphicsInput_class(), "LetterReader", sizeof(LetterReader));
    C->record.root.new_object = letter_new<C>;
    C->record.root.init = [](OxuObject* o) {
      int32_t rc = GraphicsInput_init(o);
      oxu_object_set_class(o, &C->record.root);
      ++C->created;
      return rc;
    };
    C->record.load = letter_load;
    C->record.short_name = oxu_strdup(C->letter != 0 ? "Letter" : "Any");
    C->ready = true;
  }
  return &C->record.root;
}
template <ReaderClass* C>
OxuObject* letter_new() {
  return oxu_object_new(letter_class<C>());
}

class InputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oxu_file_classes_clear();
    oxu_readers_clear();
    oxu_file_class_register(&LocalFile_class()->root);
    reader_a.created = reader_any.created = 0;
  }
  void TearDown() override {
    oxu_file_classes_clear();
    oxu_readers_clear();
  }
  InputFile* open(const std::string& path) {
    InputFile* file = nullptr;
    EXPECT_EQ(oxu_file_open(path.c_str(), &file), OXU_OK);
    return file;
  }
  void release(InputFile* f) { oxu_record_of<InputFileRecord>(f)->release(f); }
  void release(GraphicsInput* r) { oxu_record_of<GraphicsInputRecord>(r)->release(r); }
  TempDir dir;
};

TEST_F(InputFilesTest, MissingPathGivesFileErrorAndNoFile) {
  InputFile* file = reinterpret_cast<InputFile*>(1);
  EXPECT_EQ(oxu_file_open((dir / "missing.wrl").c_str(), &file), OXU_E_FILE);
  EXPECT_EQ(file, nullptr);
  oxu_file_classes_clear();
  EXPECT_EQ(oxu_file_open((dir / "missing.wrl").c_str(), &file), OXU_E_NOT_FOUND);
}

TEST_F(InputFilesTest, FirstAcceptingReaderWinsAndAnEmptyFileReachesTheReaders) {
  oxu_reader_register(letter_class<&reader_a>());
  oxu_reader_register(letter_class<&reader_any>());
  WriteText(dir / "a.wrl", "A file");
  WriteText(dir / "empty.wrl", "");
  InputFile* file = open(dir / "a.wrl");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ref_count, 1);
  EXPECT_STREQ(oxu_record_of<InputFileRecord>(file)->display_name(file), (dir / "a.wrl").c_str());
  GraphicsInput* reader = nullptr;
  EXPECT_EQ(oxu_reader_open(nullptr, file, &reader), 0);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(oxu_record_of<GraphicsInputRecord>(reader), &reader_a.record);
  EXPECT_EQ(reader_any.created, 0);
  EXPECT_EQ(file->ref_count, 2);
  EXPECT_STREQ(oxu_record_of<GraphicsInputRecord>(reader)->file_name(reader), "a.wrl");
  release(file);
  release(reader);  // releases the file with it

  file = open(dir / "empty.wrl");
  EXPECT_EQ(oxu_reader_open(nullptr, file, &reader), 0);
  EXPECT_EQ(oxu_record_of<GraphicsInputRecord>(reader), &reader_any.record);
  EXPECT_EQ(reader_a.created, 2);
  release(file);
  release(reader);
  EXPECT_EQ(oxu_reader_find("any"), &reader_any.record.root);
  oxu_reader_unregister(letter_class<&reader_a>());
  int32_t count = 0;
  const OxuClassRecord* const* all = nullptr;
  oxu_readers_get(&count, &all);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(all[0], &reader_any.record.root);
}

TEST_F(InputFilesTest, NoReaderAndUnreadableFiles) {
  oxu_reader_register(letter_class<&reader_a>());
  WriteText(dir / "b.wrl", "B file");
  InputFile* file = open(dir / "b.wrl");
  GraphicsInput* reader = nullptr;
  EXPECT_EQ(oxu_reader_open(nullptr, file, &reader), OXU_E_NO_READER);
  EXPECT_EQ(reader, nullptr);
  EXPECT_EQ(oxu_reader_open(letter_class<&reader_a>(), file, &reader), OXU_E_NOT_FOUND);
  release(file);

  std::filesystem::create_directory(dir / "folder.wrl");  // exists, but its bytes cannot be read
  file = open(dir / "folder.wrl");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(oxu_reader_open(nullptr, file, &reader), OXU_E_FILE);
  release(file);
}

// A wrapper that stands for a file with a copy of its own, or for one it was given.
struct CopyWrapperClass {
  WrappedFileRecord record;
  bool ready = false;
  bool own_copy = true;
  std::string given;
} copy_wrapper;

const OxuClassRecord* copy_wrapper_class();
OxuObject* copy_wrapper_new() { return oxu_object_new(copy_wrapper_class()); }
int32_t copy_wrapper_wrap(WrappedFile* w, InputFile* inner) {
  if (oxu_record_is_a(inner->object.klass, &WrappedFile_class()->file.root, 9999)) return -1;  // once only
  WrappedFile_class()->wrap(w, inner);
  if (!copy_wrapper.own_copy) return WrappedFile_set_temp_path(w, copy_wrapper.given.c_str());
  FILE* stream = WrappedFile_create_temp(w, "copy.wrl");
  if (stream == nullptr) return -1;
  std::fputs("A copy", stream);
  std::fclose(stream);
  return 0;
}
const OxuClassRecord* copy_wrapper_class() {
  if (!copy_wrapper.ready) {
    oxu_class_begin(copy_wrapper.record, WrappedFile_class(), "CopyWrapper", sizeof(WrappedFile));
    copy_wrapper.record.file.root.new_object = copy_wrapper_new;
    copy_wrapper.record.file.root.init = [](OxuObject* o) {
      int32_t rc = WrappedFile_class()->file.root.init(o);
      oxu_object_set_class(o, copy_wrapper_class());
      return rc;
    };
    copy_wrapper.record.wrap = copy_wrapper_wrap;
    copy_wrapper.ready = true;
  }
  return &copy_wrapper.record.file.root;
}

TEST_F(InputFilesTest, WrapperRemovesOnlyATemporaryFileItMadeItself) {
  oxu_file_class_register(copy_wrapper_class());
  WriteText(dir / "model.wrl.gz", "packed");
  copy_wrapper.own_copy = true;
  InputFile* file = open(dir / "model.wrl.gz");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->object.klass, copy_wrapper_class());
  const InputFileRecord* r = oxu_record_of<InputFileRecord>(file);
  EXPECT_STREQ(r->display_name(file), (dir / "model.wrl.gz").c_str());
  std::string copy = r->read_path(file);
  EXPECT_NE(copy, dir / "model.wrl.gz");
  EXPECT_EQ(lumen::testing::ReadText(copy), "A copy");
  release(file);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_TRUE(std::filesystem::exists(dir / "model.wrl.gz"));

  WriteText(dir / "someone_elses.wrl", "keep");
  copy_wrapper.own_copy = false;
  copy_wrapper.given = dir / "someone_elses.wrl";
  file = open(dir / "model.wrl.gz");
  EXPECT_STREQ(oxu_record_of<InputFileRecord>(file)->read_path(file), copy_wrapper.given.c_str());
  release(file);
  EXPECT_TRUE(std::filesystem::exists(dir / "someone_elses.wrl"));
}

TEST_F(InputFilesTest, AWrapperThatAcceptsEverythingStillEnds) {
  oxu_file_class_register(&WrappedFile_class()->file.root);
  WriteText(dir / "x.wrl", "x");
  InputFile* file = open(dir / "x.wrl");
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(oxu_record_of<InputFileRecord>(file)->read_path(file), (dir / "x.wrl").c_str());
  release(file);  // the whole chain goes with it
}

}  // namespace
