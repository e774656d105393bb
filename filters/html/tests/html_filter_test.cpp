// HTML recognition: the tag table, the scan of the first bytes, and the filter as the engine sees it.
#include <gtest/gtest.h>

#include "com/activation.h"
#include "engine/document_tree/testing/server_registration.h"
#include "html_reader.h"
#include "interfaces/kv_document_tree.h"
#include "oleauto/bstr.h"
#include "oleauto/variant.h"
#include "testing/test_support.h"

namespace lumen {
namespace {

bool Html(const std::string& text) {
  ComPtr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  ULONG written = 0;
  stream->Write(text.data(), static_cast<ULONG>(text.size()), &written);
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  return html::IsHtml(stream.get(), text.size());
}

TEST(HtmlTags, TheTableAnswersByNameWithoutRegardToCase) {
  struct Case {
    const char* text;
    int code;
  } cases[] = {{"a", 8},          {"TITLE", 1},     {"Head", 54},     {"body", 56},  {"html", 58},      {"s", 36},
               {"strike", 36},    {"meta", 66},     {"td width=3", 49}, {"br\n", 40}, {"!DOCTYPE html", -1},
               {"abbr", -1},      {"", -1},         {"h7", -1}};
  for (const Case& c : cases) EXPECT_EQ(html::TagCode(c.text), c.code) << c.text;
}

TEST(HtmlScan, DecidingTagsOrFiveOthersBeforeAControlCharacter) {
  struct Case {
    std::string text;
    bool html;
    const char* why;
  } cases[] = {
      {"<>", false, "two bytes are never HTML"},
      {"<html>", true, "an html tag"},
      {"plain words then </title> and more", true, "a closing title counts, its / dropped"},
      {"<HEAD>x", true, "head"},
      {"<b><b><b><b> four bold tags", false, "four other tags are not enough"},
      {"<b><b><b><b><b> five bold tags", true, "five are"},
      {"<!DOCTYPE html PUBLIC> <p> text", false, "the declaration counts for nothing"},
      {"plain\ftext <html>", false, "a form feed first"},
      {std::string("plain\0text <html>", 17), false, "a NUL first"},
      {"line one\r\n\tline two <body>", true, "CR, LF and tab are passed over"},
      {std::string(1020, 'x') + "<html>", true, "a tag that starts inside the scan is read to its end"},
      {std::string(1030, 'x') + "<html>", false, "past the first 1022 bytes nothing counts"},
      {"<" + std::string(97, 'q') + "body> text", false, "a tag is kept to 98 characters: this one names nothing"},
      {"some text <html", true, "a tag the file ends in still counts"},
  };
  for (const Case& c : cases) EXPECT_EQ(Html(c.text), c.html) << c.why;
}

class HtmlFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_LINNET_PATH});
    ASSERT_EQ(CreateInstanceByProgID(kv::kDocumentProgId, CLSCTX_INPROC_SERVER, &document_), S_OK);
  }
  void TearDown() override { document_->Close(); }

  HRESULT Open(const std::string& text) {
    const std::string path = dir_ / "page.txt";
    testing::WriteText(path, text);
    Variant source(path);
    return document_->Open(&source, nullptr);
  }

  testing::TempDir dir_;
  ComPtr<IKvDocument> document_;
};

TEST_F(HtmlFilter, AnHtmlDocumentGetsItsTypeAndAContentsNodeButNoNodes) {
  ASSERT_EQ(Open("<html><head><title>Pump</title></head><body>text</body></html>"), S_OK);
  Variant type, format;
  Bstr docType("DocType"), formatName("Format");
  ASSERT_EQ(document_->GetAttribute(docType.get(), nullptr, &type), S_OK);
  EXPECT_EQ(type.vt, VT_I4);
  EXPECT_EQ(type.lVal, 1);
  ASSERT_EQ(document_->GetAttribute(formatName.get(), nullptr, &format), S_OK);
  EXPECT_EQ(format.Utf8(), "HTML");

  ComPtr<IDispatch> child;
  ASSERT_EQ(document_->GetChild(Variant("Contents"), nullptr, nullptr, child.put()), S_OK);
  ComPtr<IKvContents> contents;
  ASSERT_EQ(child.As(&contents), S_OK);
  Variant total;
  Bstr totalName("TotalNodes");
  EXPECT_TRUE(FAILED(contents->GetAttribute(totalName.get(), nullptr, &total))) << "no TotalNodes";
  ComPtr<IKvChildren> top;
  document_.As(&top);
  EXPECT_EQ(top->RemoveChild(Variant("Contents")), E_ACCESSDENIED) << "the contents node is protected";

  ComPtr<IDispatch> node;
  EXPECT_EQ(contents->GetNode(Variant(), VARIANT_TRUE, node.put()), E_FAIL);
  EXPECT_FALSE(node);
  ComPtr<IKvChildren> children;
  contents.As(&children);
  LONG count = -1;
  children->ChildCount(&count);
  EXPECT_EQ(count, 0) << "GetNode touches nothing";
}

TEST_F(HtmlFilter, PlainTextIsNoDocumentOfIts) {
  EXPECT_EQ(Open("Just a few words of plain text, and <b>one</b> tag.\n"), E_FAIL);
  LONG count = -1;
  document_->get_AttributeCount(&count);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace lumen
