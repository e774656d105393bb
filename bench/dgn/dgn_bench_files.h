// The V8 file the DGN open benchmarks read: `count` lines on 60 levels in model 0, written by the
// toolkit's own writer (DgnFile::SaveAs) from the fixture writer's file of the same lines. It is made
// in a child process, so that the memory of making it counts in no peak measured afterwards.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "dgn_line_file.h"
#include "dgn_toolkit.h"

namespace dgn::bench {

inline bool WriteToolkitLineFile(const std::string& path, uint32_t count) {
  const pid_t writer = fork();
  if (writer == 0) {
    const std::string fixture = path + ".fixture";
    dgn::testing::WriteV8LineFile(fixture, count);
    dgn::DgnFile* file = dgn_open_file(fixture.c_str());
    const std::u16string wide(path.begin(), path.end());
    const bool saved = file && file->SaveAs(wide.c_str());
    if (file) file->Close();
    dgn_uninitialize();
    std::remove(fixture.c_str());
    _exit(saved ? 0 : 1);
  }
  int status = -1;
  return writer > 0 && waitpid(writer, &status, 0) == writer && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace dgn::bench
