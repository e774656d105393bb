#include "control/content/triangle_block.h"

#include <bit>
#include <cstring>

#include "gl/opengl.h"
#include "gl/wgl.h"
#include "kernel/code_pages.h"
#include "kernel/little_endian.h"

namespace lumen::control {
namespace {

using little_endian::F32;
using little_endian::I32;
using little_endian::U32;

// Three little-endian float32 values.
void ReadFloats3(const uint8_t* p, GLfloat out[3]) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, p, 12);
  } else {
    for (int i = 0; i < 3; ++i) out[i] = F32(p + 4 * i);
  }
}

// The size a record occupies, by the rule of its code; 0 for a code that ends the chunk.
int64_t RecordSize(uint32_t code, int32_t length) {
  switch (code) {
    case 1:
    case 30:
    case 31: return length;
    case 64:
    case 66:
    case 67:
    case 68:
    case 69: return 8;
    case 73: return 12;
    default: return 0;
  }
}

constexpr int64_t kPrimitiveFixedPart = 20;

}  // namespace

HRESULT CTriangleBlock::ReadHeader(ContentRecordSource& source) {
  int32_t name_length = 0;
  if (!source.ReadInt32(name_length) || !source.ReadBytes(HeaderBytes.data(), HeaderBytes.size())) return E_FAIL;
  if (name_length < 0) return E_FAIL;
  char kept[kMaxNameBytes];
  const int32_t keep = name_length < kMaxNameBytes ? name_length : kMaxNameBytes;
  if (!source.ReadBytes(kept, static_cast<size_t>(keep))) return E_FAIL;
  for (int32_t left = name_length - keep; left > 0;) {
    char dropped[256];
    const int32_t piece = left < static_cast<int32_t>(sizeof dropped) ? left : static_cast<int32_t>(sizeof dropped);
    if (!source.ReadBytes(dropped, static_cast<size_t>(piece))) return E_FAIL;
    left -= piece;
  }
  Name = MultiByteToUtf8(CP_ACP, std::string_view(kept, strnlen(kept, static_cast<size_t>(keep))));
  return S_OK;
}

HRESULT CTriangleBlock::AddDataRecord(int32_t code, const uint8_t* bytes, size_t length) {
  if (code != kDataRecordCode) return E_INVALIDARG;
  ContentChunk data;
  HRESULT hr = ReadContentData(bytes, length, &data);
  if (SUCCEEDED(hr)) AddData(std::move(data));
  return hr;
}

int CTriangleBlock::AddData(ContentChunk chunk) {
  chunks_.push_back(std::move(chunk));
  return 0;
}

int CTriangleBlock::Draw(const BlockDrawParams& params) const {
  if (chunks_.empty()) return 1;
  // The 2D page drawing hands 3D blocks a plain DC; without a context there is nothing to draw into.
  if (!Enabled || wglGetCurrentContext() == nullptr) return 0;
  const float t = params.Transparency3D;
  const bool blend = t < 1.0f;
  if (blend) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
  }
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  uint32_t last_color = 0;
  for (const ContentChunk& chunk : chunks_) DrawChunk(chunk, t, rgb, &last_color);
  if (blend) glDisable(GL_BLEND);
  return 0;
}

void CTriangleBlock::DrawChunk(const ContentChunk& chunk, float alpha, float rgb[3], uint32_t* last_color) const {
  const uint8_t* base = chunk.data();
  size_t position = 0;
  // What is left by the record sizes; the position moves by each size rounded down to a multiple
  // of 4, so it never runs ahead of this count and every record read lies inside the chunk.
  int64_t left = static_cast<int64_t>(chunk.size());
  while (left >= 8) {
    const uint8_t* record = base + position;
    const uint32_t code = U32(record);
    const int64_t size = RecordSize(code, I32(record + 4));
    if (size < 8 || size > left) return;
    if (code == kColor) {
      const uint32_t value = U32(record + 4);
      if (value != *last_color) {
        *last_color = value;
        rgb[0] = static_cast<float>(value & 0xFF) / 255.0f;
        rgb[1] = static_cast<float>((value >> 8) & 0xFF) / 255.0f;
        rgb[2] = static_cast<float>((value >> 16) & 0xFF) / 255.0f;
      }
    } else if (code == kPrimitive) {
      if (size < kPrimitiveFixedPart) return;
      const int32_t mode = I32(record + 8);
      if (mode == kTriangles || mode == kTriangleStrip) {
        const int32_t count = I32(record + 12);
        const bool normals = I32(record + 16) != 0;
        if (count < 0 || kPrimitiveFixedPart + int64_t(count) * 12 * (normals ? 2 : 1) > size) return;
        const uint8_t* vertex = record + kPrimitiveFixedPart;
        const uint8_t* normal = vertex + size_t(count) * 12;
        glBegin(mode == kTriangles ? GL_TRIANGLES : GL_TRIANGLE_STRIP);
        glColor4f(rgb[0], rgb[1], rgb[2], alpha);
        GLfloat v[3];
        for (int32_t i = 0; i < count; ++i, vertex += 12) {
          if (normals) {
            ReadFloats3(normal, v);
            glNormal3fv(v);
            normal += 12;
          }
          ReadFloats3(vertex, v);
          glVertex3fv(v);
        }
        glEnd();
      }
    }
    position += static_cast<size_t>(size & ~int64_t(3));
    left -= size;
  }
}

}  // namespace lumen::control
