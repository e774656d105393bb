// The drawable content blocks of control/content made of what filters put into the engine's blocks:
// 2D and sheet display lists become precise vector blocks, metafiles metafile blocks, rasters 24-bit
// raster blocks and 3D blocks triangle blocks, each placed on its page through the transform of the
// node it lies in (the placements of attached nodes, multiplied down the tree). Triangles are not
// copied: the triangle block draws them from the 3D block.
#pragma once

#include <array>
#include <memory>

#include "control/content/metafile_block.h"
#include "control/content/raster_block.h"
#include "control/content/triangle_block.h"
#include "control/content/vector_block.h"
#include "interfaces/kv_block_content.h"

namespace lumen::engine {

// A transform from a node's coordinates into its page's: 16 doubles row by row for column vectors.
class NodeTransform {
 public:
  NodeTransform() = default;
  // Of a placement's matrix; the identity for values that are not finite.
  explicit NodeTransform(const double* matrix);
  bool IsIdentity() const { return identity_; }
  const std::array<double, 16>& Matrix() const { return m_; }
  // This transform after `inner`: a point of the inner node goes through inner, then this.
  NodeTransform Then(const NodeTransform& inner) const;
  void Apply(double* x, double* y, double* z) const;
  void Apply(double* x, double* y) const {
    double z = 0;
    Apply(x, y, &z);
  }
  // The bounds of a box's corners under the transform.
  void ApplyBox(double* lo, double* hi, int axes) const;

 private:
  std::array<double, 16> m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool identity_ = true;
};

// Bounds of what a page holds, growing with every block.
struct PageExtent {
  bool any = false;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  void Add(const double* a, const double* b, int axes);
};

// A precise vector block (type 263) drawing the display list; null for a list with nothing to draw.
std::unique_ptr<lumen::control::CVectorBlock> MakeVectorBlock(const kv::Content2D& content, const NodeTransform& xf);

// A metafile block of an enhanced metafile covering its bounds; null when the bytes are no metafile.
std::unique_ptr<lumen::control::CMetafileBlock> MakeMetafileBlock(const kv::ContentMetafile& content,
                                                                  const NodeTransform& xf, PageExtent* extent);

// A 24-bit raster block covering (0, 0)-(width, height) of its node, row 0 at the page's top (`yUp`:
// the page's y axis points up); null for a raster without rows or of a depth it cannot have.
std::unique_ptr<lumen::control::CRasterBlock> MakeRasterBlock(const kv::ContentRaster& content,
                                                              const NodeTransform& xf, bool yUp, PageExtent* extent);

// A triangle block that shows the 3D block's triangle lists and strips where they lie (holding the
// block, `data`, while it lives), placed by the transform.
std::unique_ptr<lumen::control::CTriangleBlock> MakeTriangleBlock(IKvBlockData* data, const kv::Content3D& content,
                                                                  const NodeTransform& xf, PageExtent* extent);

}  // namespace lumen::engine
