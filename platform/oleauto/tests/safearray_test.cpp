/*
 * Takes SAFEARRAYs through creation, element access, locking, copying, resizing and destruction.
 * The tests mix calls to the array functions with direct reads of the descriptor, so they fix its
 * layout as well as the results. Ownership of strings, interfaces and variants is observed from
 * outside, by comparing pointers and counting references.
 */
#include "oleauto/safearray.h"

#include <gtest/gtest.h>

#include "oleauto/bstr.h"
#include "oleauto/tests/value_objects.h"
#include "oleauto/variant.h"

namespace lumen {
namespace {

using testing::PlainObject;
using testing::RefsOf;

// Destruction is itself a check: an array still locked when its ArrayPtr goes out of scope returns
// DISP_E_ARRAYISLOCKED and fails the test, so each test must undo its locks first.
struct ArrayDeleter {
  void operator()(SAFEARRAY* psa) const { EXPECT_EQ(SafeArrayDestroy(psa), S_OK); }
};
using ArrayPtr = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

TEST(SafeArray, BoundsAreGivenLeftmostFirstAndStoredReversed) {
  // Dimension 1: indices 1..3; dimension 2: indices -2..2.
  SAFEARRAYBOUND bounds[2] = {{3, 1}, {5, -2}};
  ArrayPtr array(SafeArrayCreate(VT_I4, 2, bounds));
  ASSERT_TRUE(array);
  EXPECT_EQ(SafeArrayGetDim(array.get()), 2u);
  EXPECT_EQ(SafeArrayGetElemsize(array.get()), 4u);
  // The descriptor's first entry is the rightmost dimension, {5, -2}, while the bound functions
  // below number dimensions from the left, starting at 1.
  EXPECT_EQ(array->rgsabound[0].cElements, 5u);
  EXPECT_EQ(array->rgsabound[0].lLbound, -2);
  EXPECT_EQ(array->rgsabound[1].cElements, 3u);

  LONG lower = 0, upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(array.get(), 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array.get(), 1, &upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);
  EXPECT_EQ(SafeArrayGetLBound(array.get(), 2, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array.get(), 2, &upper), S_OK);
  EXPECT_EQ(lower, -2);
  EXPECT_EQ(upper, 2);
  // With two dimensions, 0 and 3 are the nearest numbers outside the range on either side.
  for (UINT bad : {0u, 3u}) {
    EXPECT_EQ(SafeArrayGetLBound(array.get(), bad, &lower), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(array.get(), bad, &upper), DISP_E_BADINDEX);
  }
  EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &lower), E_INVALIDARG);

  // The first index varies fastest: element (i, j) lies at (i - 1) + (j + 2) * 3.
  void* origin = nullptr;
  // The lowest index in each dimension must address the very first byte of the data.
  const LONG first[2] = {1, -2};
  ASSERT_EQ(SafeArrayPtrOfIndex(array.get(), first, &origin), S_OK);
  EXPECT_EQ(origin, array->pvData);
  const struct {
    LONG i, j;
    int cell;
  } cells[] = {{2, -2, 1}, {3, -2, 2}, {1, -1, 3}, {3, 2, 14}};
  // For (3, 2) the cell is (3 - 1) + (2 + 2) * 3 = 14, the last of 15, which is byte offset 56
  // with 4-byte elements.
  for (const auto& c : cells) {
    void* p = nullptr;
    const LONG index[2] = {c.i, c.j};
    ASSERT_EQ(SafeArrayPtrOfIndex(array.get(), index, &p), S_OK);
    EXPECT_EQ(static_cast<char*>(p) - static_cast<char*>(origin), c.cell * 4) << c.i << "," << c.j;
  }
  // Each pair leaves a single dimension by one step: i at 0 and 4, then j at -3 and 3. Pointer
  // lookup, writing and reading must all refuse it.
  const LONG outside[][2] = {{0, 0}, {4, 0}, {1, -3}, {1, 3}};
  for (const auto& index : outside) {
    void* p = nullptr;
    EXPECT_EQ(SafeArrayPtrOfIndex(array.get(), index, &p), DISP_E_BADINDEX);
    LONG value = 0;
    EXPECT_EQ(SafeArrayPutElement(array.get(), index, &value), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetElement(array.get(), index, &value), DISP_E_BADINDEX);
  }
}

