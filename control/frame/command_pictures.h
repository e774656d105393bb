// The pictures of the frame's commands: the free icon theme's where one means the same, else an SVG
// picture of our own from the frame's resources; and the pictures of the file tabs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <QIcon>

#include "ui/winuser.h"

class CommandImageManager;

namespace lumen::control {

// One of our own pictures: its name and its SVG text.
struct OwnPicture {
  const char* name;
  const unsigned char* svg;
  size_t size;
};

// The name of a command's picture: a theme name ("zoom-in"), or the name of one of our own
// ("lumen-zoom-width"); empty for a command without one.
std::string CommandPictureName(UINT id);
// The picture of that name, drawn from the theme or from our own SVG pictures; null when none.
QIcon PictureByName(const std::string& name);
// The names of our own pictures, in name order.
std::vector<std::string> OwnPictureNames();
// The commands that have a picture.
std::vector<UINT> CommandsWithPictures();

// Gives every command of the frame its picture.
void LoadCommandIcons(CommandImageManager* images);
// The pictures of the file tabs: 0 drawings, 1 rasters and workspaces, 2 texts, 3 spreadsheets,
// 4 overlays.
std::vector<QIcon> TabImages();

}  // namespace lumen::control
