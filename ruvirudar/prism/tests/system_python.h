// The system's python, which has the Debian oracles (olefile, numpy, scipy), before whatever other
// python is first on the path.
#pragma once

#include <unistd.h>

#include <string>

namespace prism {

inline std::string SystemPython() {
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

}  // namespace prism