TEST(SafeArray, ElementTypesSetSizeFeaturesAndVartype) {
  const struct {
    VARTYPE vt;
    UINT size;
    // The hexadecimal masks below join an element-kind bit with one other flag: FADF_HAVEVARTYPE
    // (0x80) for strings and variants, FADF_HAVEIID (0x40) for interfaces.
    USHORT features;
  } cases[] = {
      {VT_I1, 1, FADF_HAVEVARTYPE},          {VT_UI1, 1, FADF_HAVEVARTYPE},
      {VT_I2, 2, FADF_HAVEVARTYPE},          {VT_BOOL, 2, FADF_HAVEVARTYPE},
      {VT_I4, 4, FADF_HAVEVARTYPE},          {VT_UINT, 4, FADF_HAVEVARTYPE},
      {VT_R4, 4, FADF_HAVEVARTYPE},          {VT_ERROR, 4, FADF_HAVEVARTYPE},
      {VT_R8, 8, FADF_HAVEVARTYPE},          {VT_CY, 8, FADF_HAVEVARTYPE},
      {VT_DATE, 8, FADF_HAVEVARTYPE},        {VT_UI8, 8, FADF_HAVEVARTYPE},
      {VT_BSTR, sizeof(BSTR), 0x0180},       {VT_VARIANT, sizeof(VARIANT), 0x0880},
      {VT_UNKNOWN, sizeof(void*), 0x0240},   {VT_DISPATCH, sizeof(void*), 0x0440},
  };
  for (const auto& c : cases) {
    ArrayPtr array(SafeArrayCreateVector(c.vt, 0, 2));
    ASSERT_TRUE(array) << c.vt;
    EXPECT_EQ(SafeArrayGetElemsize(array.get()), c.size) << c.vt;
    EXPECT_EQ(array->fFeatures, c.features) << c.vt;
    VARTYPE vt = 0;
    // Interface arrays lack FADF_HAVEVARTYPE, yet they must still report VT_UNKNOWN or
    // VT_DISPATCH, which their kind bit tells apart.
    EXPECT_EQ(SafeArrayGetVartype(array.get(), &vt), S_OK);
    EXPECT_EQ(vt, c.vt);
  }
  GUID iid{};
  ArrayPtr dispatches(SafeArrayCreateVector(VT_DISPATCH, 0, 1));
  // No interface id was set here; creating the array as VT_DISPATCH supplies IID_IDispatch.
  EXPECT_EQ(SafeArrayGetIID(dispatches.get(), &iid), S_OK);
  EXPECT_EQ(iid, IID_IDispatch);

  // Empty and null values, the array and by-reference modifiers, VT_VOID and an undefined code
  // cannot be element types. The creating function returns a pointer, so null is its only sign of
  // failure.
  const VARTYPE not_elements[] = {VT_EMPTY, VT_NULL, VT_ARRAY | VT_I4, VT_BYREF | VT_I4, VT_VOID, 0x0FFF};
  for (VARTYPE bad : not_elements)
    EXPECT_EQ(SafeArrayCreateVector(bad, 0, 1), nullptr) << bad;
}

