// The " Editor Setup " form: F9 checks the margins and the tab width in
// order, each refusal keeping the form open with its message; accepted
// values reach the settings, F10 and Esc leave every setting as it was.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_config.h"
#include "editor_deletions_fixture.h"

namespace {

class EditorSetupFormTest : public EditorDocumentTest {
 protected:
  // Keys from the first field; "Tab*n" stands for n Tabs.
  static headless::Script keys(const std::string& names) {
    headless::Script s;
    std::size_t at = 0;
    while (at < names.size()) {
      std::size_t end = names.find(' ', at);
      const std::string name = names.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (name.rfind("Tab*", 0) == 0) {
        for (int i = std::stoi(name.substr(4)); i > 0; --i) s.key("Tab");
      } else if (name.size() > 1 && name.find_first_not_of("0123456789") == std::string::npos) {
        s.text(name);
      } else if (!name.empty()) {
        s.key(name);
      }
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return s;
  }
};

// Fields: backup mode, edit, indent, wrap, left margin, right margin, tab width.
TEST_F(EditorSetupFormTest, F9ChecksTheMarginsAndTheTabWidth) {
  struct Case {
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {"Tab*4 60 Tab 60 F9", "Left margin must be less than right margin!"},
      {"Tab*4 70 F9", "Left margin must be less than right margin!"},  // against the right margin 60
      {"Tab*5 513 F9", "Invalid right margin! Range is 1 to 512."},
      {"Tab*4 0 F9", "Invalid left margin! Range is 1 to 511."},
      {"Tab*6 0 F9", "Tab width must be at least 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    open_document(keys(c.keys), "text", 1, 0);
    const EditorConfig before = ed.config;
    run_until_script_ends([] { editor_setup(); });
    EXPECT_TRUE(headless::screen_contains(c.message));
    EXPECT_TRUE(headless::screen_contains(" Editor Setup "));
    EXPECT_EQ(ed.config.left_margin, before.left_margin);
    EXPECT_EQ(ed.config.right_margin, before.right_margin);
    EXPECT_EQ(ed.config.tab_width, before.tab_width);
  }
}

TEST_F(EditorSetupFormTest, AcceptedValuesReachTheSettingsAndCancelKeepsThem) {
  struct Case {
    const char* keys;
    int16_t backup, insert, left, right, tab;  // 0-based margins
  };
  const Case cases[] = {
      {"Right Right Tab Right Tab*3 5 Tab 512 Tab 8 F9", BACKUP_INCREMENTAL, 0, 4, 511, 8},
      {"Tab*6 0 F9 Enter 3 F9", BACKUP_NONE, 1, 0, 59, 3},  // refused, then mended: the form stayed open
      {"Tab*4 10 Tab 70 F10", BACKUP_NONE, 1, 0, 59, 4},
      {"Right Tab*4 10 Tab 70 Esc", BACKUP_NONE, 1, 0, 59, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    open_document(keys(c.keys), "text", 1, 0);
    editor_setup();
    EXPECT_EQ(ed.config.backup_mode, c.backup);
    EXPECT_EQ(ed.config.insert, c.insert);
    EXPECT_EQ(ed.config.left_margin, c.left);
    EXPECT_EQ(ed.config.right_margin, c.right);
    EXPECT_EQ(ed.config.tab_width, c.tab);
    EXPECT_FALSE(headless::screen_contains(" Editor Setup "));
  }
}

}  // namespace
