// DgnPointArray: a growable array of 2D or 3D points that owns its memory. It grows to exactly the
// size asked for and never shrinks. Index errors answer null (or 0) and write nothing. The arrays of
// the elements a file reads live in the file's arena, each with its points right behind it.
#pragma once

#include <cstdint>

#include "core/dgn_element_arena.h"
#include "geometry/dgn_maths.h"

namespace dgn {

template <typename Point>
class DgnPointArray : public DgnArenaObject {
 public:
  // `capacity` points held, `count` in use, their room taken from `arena` (the heap when null); an
  // array whose memory was refused holds none. Room it grows to later comes from the heap.
  DgnPointArray(uint32_t capacity, uint32_t count, DgnElementArena* arena = nullptr);
  // An array of `count` zeroed points held right behind it in one object from `arena` (the heap when
  // null), so that it costs one allocation and one arena tag; null when memory runs out. Room it
  // grows to later comes from the heap.
  template <typename Derived>
  static Derived* NewWithPointsBehind(uint32_t count, DgnElementArena* arena);
  DgnPointArray(const DgnPointArray&) = delete;
  DgnPointArray& operator=(const DgnPointArray&) = delete;
  virtual ~DgnPointArray();

  virtual void Destroy(uint32_t flags);
  virtual DgnPointArray* Clone() const;
  virtual uint32_t GetCount() const { return count_; }
  // False when the memory cannot grow; the array is then unchanged.
  virtual bool Resize(uint32_t n);
  virtual Point* SetPoint(uint32_t i, const Point* point);
  // Null when the memory cannot grow or i exceeds the count.
  virtual Point* Insert(uint32_t i, uint32_t n);
  virtual uint32_t Remove(uint32_t i, uint32_t n);
  virtual Point* At(uint32_t i) const { return i < count_ ? points_ + i : nullptr; }
  virtual uint32_t Transform(const DgnMatrix* m);

  uint32_t GetCapacity() const { return capacity_; }
  Point* GetPoints() const { return points_; }

 protected:
  struct PointsBehind {};
  DgnPointArray(PointsBehind, uint32_t count);

 private:
  bool HasPointsBehind() const;
  // Frees the points unless they lie behind the array.
  void ReleasePoints();

  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
  Point* points_ = nullptr;
};

class DgnPointArray2D : public DgnPointArray<DgnPoint2> {
 public:
  using DgnPointArray::DgnPointArray;
  DgnPointArray2D* Clone() const override;
  DgnPoint2* SetPointXY(uint32_t i, double x, double y);
};

class DgnPointArray3D : public DgnPointArray<DgnPoint3> {
 public:
  using DgnPointArray::DgnPointArray;
  DgnPointArray3D* Clone() const override;
  DgnPoint3* SetPointXYZ(uint32_t i, double x, double y, double z);
};

template <typename Point>
template <typename Derived>
Derived* DgnPointArray<Point>::NewWithPointsBehind(uint32_t count, DgnElementArena* arena) {
  static_assert(sizeof(Derived) == sizeof(DgnPointArray), "the points lie right behind the array");
  void* room = DgnElementArena::NewObject(arena, sizeof(Derived) + sizeof(Point) * size_t{count});
  return room ? ::new (room) Derived(PointsBehind{}, count) : nullptr;
}

extern template class DgnPointArray<DgnPoint2>;
extern template class DgnPointArray<DgnPoint3>;

}  // namespace dgn

dgn::DgnPointArray2D* dgn_new_point_array_2d_empty();
dgn::DgnPointArray2D* dgn_new_point_array_2d_sized(uint32_t n);
dgn::DgnPointArray2D* dgn_new_point_array_2d(uint32_t n, const dgn::DgnPoint2* points);
dgn::DgnPointArray3D* dgn_new_point_array_3d_default();
dgn::DgnPointArray3D* dgn_new_point_array_3d_sized(uint32_t n);
dgn::DgnPointArray3D* dgn_new_point_array_3d(uint32_t n, const dgn::DgnPoint3* points);
