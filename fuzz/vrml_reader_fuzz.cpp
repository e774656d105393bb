// The VRML reader on one file: the bytes (gzip-compressed or not) go to a private file, which the
// kit's file classes open and VRMLInput parses; a model that loads is then described and drawn onto a
// device that keeps nothing.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "filters/vrml/reader/vrml_reader.h"

namespace {
void ignore(int32_t, const char*, const char*, void*) {}

void Draw(VRMLInput* reader) {
  GraphicsOutput* device = GraphicsOutput_new(FitOutput_class());
  if (device == nullptr) return;
  oxu_drawing_state().current_device = device;
  oxu_clear_abort();  // a bound reached by the last input stops nothing of this one
  Picture* picture = VRMLInput_class()->open_picture(&reader->input, -1, -1);
  if (picture != nullptr) {
    OxuMatrix identity;
    oxu_matrix_identity(&identity);
    oxu_record_of<PictureRecord>(picture)->draw(picture, &identity);
    oxu_record_of<PictureRecord>(picture)->release(picture);
  }
  oxu_flush_points();
  oxu_drawing_state().current_device = nullptr;
  device->object.klass->delete_object(&device->object);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = vrml_kit_start() == OXU_OK;
  if (!started) return 0;
  const char* folder = std::getenv("TMPDIR");
  std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/vrml_fuzz_XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  InputFile* file = nullptr;
  if (written && oxu_file_open(path.c_str(), &file) >= 0) {
    VRMLInput* reader = VRMLInput_new();
    if (reader != nullptr && VRMLInput_class()->load(&reader->input, file) >= 0) {
      VRMLInput_class()->describe(&reader->input, reinterpret_cast<intptr_t>(&ignore), 0);
      Draw(reader);
      VRMLInput_class()->release(&reader->input);
    } else if (reader != nullptr) {
      reader->input.object.klass->delete_object(&reader->input.object);
    }
    oxu_record_of<InputFileRecord>(file)->release(file);
  }
  unlink(path.c_str());
  return 0;
}
