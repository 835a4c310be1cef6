// The pieces of pvx's settings options that the command tests reach only
// in part: the user line of KERNEL.INI text and names in code page 437.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel_directory.h"
#include "pvx/setting_options.h"

namespace {

TEST(SetKernelIniUser, ChangesOnlyTheUserLines) {
  struct Case {
    std::string text, want;
  };
  const Case cases[] = {
      {"", "user = 7\n"},
      {"kind = 1", "kind = 1\nuser = 7\n"},
      {"user = 1\nkind = 1\n", "user = 7\nkind = 1\n"},
      {"  User=3\r\nkind = 1\r\n", "user = 7\r\nkind = 1\r\n"},
      {"; user = 5\n# user = 5\nusers = 2\n", "; user = 5\n# user = 5\nusers = 2\nuser = 7\n"},
      {"user = 1\ntasks = 3\nuser = 2", "user = 7\ntasks = 3\nuser = 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string changed = set_kernel_ini_user(c.text, 7);
    EXPECT_EQ(changed, c.want);
    KernelIni ini = default_kernel_ini();
    parse_kernel_ini(changed, ini);
    EXPECT_EQ(ini.user_number, 7);
  }
}

TEST(Utf8ToCp437, TakesWhatTheScreenShows) {
  struct Case {
    std::string utf8;
    bool good;
    std::string cp437;
  };
  const Case cases[] = {
      {"Plain ASCII ~", true, "Plain ASCII ~"},
      {"Caf\xc3\xa9 \xc3\x84rger \xe2\x96\x91", true, "Caf\x82 \x8e" "rger \xb0"},  // é, Ä, light shade
      {"\xce\xb1\xc3\x9f", true, "\xe0\xe1"},                                      // α and ß
      {"tab\there", false, ""},
      {"del\x7f", false, ""},
      {"\xe6\x97\xa5", false, ""},          // no code-page 437 byte
      {"\xc0\xa1", false, ""},              // an over-long '!'
      {"\xc3", false, ""},                  // cut short
      {"\xc3(", false, ""},                 // not a continuation byte
      {"\xff", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string out = "untouched";
    EXPECT_EQ(utf8_to_cp437(c.utf8, out), c.good);
    EXPECT_EQ(out, c.good ? c.cp437 : "untouched");
  }
}

}  // namespace
