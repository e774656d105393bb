// The cursors of the view's mouse modes, registered with the library's resources so that the view
// loads them by number.
#include "ui/resources.h"

namespace lumen::control {
namespace {

using lumen::ui::CursorResource;
using lumen::ui::ResourceTable;

// A magnifier with a frame corner: zoom window.
const std::vector<const char*> kZoomRows = {
    "  ####          ", " #....#         ", "#......#        ", "#......#        ", "#......#        ",
    "#......#        ", " #....##        ", "  #######       ", "       ###      ", "        ###     ",
    "         ###    ", "          ##    ", "                ", "                ", "                ",
    "                "};
// An open hand and a closed one: panning and dragging.
const std::vector<const char*> kHandRows = {
    "      ##        ", "   ## #.# ##    ", "  #.##.#.#..#   ", "  #.#..#.#..#   ", "   #..#..#.#  # ",
    "   #..#..#.# #.#", "## #.......##.# ", "#.##...........#", "#..#..........# ", " #............# ",
    "  #...........# ", "  #..........#  ", "   #.........#  ", "    #.......#   ", "    #.......#   ",
    "                "};
const std::vector<const char*> kGrabRows = {
    "                ", "                ", "                ", "    ## ## ##    ", "   #..#..#..##  ",
    "   #........#.# ", "    #.........# ", "   ##.........# ", "  #...........# ", "  #...........# ",
    "  #..........#  ", "   #.........#  ", "    #.......#   ", "     #......#   ", "     #......#   ",
    "                "};
// A pointing hand: a link.
const std::vector<const char*> kLinkRows = {
    "     ##         ", "    #..#        ", "    #..#        ", "    #..#        ", "    #..###      ",
    "    #..#..###   ", "    #..#..#..## ", "### #..#..#..#.#", "#..##........#.#", " #...........#.#",
    "  #............#", "  #...........# ", "   #..........# ", "   #.........#  ", "    #........#  ",
    "    ##########  "};
// A cross hair with a tick: measuring.
const std::vector<const char*> kCrossRows = {
    "       #        ", "       #        ", "       #        ", "       #        ", "       #        ",
    "       #        ", "                ", "######   ###### ", "                ", "       #        ",
    "       #   #### ", "       #   #..# ", "       #   #..# ", "       #   #### ", "                ",
    "                "};
// An arrow with a page: copying.
const std::vector<const char*> kCopyRows = {
    "#               ", "##              ", "#.#             ", "#..#            ", "#...#           ",
    "#....#          ", "#.....#         ", "#......#        ", "#....#####      ", "#.#..#.....#    ",
    "## #.#.....#    ", "#   #.......#   ", "    #.......#   ", "    #.......#   ", "    #########   ",
    "                "};
// Circling arrows: turning, spinning.
const std::vector<const char*> kTurnRows = {
    "     #####      ", "   ##.....##    ", "  #..#####..#   ", " #.##     ##.#  ", " #.#       #.#  ",
    "#.#         #.# ", "#.#         ### ", "#.#      ####.##", "#.#       #...# ", " #.#       #.#  ",
    " #.##       #   ", "  #..#####      ", "   ##.....##    ", "     #####      ", "                ",
    "                "};
// A slanted line: the section line.
const std::vector<const char*> kLineRows = {
    "#              #", " #            #.", "  #          #. ", "   #        #.  ", "    #      #.   ",
    "     #    #.    ", "      #  #.     ", "       ##.      ", "       ##.      ", "      #  #.     ",
    "     #    #.    ", "    #      #.   ", "   #        #.  ", "  #          #. ", " #            #.",
    "#              #"};

const ResourceTable kViewCursors{
    .cursors = {{217, 3, 3, kZoomRows},  {225, 8, 8, kHandRows},  {216, 8, 8, kGrabRows}, {222, 5, 0, kLinkRows},
                {224, 7, 7, kCrossRows}, {261, 0, 0, kCopyRows},  {265, 7, 7, kTurnRows}, {272, 7, 7, kTurnRows},
                {271, 7, 7, kLineRows},  {275, 7, 7, kCrossRows}},
};
LUMEN_REGISTER_RESOURCES(kViewCursors);

}  // namespace
}  // namespace lumen::control
