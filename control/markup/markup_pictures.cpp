// The pictures the markup elements draw with, shipped as resources of the markup engine: the three
// buttons of the edit frame, the link icon and the note icon (drawn by resources/draw_pictures.py).
#include "control/markup/markup_pictures.h"

#include "kernel/module.h"
#include "ui/resources.h"

extern const unsigned char lumen_markup_edit_points_bmp[];
extern const size_t lumen_markup_edit_points_bmp_size;
extern const unsigned char lumen_markup_rotate_bmp[];
extern const size_t lumen_markup_rotate_bmp_size;
extern const unsigned char lumen_markup_resize_bmp[];
extern const size_t lumen_markup_resize_bmp_size;
extern const unsigned char lumen_markup_link_bmp[];
extern const size_t lumen_markup_link_bmp_size;
extern const unsigned char lumen_markup_note_bmp[];
extern const size_t lumen_markup_note_bmp_size;

namespace lumen::control {

namespace {

const lumen::ui::ResourceTable kMarkupPictures{
    .bitmaps = {{kEditPointsButtonPicture, lumen_markup_edit_points_bmp, lumen_markup_edit_points_bmp_size},
                {kRotateButtonPicture, lumen_markup_rotate_bmp, lumen_markup_rotate_bmp_size},
                {kResizeButtonPicture, lumen_markup_resize_bmp, lumen_markup_resize_bmp_size},
                {kLinkIconPicture, lumen_markup_link_bmp, lumen_markup_link_bmp_size},
                {kNoteIconPicture, lumen_markup_note_bmp, lumen_markup_note_bmp_size}},
};
LUMEN_REGISTER_RESOURCES(kMarkupPictures);

}  // namespace

HINSTANCE MarkupPictureInstance() { return lumen::ModuleHandleOf(&kMarkupPictures); }

}  // namespace lumen::control
