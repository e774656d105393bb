// The device of "vrmldump --draw": prints each call it receives on a line of its own (the entity
// bracket with its colour, every polyline, line and point with its colour and points) and gathers
// the box of the points it was sent.
#pragma once

#include "vrml_reader.h"

// Draws the reader's first picture onto the printing device with the filter's settings (shaded
// solids at 8 segments each way, 3D output) and prints the box of what it received. The picture's
// answer.
int32_t vrml_print_first_picture(VRMLInput* reader);
