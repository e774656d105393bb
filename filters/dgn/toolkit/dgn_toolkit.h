// The DGN element toolkit: V8 element records read into element objects and written back, with
// their linkages, over the toolkit's strings, buffers and zlib element streams; the file's tables;
// and the geometry elements draw through.
#pragma once

#include "core/dgn_byte_buffer.h"
#include "core/dgn_element.h"
#include "core/dgn_element_iterator.h"
#include "core/dgn_element_stream.h"
#include "core/dgn_entry_points.h"
#include "core/dgn_file.h"
#include "core/dgn_record_array.h"
#include "core/dgn_stream.h"
#include "core/dgn_string.h"
#include "core/dgn_zstream.h"
#include "elements/dgn_design_file_header.h"
#include "elements/dgn_level_mask.h"
#include "elements/dgn_table_entries.h"
#include "elements/dgn_table_headers.h"
#include "elements/dgn_views.h"
#include "geometry/dgn_bitmap.h"
#include "geometry/dgn_colors.h"
#include "geometry/dgn_geometry_output.h"
#include "geometry/dgn_graphic_element.h"
#include "geometry/dgn_maths.h"
#include "geometry/dgn_point_array.h"
#include "geometry/dgn_range_collector.h"
#include "geometry/dgn_stroke.h"
#include "geometry/dgn_transform_stack.h"
