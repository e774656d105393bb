// The DGN element toolkit: V8 element records read into element objects and written back, with
// their linkages, over the toolkit's strings, buffers and zlib element streams.
#pragma once

#include "core/dgn_byte_buffer.h"
#include "core/dgn_element.h"
#include "core/dgn_element_stream.h"
#include "core/dgn_entry_points.h"
#include "core/dgn_file.h"
#include "core/dgn_record_array.h"
#include "core/dgn_stream.h"
#include "core/dgn_string.h"
#include "core/dgn_zstream.h"
