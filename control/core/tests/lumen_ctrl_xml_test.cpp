// The control's XmlUrl property: found by name at its DISPID, and a put reads the configuration into
// the control (the layer count through the MarkupLayers setter). Without a window nothing is opened.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <unistd.h>

#include "com/unknown.h"
#include "control/content/document_file.h"
#include "control/core/lumen_ctrl.h"
#include "net/url_cache.h"
#include "oleauto/types.h"
#include "testing/test_support.h"

namespace lumen::control {
namespace {

TEST(LumenCtrlXml, XmlUrlReadsTheConfigurationIntoTheControl) {
  lumen::testing::TempDir dir;
  const std::string path = dir / "start.xml";
  std::ofstream(path) << "<config><LAYER_INFO><L number=\"3\" name=\"Three\"/><L number=\"700\" name=\"Far\"/>"
                         "</LAYER_INFO><CONFIG_INFO><USER_CHANGELAYER>false</USER_CHANGELAYER></CONFIG_INFO>"
                         "<LOAD_INFO><IMAGE_INFO><URL>http://srv/a.dwg</URL></IMAGE_INFO>"
                         "<MARKUP_INFO><MARKUP_URL>http://srv/a.xcm</MARKUP_URL></MARKUP_INFO></LOAD_INFO></config>";

  lumen::ComPtr<CLumenCtrl> control = lumen::MakeComObject<CLumenCtrl>();
  lumen::ComPtr<IDispatch> dispatch;
  ASSERT_EQ(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  lumen::Bstr name("XmlUrl");
  LPOLESTR names[] = {name.get()};
  DISPID dispid = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid), S_OK);
  EXPECT_EQ(dispid, 3);

  control->SetXmlUrl(path);
  EXPECT_EQ(control->GetXmlUrl(), path);
  EXPECT_EQ(control->GetMarkupLayers(), 701);
  EXPECT_EQ(control->GetMarkupLayerName(3), "Three");
  EXPECT_EQ(control->GetMarkupLayerName(700), "Far");
  EXPECT_EQ(control->GetMarkupLayerName(699), "Markup Layer 700");
  EXPECT_EQ(control->GetMarkupLayerChange(), 0);
  EXPECT_EQ(control->State.XmlConfigActive, 1);
  EXPECT_EQ(control->State.XmlDocumentUrl, "http://srv/a.dwg");

  // A location that cannot be read leaves the reset: nothing to open, not active.
  control->SetXmlUrl(dir / "missing.xml");
  EXPECT_EQ(control->State.XmlConfigActive, 0);
  EXPECT_EQ(control->State.XmlDocumentUrl, "");
  EXPECT_EQ(control->GetMarkupLayers(), 701);
}

// A document of the configuration that came from a server on its own port leaves no copy behind.
TEST(LumenCtrlXml, ConfiguredUrlDocumentsLeaveTheCacheByTheirOwnUrl) {
  lumen::testing::TempDir cache_home;
  lumen::testing::ScopedEnv cache_env("XDG_CACHE_HOME", cache_home.path().c_str());
  const std::string url = "http://Docs.example.com:8080/plans/a.dwg";
  std::string key, other_key;
  ASSERT_TRUE(lumen::net::UrlCacheKey(url, &key));
  ASSERT_TRUE(lumen::net::UrlCacheKey("http://docs.example.com/plans/a.dwg", &other_key));
  for (const std::string& k : {key, other_key}) {
    int fd = -1;
    std::string copy;
    DWORD error = 0;
    ASSERT_TRUE(lumen::net::CreateCacheFile(k, &fd, &copy, &error)) << error;
    close(fd);
    ASSERT_TRUE(lumen::net::CommitCacheEntry(k, copy, &error)) << error;
  }
  CControlState state;
  state.XmlConfigActive = 1;
  auto* document = new CDocumentFile;
  document->SetOwner(&state);
  document->Path = url;
  delete document;
  lumen::net::CacheEntry entry;
  EXPECT_FALSE(lumen::net::FindCacheEntry(key, &entry));
  // The same path on the default port is another server's copy and stays.
  EXPECT_TRUE(lumen::net::FindCacheEntry(other_key, &entry));
}

}  // namespace
}  // namespace lumen::control
