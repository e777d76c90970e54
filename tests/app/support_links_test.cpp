// The two link targets handed to the desktop.
#include "app/support_links.h"

#include <gtest/gtest.h>

namespace {

// Each row checks that the site name is placed in the Site query parameter: non-ASCII characters
// appear as percent-encoded UTF-8 bytes and ASCII names pass through unchanged. The number goes
// into uin exactly as given.
TEST(SupportLinksTest, ChatLinkCarriesTheSiteNameAsPercentEncodedUtf8) {
  struct TRow {
    const char* name;
    const char* number;
    const char* site;
    const char* encoded;
  };
  const TRow rows[] = {
      {"Chinese name", "12345", "Quarmo玻璃软件",
       "tencent://message/?uin=12345&Site=Quarmo%E7%8E%BB%E7%92%83%E8%BD%AF%E4%BB%B6&Menu=yes"},
      {"ASCII name", "800012345", "Quarmo",
       "tencent://message/?uin=800012345&Site=Quarmo&Menu=yes"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    const QUrl link = ChatLink(row.number, row.site);
    EXPECT_TRUE(link.isValid());
    EXPECT_EQ(link.scheme(), "tencent");
    EXPECT_EQ(link.toEncoded().toStdString(), row.encoded);
  }
}

// The link must have an empty path, so the encoded form ends at the host with no trailing slash.
TEST(SupportLinksTest, WebLinkIsTheBareHostWithTheHttpScheme) {
  const QUrl link = WebSiteLink("www.quarmo.com");
  EXPECT_TRUE(link.isValid());
  EXPECT_EQ(link.toEncoded().toStdString(), "http://www.quarmo.com");
  EXPECT_EQ(link.host(), "www.quarmo.com");
  EXPECT_TRUE(link.path().isEmpty());
}

}  // namespace