TEST(SafeArray, SizesAreBoundedBeforeAllocation) {
  SAFEARRAYBOUND big[2] = {{0x10000, 0}, {0x10000, 0}};  // 2^32 doubles
  // A 32-bit product of 0x10000 * 0x10000 would wrap to 0 and pass for an empty array, so the size
  // has to be computed more widely or checked at each step.
  EXPECT_EQ(SafeArrayCreate(VT_R8, 2, big), nullptr);
  // The cube of 2^32 - 1 overflows 64 bits as well. The lower bound keeps the indices valid, since
  // -0x7FFFFFFF + 0xFFFFFFFF - 1 = 0x7FFFFFFF still fits a LONG, so it is the size that gets
  // refused.
  SAFEARRAYBOUND wrapping[3] = {{0xFFFFFFFF, -0x7FFFFFFF}, {0xFFFFFFFF, -0x7FFFFFFF}, {0xFFFFFFFF, -0x7FFFFFFF}};
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 3, wrapping), nullptr);
  // The count fits a LONG here; multiplying by the size of a VARIANT is what makes the request too
  // large.
  EXPECT_EQ(SafeArrayCreateVector(VT_VARIANT, 0, 0x7FFFFFFF), nullptr);
  // An upper bound past the range of LONG could not be indexed.
  EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0x7FFFFFFF, 2), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, big), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);

  // A dimension of size zero makes the whole array empty, however large the others are.
  SAFEARRAYBOUND empty_rows[2] = {{0x7FFFFFFF, 0}, {0, 7}};
  ArrayPtr empty(SafeArrayCreate(VT_R8, 2, empty_rows));
  ASSERT_TRUE(empty);
  LONG upper = 0;
  // With no elements the upper bound lies one below the lower: 7 + 0 - 1 = 6.
  EXPECT_EQ(SafeArrayGetUBound(empty.get(), 2, &upper), S_OK);
  EXPECT_EQ(upper, 6);

  SAFEARRAY* descriptor = nullptr;
  EXPECT_EQ(SafeArrayAllocDescriptor(0, &descriptor), E_INVALIDARG);
  ASSERT_EQ(SafeArrayAllocDescriptor(1, &descriptor), S_OK);
  // A bare descriptor has no usable shape yet: bounds, element size and features must be filled in
  // before its data is allocated. The refusal below leaves it usable, so the same descriptor
  // succeeds once the features agree with the element size.
  descriptor->rgsabound[0] = {4, 0};
  descriptor->cbElements = 4;
  descriptor->fFeatures = FADF_BSTR;  // a BSTR element must be pointer-sized
  EXPECT_EQ(SafeArrayAllocData(descriptor), E_INVALIDARG);
  descriptor->fFeatures = 0;
  EXPECT_EQ(SafeArrayAllocData(descriptor), S_OK);
  EXPECT_EQ(SafeArrayAllocData(descriptor), E_UNEXPECTED);  // the first block would leak
  VARTYPE vt;
  // This descriptor has neither an element-kind bit nor FADF_HAVEVARTYPE, so there is nothing to
  // derive a type from.
  EXPECT_EQ(SafeArrayGetVartype(descriptor, &vt), E_INVALIDARG);
  // Data and descriptor are freed separately and in this order. The first call leaves the
  // descriptor alive with a null data pointer, which the next line reads.
  EXPECT_EQ(SafeArrayDestroyData(descriptor), S_OK);
  EXPECT_EQ(descriptor->pvData, nullptr);
  EXPECT_EQ(SafeArrayDestroyDescriptor(descriptor), S_OK);
}

