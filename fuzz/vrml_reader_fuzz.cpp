// The VRML reader on one file: the bytes (gzip-compressed or not) go to a private file, which the
// kit's file classes open and VRMLInput parses; a model that loads is then described and drawn onto a
// device that keeps nothing, shaded or as a wire frame by the input's length (face sets, grids and
// extrusions take different paths in each), with the built stroke fonts so that text is drawn too,
// and its extents are taken.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "filters/vrml/reader/vrml_reader.h"

namespace {
void ignore(int32_t, const char*, const char*, void*) {}

void Draw(VRMLInput* reader, bool shaded) {
  GraphicsOutput* device = GraphicsOutput_new(FitOutput_class());
  if (device == nullptr) return;
  DrawingState& s = oxu_drawing_state();
  s.current_device = device;
  s.render_method = shaded ? 1 : 0;
  s.draw_flags = 26;
  s.device_dimension = 3;
  oxu_clear_abort();  // a bound reached by the last input stops nothing of this one
  Picture* picture = VRMLInput_class()->open_picture(&reader->input, -1, -1);
  if (picture != nullptr) {
    OxuMatrix identity;
    oxu_matrix_identity(&identity);
    oxu_record_of<PictureRecord>(picture)->draw(picture, &identity);
    OxuBox box;
    oxu_record_of<PictureRecord>(picture)->extents(picture, &identity, &box);
    oxu_record_of<PictureRecord>(picture)->release(picture);
  }
  oxu_flush_points();
  oxu_drawing_state().current_device = nullptr;
  device->object.klass->delete_object(&device->object);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = vrml_kit_start() == OXU_OK && (oxu_fonts_loaded() != 0 || oxu_fonts_load(LUMEN_FONT_FILE) == 0);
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
      Draw(reader, size % 2 == 0);
      VRMLInput_class()->release(&reader->input);
    } else if (reader != nullptr) {
      reader->input.object.klass->delete_object(&reader->input.object);
    }
    oxu_record_of<InputFileRecord>(file)->release(file);
  }
  unlink(path.c_str());
  return 0;
}
