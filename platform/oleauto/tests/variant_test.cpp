#include "oleauto/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "oleauto/safearray.h"
#include "oleauto/tests/value_objects.h"

namespace lumen {

void PrintTo(const Variant& v, std::ostream* os) {
  *os << "vt " << v.vt;
  if (v.vt == VT_BSTR) *os << " \"" << v.Utf8() << "\"";
  else if (v.vt == VT_R8 || v.vt == VT_DATE) *os << " " << v.dblVal;
  else if (v.vt == VT_R4) *os << " " << v.fltVal;
  else *os << " " << v.llVal;
}

namespace {

using testing::PlainObject;
using testing::RefsOf;
using testing::ValueObject;

// A variant of an integer-like type: the value sits in the low bytes of llVal.
Variant Of(VARTYPE vt, int64_t value) {
  Variant v;
  v.vt = vt;
  v.llVal = value;
  return v;
}

Variant Text(std::u16string_view text) { return Variant::AdoptBstr(BstrFromUtf16(text)); }

// The address of a temporary, for the source argument.
const VARIANT* Ptr(const Variant& v) { return &v; }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Coercion {
  Variant from;
  VARTYPE to;
  HRESULT hr;
  Variant expected;
  USHORT flags = 0;
};

void Check(const Coercion& c, size_t row) {
  Variant out;
  const HRESULT hr = VariantChangeType(&out, &c.from, c.flags, c.to);
  EXPECT_EQ(hr, c.hr) << "row " << row << ": " << ::testing::PrintToString(c.from) << " -> " << c.to;
  if (SUCCEEDED(c.hr)) {
    EXPECT_EQ(out, c.expected) << "row " << row << ": " << ::testing::PrintToString(c.from) << " -> " << c.to;
  } else {
    EXPECT_EQ(out.vt, VT_EMPTY) << "row " << row;
  }
}

TEST(VariantChangeType, NumbersRoundHalfToEvenAndOverflow) {
  const Coercion cases[] = {
      {2.5, VT_I4, S_OK, 2},
      {3.5, VT_I4, S_OK, 4},
      {-2.5, VT_I4, S_OK, -2},
      {-3.5, VT_I4, S_OK, -4},
      {2.4999, VT_I4, S_OK, 2},
      {2.5000001, VT_I4, S_OK, 3},
      {2147483647.49, VT_I4, S_OK, 2147483647},
      {2147483647.5, VT_I4, DISP_E_OVERFLOW, {}},
      {-2147483648.5, VT_I4, S_OK, Of(VT_I4, -2147483648LL)},
      {-2147483648.51, VT_I4, DISP_E_OVERFLOW, {}},
      {kNaN, VT_I4, DISP_E_OVERFLOW, {}},
      {254.5, VT_UI1, S_OK, Of(VT_UI1, 254)},
      {255.5, VT_UI1, DISP_E_OVERFLOW, {}},
      {-0.5, VT_UI1, S_OK, Of(VT_UI1, 0)},
      {-0.51, VT_UI1, DISP_E_OVERFLOW, {}},
      {Variant(float{1.5f}), VT_I2, S_OK, Of(VT_I2, 2)},
      {32767, VT_I2, S_OK, Of(VT_I2, 32767)},
      {32768, VT_I2, DISP_E_OVERFLOW, {}},
      {-32768, VT_I2, S_OK, Of(VT_I2, -32768)},
      {-1, VT_UI4, DISP_E_OVERFLOW, {}},
      {-1, VT_UI8, DISP_E_OVERFLOW, {}},
      {128, VT_I1, DISP_E_OVERFLOW, {}},
      {-128, VT_I1, S_OK, Of(VT_I1, -128)},
      {Of(VT_UI4, 0xFFFFFFFF), VT_I4, DISP_E_OVERFLOW, {}},
      {Of(VT_UI4, 0xFFFFFFFF), VT_I8, S_OK, Of(VT_I8, 0xFFFFFFFF)},
      {Of(VT_UI8, -1), VT_I8, DISP_E_OVERFLOW, {}},
      {Of(VT_I8, INT64_MIN), VT_R8, S_OK, -9223372036854775808.0},
      {9223372036854775808.0, VT_I8, DISP_E_OVERFLOW, {}},
      {1e39, VT_R4, DISP_E_OVERFLOW, {}},
      {1.5, VT_R4, S_OK, Variant(1.5f)},
      {Of(VT_INT, -7), VT_UINT, DISP_E_OVERFLOW, {}},
      {Of(VT_UINT, 7), VT_INT, S_OK, Of(VT_INT, 7)},
      // Currency is scaled by 10,000 and rounds half to even too.
      {Variant::Currency(25000), VT_I4, S_OK, 2},
      {Variant::Currency(35000), VT_I4, S_OK, 4},
      {Variant::Currency(-25000), VT_I4, S_OK, -2},
      {Variant::Currency(15001), VT_I4, S_OK, 2},
      {Variant::Currency(-1), VT_R8, S_OK, -0.0001},
      {1.23456789, VT_CY, S_OK, Variant::Currency(12346)},
      {0.00005, VT_CY, S_OK, Variant::Currency(0)},
      {123456789.0, VT_CY, S_OK, Variant::Currency(1234567890000LL)},
      {1e15, VT_CY, DISP_E_OVERFLOW, {}},
      {Of(VT_I8, 922337203685478LL), VT_CY, DISP_E_OVERFLOW, {}},
      {-5, VT_CY, S_OK, Variant::Currency(-50000)},
      // Dates are numbers of days within 0100-01-01 .. 9999-12-31.
      {36526.5, VT_I4, S_OK, 36526},
      {Variant::Date(36527.5), VT_I4, S_OK, 36528},
      {36526.25, VT_DATE, S_OK, Variant::Date(36526.25)},
      {3000000.0, VT_DATE, DISP_E_OVERFLOW, {}},
      {-657435.0, VT_DATE, DISP_E_OVERFLOW, {}},
      {-657434.5, VT_DATE, S_OK, Variant::Date(-657434.5)},
  };
  for (size_t i = 0; i < std::size(cases); ++i) Check(cases[i], i);
}

TEST(VariantChangeType, BooleansAreMinusOneAndZero) {
  const Coercion cases[] = {
      {true, VT_I4, S_OK, -1},
      {false, VT_I4, S_OK, 0},
      {true, VT_UI1, S_OK, Of(VT_UI1, 255)},  // the bits of VARIANT_TRUE
      {true, VT_UI2, S_OK, Of(VT_UI2, 65535)},
      {true, VT_R8, S_OK, -1.0},
      {true, VT_CY, S_OK, Variant::Currency(-10000)},
      {true, VT_BSTR, S_OK, "-1"},
      {false, VT_BSTR, S_OK, "0"},
      {true, VT_BSTR, S_OK, "True", VARIANT_ALPHABOOL},
      {false, VT_BSTR, S_OK, "False", VARIANT_ALPHABOOL},
      {true, VT_BSTR, S_OK, "True", VARIANT_LOCALBOOL},
      {5, VT_BOOL, S_OK, true},
      {0, VT_BOOL, S_OK, false},
      {0.1, VT_BOOL, S_OK, true},
      {kNaN, VT_BOOL, S_OK, true},
      {Variant::Currency(1), VT_BOOL, S_OK, true},
      {"True", VT_BOOL, S_OK, true},
      {" false ", VT_BOOL, S_OK, false},
      {"TRUE", VT_BOOL, S_OK, true},
      {"1", VT_BOOL, S_OK, true},
      {"0.0", VT_BOOL, S_OK, false},
      {"-2.5", VT_BOOL, S_OK, true},
      {"yes", VT_BOOL, DISP_E_TYPEMISMATCH, {}},
      {"", VT_BOOL, DISP_E_TYPEMISMATCH, {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) Check(cases[i], i);
}

TEST(VariantChangeType, TextIsParsedAsTheUsLocaleWritesIt) {
  const Coercion cases[] = {
      {"1.5", VT_R8, S_OK, 1.5},
      {"  -1,234.5e1 ", VT_R8, S_OK, -12345.0},
      {".5", VT_R8, S_OK, 0.5},
      {"5.", VT_R8, S_OK, 5.0},
      {"+7", VT_R8, S_OK, 7.0},
      {"$5", VT_R8, S_OK, 5.0},
      {"(3)", VT_I4, S_OK, -3},
      {"4-", VT_I4, S_OK, -4},
      {"1E-3", VT_R8, S_OK, 0.001},
      {"&HFF", VT_I4, S_OK, 255},
      {"&o17", VT_I4, S_OK, 15},
      {"1.5", VT_I4, S_OK, 2},
      {"2.5", VT_I4, S_OK, 2},
      {"3.5", VT_I4, S_OK, 4},
      {"-0.5", VT_I4, S_OK, 0},
      {"99999999999", VT_I4, DISP_E_OVERFLOW, {}},
      {"9223372036854775807", VT_I8, S_OK, Of(VT_I8, INT64_MAX)},
      {"9223372036854775808", VT_I8, DISP_E_OVERFLOW, {}},
      {"18446744073709551615", VT_UI8, S_OK, Of(VT_UI8, -1)},
      {"12345678901234567890123456789012345678901234567890", VT_I8, DISP_E_OVERFLOW, {}},
      {"1e400", VT_R8, DISP_E_OVERFLOW, {}},
      {"1e-400", VT_R8, S_OK, 0.0},
      {"1e400", VT_I4, DISP_E_OVERFLOW, {}},
      {"0.00005", VT_CY, S_OK, Variant::Currency(0)},  // half a unit: even
      {"0.00015", VT_CY, S_OK, Variant::Currency(2)},
      {"1.23456", VT_CY, S_OK, Variant::Currency(12346)},
      {"-922337203685477.5808", VT_CY, S_OK, Variant::Currency(INT64_MIN)},
      {"922337203685477.5808", VT_CY, DISP_E_OVERFLOW, {}},
      {"", VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"   ", VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"abc", VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"1.5.5", VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"1 2", VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"--1", VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"(-1)", VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"(1", VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"1e", VT_R8, DISP_E_TYPEMISMATCH, {}},
      {",1", VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"&H", VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Text(std::u16string_view(u"1\0" u"2", 3)), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Variant(static_cast<const OLECHAR*>(nullptr)), VT_I4, DISP_E_TYPEMISMATCH, {}},  // a null BSTR is ""
  };
  for (size_t i = 0; i < std::size(cases); ++i) Check(cases[i], i);
}

TEST(VariantChangeType, NumbersAreWrittenAsTheUsLocaleWritesThem) {
  const Coercion cases[] = {
      {1.5, VT_BSTR, S_OK, "1.5"},
      {0.1, VT_BSTR, S_OK, "0.1"},
      {-2.25, VT_BSTR, S_OK, "-2.25"},
      {100.0, VT_BSTR, S_OK, "100"},
      {-0.0, VT_BSTR, S_OK, "0"},
      {1.0 / 3.0, VT_BSTR, S_OK, "0.333333333333333"},
      {0.1 + 0.2, VT_BSTR, S_OK, "0.3"},
      {1e20, VT_BSTR, S_OK, "1E+20"},
      {123456789012345678.0, VT_BSTR, S_OK, "1.23456789012346E+17"},
      {123456789012345.0, VT_BSTR, S_OK, "123456789012345"},
      {Variant(1.1f), VT_BSTR, S_OK, "1.1"},
      {Variant(0.3f), VT_BSTR, S_OK, "0.3"},
      {-42, VT_BSTR, S_OK, "-42"},
      {Of(VT_I1, -5), VT_BSTR, S_OK, "-5"},
      {Of(VT_UI1, 200), VT_BSTR, S_OK, "200"},
      {Of(VT_UI8, -1), VT_BSTR, S_OK, "18446744073709551615"},
      {Of(VT_I8, INT64_MIN), VT_BSTR, S_OK, "-9223372036854775808"},
      {Variant::Currency(15000), VT_BSTR, S_OK, "1.5"},
      {Variant::Currency(-1), VT_BSTR, S_OK, "-0.0001"},
      {Variant::Currency(123450000), VT_BSTR, S_OK, "12345"},
      {Variant::Currency(INT64_MIN), VT_BSTR, S_OK, "-922337203685477.5808"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) Check(cases[i], i);
}

TEST(VariantChangeType, DatesAndText) {
  const Coercion cases[] = {
      {Variant::Date(0.0), VT_BSTR, S_OK, "12:00:00 AM"},
      {Variant::Date(36526.0), VT_BSTR, S_OK, "1/1/2000"},
      {Variant::Date(36526.5), VT_BSTR, S_OK, "1/1/2000 12:00:00 PM"},
      {Variant::Date(0.75), VT_BSTR, S_OK, "6:00:00 PM"},
      {Variant::Date(-1.25), VT_BSTR, S_OK, "12/29/1899 6:00:00 AM"},
      {Variant::Date(45000.0 + 13.0 / 24 + 5.0 / 1440 + 9.0 / 86400), VT_BSTR, S_OK, "3/15/2023 1:05:09 PM"},
      {Variant::Date(1e7), VT_BSTR, E_INVALIDARG, {}},
      {"1/1/2000", VT_DATE, S_OK, Variant::Date(36526.0)},
      {"2000-01-01", VT_DATE, S_OK, Variant::Date(36526.0)},
      {"January 1, 2000", VT_DATE, S_OK, Variant::Date(36526.0)},
      {"Saturday, January 1, 2000", VT_DATE, S_OK, Variant::Date(36526.0)},
      {"1 Jan 2000 6:00 PM", VT_DATE, S_OK, Variant::Date(36526.75)},
      {"2000-01-01T18:00:00", VT_DATE, S_OK, Variant::Date(36526.75)},
      {"12:00:00 PM", VT_DATE, S_OK, Variant::Date(0.5)},
      {"12:00 AM", VT_DATE, S_OK, Variant::Date(0.0)},
      {"6 pm", VT_DATE, S_OK, Variant::Date(0.75)},
      {"12/29/1899 6:00:00 AM", VT_DATE, S_OK, Variant::Date(-1.25)},
      {"1/1/99", VT_DATE, S_OK, Variant::Date(36161.0)},
      {"1/1/29", VT_DATE, S_OK, Variant::Date(47119.0)},
      {"2/30/2000", VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"13:00 PM", VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"25:00", VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"1/1/10000", VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"36526", VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"hello", VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"", VT_DATE, DISP_E_TYPEMISMATCH, {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) Check(cases[i], i);

  // The text a date is written as reads back as the same date.
  for (double date : {0.25, 36526.0, 45000.5, -1.75, -657434.0, 2958465.0 + 86399.0 / 86400}) {
    Variant text;
    ASSERT_EQ(VariantChangeType(&text, Ptr(Variant::Date(date)), 0, VT_BSTR), S_OK);
    Variant back;
    ASSERT_EQ(VariantChangeType(&back, &text, 0, VT_DATE), S_OK) << text.Utf8();
    EXPECT_DOUBLE_EQ(back.date, date) << text.Utf8();
  }
}

TEST(VariantChangeType, EmptyNullErrorAndBadTypes) {
  const Coercion cases[] = {
      {Variant(), VT_I4, S_OK, 0},
      {Variant(), VT_R8, S_OK, 0.0},
      {Variant(), VT_BOOL, S_OK, false},
      {Variant(), VT_BSTR, S_OK, ""},
      {Variant(), VT_DATE, S_OK, Variant::Date(0.0)},
      {Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Variant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
      {Variant::Null(), VT_EMPTY, S_OK, {}},
      {Variant::Null(), VT_NULL, S_OK, Variant::Null()},
      {Variant::Missing(), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Variant::Missing(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
      {Variant::Missing(), VT_ERROR, S_OK, Variant::Error(DISP_E_PARAMNOTFOUND)},
      {5, VT_ERROR, DISP_E_TYPEMISMATCH, {}},
      {"5", VT_UNKNOWN, DISP_E_TYPEMISMATCH, {}},
      {5, VARTYPE(VT_BYREF | VT_I4), DISP_E_BADVARTYPE, {}},
      {5, VT_VARIANT, DISP_E_BADVARTYPE, {}},
      {5, VARTYPE(0x0FFF), DISP_E_BADVARTYPE, {}},
      {5, VT_VOID, DISP_E_BADVARTYPE, {}},
      {5, VARTYPE(VT_ARRAY | VT_I4), DISP_E_TYPEMISMATCH, {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) Check(cases[i], i);

  // An empty variant becomes an empty BSTR, not a null one.
  Variant out;
  ASSERT_EQ(VariantChangeType(&out, Ptr(Variant()), 0, VT_BSTR), S_OK);
  EXPECT_NE(out.bstrVal, nullptr);

  VARIANT bad;
  VariantInit(&bad);
  bad.vt = VT_VOID;
  EXPECT_EQ(VariantChangeType(&out, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
  bad.vt = VT_BYREF | VT_EMPTY;
  EXPECT_EQ(VariantChangeType(&out, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeType(nullptr, &out, 0, VT_I4), E_INVALIDARG);
}

TEST(VariantChangeType, ConvertsInPlaceAndLeavesTheTargetOnFailure) {
  Variant v("42");
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);  // the BSTR is freed (ASan would see a leak)
  EXPECT_EQ(v, Variant(42));

  Variant target(7);
  EXPECT_EQ(VariantChangeType(&target, Ptr(Variant("x")), 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(target, Variant(7));
  Variant text("replaced");
  ASSERT_EQ(VariantChangeType(&text, Ptr(Variant(2.5)), 0, VT_BSTR), S_OK);  // the old BSTR is freed
  EXPECT_EQ(text, Variant("2.5"));

  // A reference is read through; converting it in place replaces the reference, not the referent.
  double referent = 2.5;
  Variant ref;
  ref.vt = VT_BYREF | VT_R8;
  ref.pdblVal = &referent;
  ASSERT_EQ(VariantChangeType(&ref, &ref, 0, VT_I4), S_OK);
  EXPECT_EQ(ref, Variant(2));
  EXPECT_EQ(referent, 2.5);
}

TEST(VariantChangeType, ByteArraysAndText) {
  Variant text(u"AB");
  Variant bytes;
  ASSERT_EQ(VariantChangeType(&bytes, &text, 0, VT_ARRAY | VT_UI1), S_OK);
  ASSERT_EQ(SafeArrayGetDim(bytes.parray), 1u);
  ASSERT_EQ(bytes.parray->rgsabound[0].cElements, 4u);
  const auto* data = static_cast<const unsigned char*>(bytes.parray->pvData);
  EXPECT_EQ(data[0], 'A');
  EXPECT_EQ(data[1], 0);
  EXPECT_EQ(data[2], 'B');
  EXPECT_EQ(data[3], 0);

  Variant back;
  ASSERT_EQ(VariantChangeType(&back, &bytes, 0, VT_BSTR), S_OK);
  EXPECT_EQ(back, text);

  // Three bytes make a string of odd byte length.
  Variant odd;
  odd.vt = VT_ARRAY | VT_UI1;
  odd.parray = SafeArrayCreateVector(VT_UI1, 1, 3);
  std::memcpy(odd.parray->pvData, "xyz", 3);
  ASSERT_EQ(VariantChangeType(&back, &odd, 0, VT_BSTR), S_OK);
  EXPECT_EQ(SysStringByteLen(back.bstrVal), 3u);

  Variant doubles;
  doubles.vt = VT_ARRAY | VT_R8;
  doubles.parray = SafeArrayCreateVector(VT_R8, 0, 16);
  EXPECT_EQ(VariantChangeType(&back, &doubles, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&back, &doubles, 0, VT_R8), DISP_E_TYPEMISMATCH);
  Variant copy;
  ASSERT_EQ(VariantChangeType(&copy, &doubles, 0, VT_ARRAY | VT_R8), S_OK);
  EXPECT_NE(copy.parray, doubles.parray);
}

TEST(VariantChangeType, ObjectsGiveTheirDefaultValueOnce) {
  auto object = MakeComObject<ValueObject>(Variant("12"));
  Variant holder(static_cast<IDispatch*>(object.get()));
  Variant out;
  ASSERT_EQ(VariantChangeType(&out, &holder, 0, VT_I4), S_OK);
  EXPECT_EQ(out, Variant(12));
  EXPECT_EQ(object->calls, 1);
  EXPECT_EQ(VariantChangeType(&out, &holder, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(object->calls, 1);

  auto failing = MakeComObject<ValueObject>(Variant(), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(VariantChangeType(&out, Ptr(Variant(static_cast<IDispatch*>(failing.get()))), 0, VT_BSTR),
            DISP_E_TYPEMISMATCH);
  // A default value that is an object again is not followed.
  auto nested = MakeComObject<ValueObject>(Variant(static_cast<IDispatch*>(object.get())));
  EXPECT_EQ(VariantChangeType(&out, Ptr(Variant(static_cast<IDispatch*>(nested.get()))), 0, VT_I4),
            DISP_E_TYPEMISMATCH);

  // Interfaces convert to each other through QueryInterface.
  Variant unknown;
  ASSERT_EQ(VariantChangeType(&unknown, &holder, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(unknown.punkVal, static_cast<IUnknown*>(object.get()));
  Variant dispatch;
  ASSERT_EQ(VariantChangeType(&dispatch, &unknown, 0, VT_DISPATCH), S_OK);
  EXPECT_EQ(dispatch.pdispVal, object.get());
  auto plain = MakeComObject<PlainObject>();
  EXPECT_EQ(VariantChangeType(&dispatch, Ptr(Variant(static_cast<IUnknown*>(plain.get()))), 0, VT_DISPATCH),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&out, Ptr(Variant(static_cast<IUnknown*>(plain.get()))), 0, VT_I4), DISP_E_TYPEMISMATCH);
  out.Clear();
  unknown.Clear();
  dispatch.Clear();
  holder.Clear();
  EXPECT_EQ(RefsOf(object.get()), 2u);  // the test's own and `nested`'s value
  EXPECT_EQ(RefsOf(plain.get()), 1u);
}

TEST(VarConversions, NamedFunctionsAgreeWithTheCoercion) {
  double real = 0;
  EXPECT_EQ(VarR8FromStr(u"1.5", LOCALE_USER_DEFAULT, 0, &real), S_OK);
  EXPECT_EQ(real, 1.5);
  EXPECT_EQ(VarR8FromStr(nullptr, LOCALE_USER_DEFAULT, 0, &real), E_INVALIDARG);
  LONG integer = 0;
  EXPECT_EQ(VarI4FromStr(u"x", LOCALE_USER_DEFAULT, 0, &integer), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VarI4FromR8(2.5, &integer), S_OK);
  EXPECT_EQ(integer, 2);
  EXPECT_EQ(VarI4FromR8(-3.5, &integer), S_OK);
  EXPECT_EQ(integer, -4);
  SHORT small = 0;
  EXPECT_EQ(VarI2FromR8(32767.5, &small), DISP_E_OVERFLOW);
  VARIANT_BOOL flag = 0;
  EXPECT_EQ(VarBoolFromStr(u"False", LOCALE_USER_DEFAULT, 0, &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  DATE date = 0;
  EXPECT_EQ(VarDateFromStr(u"1/1/2000 6:00 PM", LOCALE_USER_DEFAULT, 0, &date), S_OK);
  EXPECT_EQ(date, 36526.75);
  CY cy{};
  EXPECT_EQ(VarCyFromStr(u"1.00005", LOCALE_USER_DEFAULT, 0, &cy), S_OK);
  EXPECT_EQ(cy.int64, 10000);

  const struct {
    HRESULT (*convert)(BSTR*);
    const char* text;
  } texts[] = {
      {[](BSTR* out) { return VarBstrFromBool(VARIANT_TRUE, LOCALE_USER_DEFAULT, 0, out); }, "True"},
      {[](BSTR* out) { return VarBstrFromR8(0.25, LOCALE_USER_DEFAULT, 0, out); }, "0.25"},
      {[](BSTR* out) { return VarBstrFromI4(-7, LOCALE_USER_DEFAULT, 0, out); }, "-7"},
      {[](BSTR* out) { return VarBstrFromCy(CY{.int64 = 12345}, LOCALE_USER_DEFAULT, 0, out); }, "1.2345"},
      {[](BSTR* out) { return VarBstrFromDate(36526.5, LOCALE_USER_DEFAULT, VAR_DATEVALUEONLY, out); }, "1/1/2000"},
      {[](BSTR* out) { return VarBstrFromDate(36526.5, LOCALE_USER_DEFAULT, VAR_TIMEVALUEONLY, out); }, "12:00:00 PM"},
      {[](BSTR* out) { return VarBstrFromDate(0.0, LOCALE_USER_DEFAULT, VAR_DATEVALUEONLY, out); }, "12/30/1899"},
  };
  for (const auto& t : texts) {
    Bstr out;
    EXPECT_EQ(t.convert(out.put()), S_OK) << t.text;
    EXPECT_EQ(out, t.text);
  }
}

TEST(Variant, ClearAndCopyOwnWhatTheyShould) {
  auto object = MakeComObject<PlainObject>();
  {
    Variant a(static_cast<IUnknown*>(object.get()));
    Variant b = a;
    EXPECT_EQ(RefsOf(object.get()), 3u);
    Variant c("text");
    Variant d = c;
    EXPECT_NE(d.bstrVal, c.bstrVal);
    EXPECT_EQ(d, c);
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 1);
    const LONG zero = 0;
    SafeArrayPutElement(array, &zero, c.bstrVal);
    Variant e(array);
    EXPECT_NE(e.parray, array);
    EXPECT_EQ(e.vt, VT_ARRAY | VT_BSTR);
    SafeArrayDestroy(array);
    Variant f = e;
    EXPECT_NE(f.parray, e.parray);
  }
  EXPECT_EQ(RefsOf(object.get()), 1u);

  // A reference is not owned: clearing it leaves the referenced string alone.
  BSTR referent = SysAllocString(u"still here");
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_BSTR;
  ref.pbstrVal = &referent;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
  EXPECT_EQ(copy.pbstrVal, &referent);
  EXPECT_EQ(VariantClear(&ref), S_OK);
  EXPECT_EQ(ref.vt, VT_EMPTY);
  EXPECT_EQ(BstrView(referent), u"still here");
  SysFreeString(referent);

  VARIANT bad;
  VariantInit(&bad);
  bad.vt = VT_ARRAY | VT_EMPTY;
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(bad.vt, VT_ARRAY | VT_EMPTY);
  EXPECT_EQ(VariantCopy(&copy, &bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(Variant, CopyIndReadsThroughReferences) {
  LONG number = 17;
  BSTR text = SysAllocString(u"referenced");
  Variant inner(2.5);
  SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 3);

  Variant by_long;
  by_long.vt = VT_BYREF | VT_I4;
  by_long.plVal = &number;
  Variant by_text;
  by_text.vt = VT_BYREF | VT_BSTR;
  by_text.pbstrVal = &text;
  Variant by_variant;
  by_variant.vt = VT_BYREF | VT_VARIANT;
  by_variant.pvarVal = &inner;
  Variant by_array;
  by_array.vt = VT_BYREF | VT_ARRAY | VT_R8;
  by_array.pparray = &array;

  Variant out;
  ASSERT_EQ(VariantCopyInd(&out, &by_long), S_OK);
  EXPECT_EQ(out, Variant(17));
  ASSERT_EQ(VariantCopyInd(&out, &by_text), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_NE(out.bstrVal, text);
  EXPECT_EQ(out.Utf8(), "referenced");
  ASSERT_EQ(VariantCopyInd(&out, &by_variant), S_OK);
  EXPECT_EQ(out, Variant(2.5));
  ASSERT_EQ(VariantCopyInd(&out, &by_array), S_OK);
  EXPECT_EQ(out.vt, VT_ARRAY | VT_R8);
  EXPECT_NE(out.parray, array);

  // In place: the reference is replaced by a copy of its value.
  ASSERT_EQ(VariantCopyInd(&by_text, &by_text), S_OK);
  EXPECT_EQ(by_text.vt, VT_BSTR);
  EXPECT_NE(by_text.bstrVal, text);

  // A reference to a reference to a variant is refused; so is a null reference.
  Variant twice;
  twice.vt = VT_BYREF | VT_VARIANT;
  twice.pvarVal = &by_variant;
  EXPECT_EQ(VariantCopyInd(&out, &twice), E_INVALIDARG);
  Variant dangling;
  dangling.vt = VT_BYREF | VT_I4;
  EXPECT_EQ(VariantCopyInd(&out, &dangling), E_INVALIDARG);
  VariantInit(&dangling);

  SysFreeString(text);
  SafeArrayDestroy(array);
}

TEST(Variant, OwnerConstructsTheAutomationTypes) {
  EXPECT_EQ(Variant(5).vt, VT_I4);
  EXPECT_EQ(Variant(int16_t{5}).vt, VT_I2);
  EXPECT_EQ(Variant(uint8_t{5}).vt, VT_UI1);
  EXPECT_EQ(Variant(2.0).vt, VT_R8);
  EXPECT_EQ(Variant(true).vt, VT_BOOL);
  EXPECT_EQ(Variant(true).boolVal, -1);
  EXPECT_EQ(Variant(false).boolVal, 0);
  Variant text("caf\xC3\xA9");
  EXPECT_EQ(text.vt, VT_BSTR);
  EXPECT_EQ(BstrView(text.bstrVal), u"caf\u00E9");
  EXPECT_EQ(text.Utf8(), "caf\xC3\xA9");
  EXPECT_EQ(Variant(std::string("s")).vt, VT_BSTR);
  EXPECT_EQ(Variant(Bstr("b")), Variant("b"));
  Variant missing = Variant::Missing();
  EXPECT_EQ(missing.vt, VT_ERROR);
  EXPECT_EQ(missing.scode, DISP_E_PARAMNOTFOUND);

  // Arrays of Variant are arrays of VARIANT, as DISPPARAMS wants them.
  Variant args[2] = {Variant(1), Variant("two")};
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(params.rgvarg[1].vt, VT_BSTR);

  Variant moved = std::move(text);
  EXPECT_EQ(text.vt, VT_EMPTY);
  EXPECT_EQ(moved.Utf8(), "caf\xC3\xA9");
  VARIANT raw;
  VariantInit(&raw);
  ASSERT_EQ(moved.Detach(&raw), S_OK);
  EXPECT_EQ(moved.vt, VT_EMPTY);
  EXPECT_EQ(raw.vt, VT_BSTR);
  Variant adopted;
  ASSERT_EQ(adopted.Attach(&raw), S_OK);
  EXPECT_EQ(raw.vt, VT_EMPTY);
  EXPECT_EQ(adopted.Utf8(), "caf\xC3\xA9");

  Variant number("12.5");
  ASSERT_EQ(number.ChangeType(VT_R8), S_OK);
  EXPECT_EQ(number, Variant(12.5));
  EXPECT_NE(Variant(1), Variant(1.0));
  EXPECT_NE(Variant("a"), Variant("b"));
}

}  // namespace
}  // namespace lumen