TEST(SafeArray, LocksGuardDestructionAndResizing) {
  ArrayPtr array(SafeArrayCreateVector(VT_R8, 0, 16));
  ASSERT_TRUE(array);
  double* data = nullptr;
  // Access takes a lock besides returning the pointer; together with the explicit lock below it
  // makes the count of 2.
  ASSERT_EQ(SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(data, array->pvData);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(data[i], 0.0);  // new data is zeroed
  EXPECT_EQ(SafeArrayLock(array.get()), S_OK);
  EXPECT_EQ(array->cLocks, 2u);
  // Every refusal from here to the VariantClear must come before anything is freed, because the
  // array is still used and unlocked afterwards.
  EXPECT_EQ(SafeArrayDestroy(array.get()), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayDestroyData(array.get()), DISP_E_ARRAYISLOCKED);
  SAFEARRAYBOUND bound{4, 0};
  EXPECT_EQ(SafeArrayRedim(array.get(), &bound), DISP_E_ARRAYISLOCKED);
  // This variant borrows the array, and clearing it would destroy the array if the locks did not
  // prevent that. After the refusal its type must still say that it holds one.
  Variant holder;
  holder.vt = VT_ARRAY | VT_R8;
  holder.parray = array.get();
  EXPECT_EQ(VariantClear(&holder), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(holder.vt, VT_ARRAY | VT_R8);
  // Resetting forgets the borrowed pointer without freeing it, so `array` stays the only owner.
  VariantInit(&holder);
  EXPECT_EQ(SafeArrayUnlock(array.get()), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(array.get()), S_OK);
  // Both unlocking calls work on the same counter, and at zero they fail instead of wrapping it
  // round.
  EXPECT_EQ(SafeArrayUnlock(array.get()), E_UNEXPECTED);
  EXPECT_EQ(SafeArrayUnaccessData(array.get()), E_UNEXPECTED);
}

TEST(SafeArray, OwnsCopiesOfStringsInterfacesAndVariants) {
  ArrayPtr strings(SafeArrayCreateVector(VT_BSTR, 0, 2));
  const LONG zero = 0, one = 1;
  {
    Bstr text("first");
    // A string is passed as the BSTR itself, and an interface below as its pointer, not as the
    // address of one. Reading an element does take the address of the receiving variable.
    ASSERT_EQ(SafeArrayPutElement(strings.get(), &zero, text.get()), S_OK);
    BSTR stored = static_cast<BSTR*>(strings->pvData)[0];
    EXPECT_NE(stored, text.get());
  }  // the caller's string is gone; the array keeps its own
  ASSERT_EQ(SafeArrayPutElement(strings.get(), &zero, Bstr("second").get()), S_OK);  // frees "first"
  EXPECT_EQ(SafeArrayPutElement(strings.get(), &one, nullptr), S_OK);                // a null BSTR
  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(strings.get(), &zero, &out), S_OK);
  EXPECT_NE(out, static_cast<BSTR*>(strings->pvData)[0]);
  EXPECT_EQ(Utf8FromBstr(out), "second");
  // Reading made a separate string, which belongs to the caller and must be freed here.
  SysFreeString(out);

  auto object = MakeComObject<PlainObject>();
  ArrayPtr objects(SafeArrayCreateVector(VT_UNKNOWN, 0, 2));
  ASSERT_EQ(SafeArrayPutElement(objects.get(), &zero, object.get()), S_OK);
  ASSERT_EQ(SafeArrayPutElement(objects.get(), &one, object.get()), S_OK);
  // One reference is held by `object` and one by each of the two elements. Reading an element adds
  // a fourth, which the caller releases.
  EXPECT_EQ(RefsOf(object.get()), 3u);
  IUnknown* got = nullptr;
  ASSERT_EQ(SafeArrayGetElement(objects.get(), &one, &got), S_OK);
  EXPECT_EQ(got, object.get());
  EXPECT_EQ(RefsOf(object.get()), 4u);
  got->Release();
  ASSERT_EQ(SafeArrayPutElement(objects.get(), &one, nullptr), S_OK);  // releases the replaced one
  EXPECT_EQ(RefsOf(object.get()), 2u);

  ArrayPtr variants(SafeArrayCreateVector(VT_VARIANT, 0, 2));
  Variant text("in a variant");
  ASSERT_EQ(SafeArrayPutElement(variants.get(), &zero, &text), S_OK);
  Variant holder(static_cast<IUnknown*>(object.get()));
  ASSERT_EQ(SafeArrayPutElement(variants.get(), &one, &holder), S_OK);
  // The four references are `object`, element 0 of `objects`, `holder`, and the copy inside
  // `variants`.
  EXPECT_EQ(RefsOf(object.get()), 4u);
  VARIANT copy;
  ASSERT_EQ(SafeArrayGetElement(variants.get(), &zero, &copy), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(Utf8FromBstr(copy.bstrVal), "in a variant");
  VariantClear(&copy);

  // Destroying the arrays must release what their elements hold: one reference from each takes the
  // count from 4 to 2.
  objects.reset();
  variants.reset();
  EXPECT_EQ(RefsOf(object.get()), 2u);  // the object itself and `holder`
}

TEST(SafeArray, CopyIsDeepAndUnlocked) {
  auto object = MakeComObject<PlainObject>();
  SAFEARRAYBOUND bounds[2] = {{2, 1}, {2, 10}};
  ArrayPtr source(SafeArrayCreate(VT_VARIANT, 2, bounds));
  const LONG a[2] = {1, 10}, b[2] = {2, 11};
  Variant text("x"), unknown(static_cast<IUnknown*>(object.get()));
  ASSERT_EQ(SafeArrayPutElement(source.get(), a, &text), S_OK);
  ASSERT_EQ(SafeArrayPutElement(source.get(), b, &unknown), S_OK);
  // The source is locked to show that copying works on a locked array and that the lock count does
  // not carry over.
  ASSERT_EQ(SafeArrayLock(source.get()), S_OK);

  SAFEARRAY* raw = nullptr;
  ASSERT_EQ(SafeArrayCopy(source.get(), &raw), S_OK);
  ArrayPtr copy(raw);
  EXPECT_EQ(copy->cLocks, 0u);
  EXPECT_EQ(copy->fFeatures, source->fFeatures);
  EXPECT_NE(copy->pvData, source->pvData);
  LONG lower = 0;
  EXPECT_EQ(SafeArrayGetLBound(copy.get(), 2, &lower), S_OK);
  EXPECT_EQ(lower, 10);
  VARIANT* cell = nullptr;
  ASSERT_EQ(SafeArrayPtrOfIndex(copy.get(), a, reinterpret_cast<void**>(&cell)), S_OK);
  EXPECT_EQ(cell->vt, VT_BSTR);
  EXPECT_NE(cell->bstrVal, text.bstrVal);
  EXPECT_EQ(RefsOf(object.get()), 4u);  // object, `unknown`, source, copy
  // The lock must come off before `source` goes out of scope, or its deleter would fail.
  ASSERT_EQ(SafeArrayUnlock(source.get()), S_OK);

  // `raw` still holds the address now owned by `copy`, so the null checked below proves that the
  // call overwrites its output.
  ASSERT_EQ(SafeArrayCopy(nullptr, &raw), S_OK);
  EXPECT_EQ(raw, nullptr);
}

TEST(SafeArray, RedimChangesTheLastDimensionAndFreesWhatFallsOff) {
  ArrayPtr strings(SafeArrayCreateVector(VT_BSTR, 0, 4));
  for (LONG i = 0; i < 4; ++i) {
    Bstr text(std::string(1, static_cast<char>('a' + i)));
    ASSERT_EQ(SafeArrayPutElement(strings.get(), &i, text.get()), S_OK);
  }
  // Resizing keeps elements by position, not by index: cells 0 and 1 survive although their
  // indices become 5 and 6.
  SAFEARRAYBOUND shorter{2, 5};
  ASSERT_EQ(SafeArrayRedim(strings.get(), &shorter), S_OK);  // "c" and "d" are freed (ASan checks)
  LONG lower = 0, upper = 0;
  SafeArrayGetLBound(strings.get(), 1, &lower);
  SafeArrayGetUBound(strings.get(), 1, &upper);
  EXPECT_EQ(lower, 5);
  EXPECT_EQ(upper, 6);
  // Growing back must not revive old pointers: cells 2 to 4 start as null, while "b" is still in
  // cell 1.
  SAFEARRAYBOUND longer{5, 5};
  ASSERT_EQ(SafeArrayRedim(strings.get(), &longer), S_OK);
  auto* cells = static_cast<BSTR*>(strings->pvData);
  EXPECT_EQ(Utf8FromBstr(cells[1]), "b");
  EXPECT_EQ(cells[2], nullptr);
  EXPECT_EQ(cells[4], nullptr);

  // In two dimensions the rows of the last dimension are cut or added whole.
  SAFEARRAYBOUND bounds[2] = {{3, 0}, {2, 0}};
  ArrayPtr grid(SafeArrayCreate(VT_I4, 2, bounds));
  for (LONG i = 0; i < 3; ++i)
    for (LONG j = 0; j < 2; ++j) {
      const LONG index[2] = {i, j};
      // Each value spells out its own indices, (2, 1) holding 21, so an element that moved would
      // show.
      const LONG value = 10 * i + j;
      ASSERT_EQ(SafeArrayPutElement(grid.get(), index, &value), S_OK);
    }
  // The first index varies fastest, so a longer last dimension appends three cells behind the
  // existing six, whose offsets do not change.
  SAFEARRAYBOUND three{3, 0};
  ASSERT_EQ(SafeArrayRedim(grid.get(), &three), S_OK);
  for (LONG i = 0; i < 3; ++i)
    for (LONG j = 0; j < 3; ++j) {
      const LONG index[2] = {i, j};
      LONG value = -1;
      ASSERT_EQ(SafeArrayGetElement(grid.get(), index, &value), S_OK);
      EXPECT_EQ(value, j < 2 ? 10 * i + j : 0) << i << "," << j;
    }
  SAFEARRAYBOUND huge{0x7FFFFFFF, 0};
  // A refused resize must leave the old shape in place, hence the upper bound of 3 - 1 = 2 below.
  EXPECT_EQ(SafeArrayRedim(grid.get(), &huge), E_OUTOFMEMORY);
  SafeArrayGetUBound(grid.get(), 2, &upper);
  EXPECT_EQ(upper, 2);

  grid->fFeatures |= FADF_FIXEDSIZE;
  // The grid already has this shape, so it is the flag that causes the refusal, not the bounds.
  EXPECT_EQ(SafeArrayRedim(grid.get(), &three), E_INVALIDARG);
  grid->fFeatures &= ~FADF_FIXEDSIZE;
}

}  // namespace
}  // namespace lumen
