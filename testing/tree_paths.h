// Paths into the source and build trees for test programs, kept out of their compiler command lines.
// The build hands a test its module, program and fixture paths as definitions such as
//   LUMEN_GANNET_PATH=::LumenTreePaths("@B/lib/Gannet.so")
// where "@B" stands for the build tree, "@S" for the source tree and "@C" for the folder of sample
// files, so that the same commit built in another folder, or with its sample files elsewhere, compiles
// to the same objects (and hits the compiler cache). Every test program
// includes this header first, so it declares one name only, outside every namespace.
#pragma once

// `encoded` with each "|"-separated piece that starts with "@C", "@B" or "@S" turned into a path in
// the folder of sample files, the build tree or the source tree; the text lives as long as the program.
const char* LumenTreePaths(const char* encoded);
