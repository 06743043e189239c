// Web pages and the desktop's form of sharing.
#include <gtest/gtest.h>

#include "game/menus/desktop_share_bridge.h"
#include "game/menus/menu_links.h"
#include "menu_world.h"

namespace {

using Strings = std::vector<std::string>;

// An address gets through only if it starts with a plain web scheme; the request log is the
// evidence, since a refused address leaves it empty.
TEST(WebPages, OnlyPlainHttpAndHttpsAddressesReachTheDevice) {
  menus_test::MenuWorld w;
  for (const char* good : {"https://store.example.com/apps?id=1", "http://example.com"}) {
    // Emptied for each address, so the comparison below covers that address's request alone.
    w.requests().log.clear();
    game::openWebPage(good);
    EXPECT_EQ(w.requests().log, Strings{"url " + std::string(good)});
  }
  // Refused are an empty string, a scheme with no host, other schemes, and web addresses with a
  // space or a line break in them. The last one begins with a space, so the scheme has to stand at
  // the very first character.
  for (const char* bad : {"", "https://", "file:///etc/passwd", "javascript:alert(1)", "https://a.com/x; rm -rf ~",
                          "https://a.com/\nx", "ftp://example.com", " https://example.com"}) {
    w.requests().log.clear();
    game::openWebPage(bad);
    EXPECT_TRUE(w.requests().log.empty()) << bad;
  }
}

TEST(WebPages, TheConfiguredAddressesAreWebAddresses) {
  menus_test::MenuWorld w;  // finds the assets
  const auto& links = game::MenuLinks::get();
  // rfind with position 0 can match only at the start, so this is a prefix test; plain http would
  // fail it.
  for (const std::string* a : {&links.storePage, &links.makerPage, &links.privacyPage})
    EXPECT_EQ(a->rfind("https://", 0), 0u) << *a;
}

TEST(DesktopShare, PutsSubjectAndTextOnTheClipboardAndSaysSo) {
  menus_test::MenuWorld w;
  game::DesktopShareBridge().share("Castles", "Come and play", "Share Via");
  // The clipboard comes first, and the notice repeats the copied text under a line made from the
  // share title.
  EXPECT_EQ(w.requests().log,
            (Strings{"clipboard Castles\nCome and play", "notice Share Via: copied to the clipboard\nCastles\nCome and play"}));
}

}  // namespace
