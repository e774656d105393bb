#include "control/output/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace lumen::control {
namespace {

std::string Encode(const std::string& data, int flags = 0) {
  std::string out(static_cast<size_t>(Base64EncodedLength(static_cast<int>(data.size()), flags)), '\0');
  int length = -1;
  EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()), out.data(),
                         &length, flags),
            1);
  EXPECT_LE(length, static_cast<int>(out.size()));
  out.resize(static_cast<size_t>(length));
  return out;
}

std::string Decode(const std::string& text) {
  std::vector<uint8_t> out(text.size() * 3 / 4 + 1);
  int count = -1;
  EXPECT_EQ(Base64Decode(text.data(), static_cast<int>(text.size()), out.data(), &count), 1);
  return std::string(out.begin(), out.begin() + count);
}

TEST(Base64Test, Vectors) {
  EXPECT_EQ(Encode("abc"), "YWJj");
  EXPECT_EQ(Encode("ab"), "YWI=");
  EXPECT_EQ(Encode("ab", kBase64NoPadding), "YWI");
  EXPECT_EQ(Encode("a"), "YQ==");
  EXPECT_EQ(Encode(""), "");
  std::string line = Encode(std::string(57, 'x'));
  EXPECT_EQ(line.size(), 78u);
  EXPECT_EQ(line.substr(76), "\r\n");
  std::string more = Encode(std::string(58, 'x'));
  EXPECT_EQ(more.size(), 82u);
  EXPECT_EQ(more.substr(0, 78), line);
  EXPECT_EQ(Encode(std::string(58, 'x'), kBase64NoLineBreaks).size(), 80u);

  EXPECT_EQ(Base64CharValue('A'), 0);
  EXPECT_EQ(Base64CharValue('z'), 51);
  EXPECT_EQ(Base64CharValue('9'), 61);
  EXPECT_EQ(Base64CharValue('+'), 62);
  EXPECT_EQ(Base64CharValue('/'), 63);
  EXPECT_EQ(Base64CharValue('='), -1);

  EXPECT_EQ(Decode("YWJj"), "abc");
  EXPECT_EQ(Decode("YW\r\nI="), "ab");
  EXPECT_EQ(Decode("YWI"), "ab");
  EXPECT_EQ(Decode("YWJjZ"), "abc");  // one leftover character adds no byte
  EXPECT_EQ(Decode(" Y W J j "), "abc");

  int length = 0;
  EXPECT_EQ(Base64Encode(nullptr, 1, nullptr, &length, 0), 0);
  EXPECT_EQ(Base64Decode("x", -1, nullptr, &length), 0);
}

TEST(Base64Test, AgreesWithCoreutilsAfterItsLineBreaksBecomeOurs) {
  lumen::testing::TempDir dir;
  for (int size : {0, 1, 2, 3, 56, 57, 58, 59, 60, 113, 114, 115, 1000, 16384}) {
    std::string data;
    for (int i = 0; i < size; ++i) data.push_back(static_cast<char>((i * 131 + 7) ^ (i >> 3)));
    lumen::testing::WriteText(dir / "data", data);
    auto result = lumen::testing::RunCommand({"base64", "-w", "76", dir / "data"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Ours: CR LF between lines; the final break only after a last full line of whole groups.
    std::string expected;
    for (char c : result.out) {
      if (c == '\n') expected += "\r\n";
      else expected.push_back(c);
    }
    bool ends_with_break = size > 0 && size % 57 == 0;
    if (!ends_with_break && expected.size() >= 2) expected.resize(expected.size() - 2);
    std::string ours = Encode(data);
    EXPECT_EQ(ours, expected) << size;
    EXPECT_EQ(Decode(ours), data) << size;

    std::string flat = result.out;
    std::erase(flat, '\n');
    EXPECT_EQ(Encode(data, kBase64NoLineBreaks), flat) << size;
  }
}

}  // namespace
}  // namespace lumen::control
