// The viewer: a captured screen shown through the PCX kit until a key, and
// the messages for a missing or damaged picture.
#include "grabber_fixture.h"
#include "platform/pcx.h"
#include "platform/pcx_kit.h"

namespace {

using headless::Script;

std::vector<uint8_t> small_picture() {
  std::vector<uint8_t> indexes(64 * 32);
  for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<uint8_t>(i % 16);
  return encode_pcx_16(64, 32, indexes, PC_COLOURS);
}

TEST_F(GrabberTest, ViewShowsThePictureUntilAKey) {
  write_database({image_record("EDIT", "Shot", 1, 3)});
  write_host_file(work("GRAB0003.001"), small_picture());
  run(Script().key("Enter").key("F2"));
  ASSERT_TRUE(pcx_kit_in_graphics()) << pcx_kit_last_error();
  EXPECT_EQ(pcx_kit_last_picture().width, 64);
  EXPECT_EQ(pcx_kit_last_picture().height, 32);
  EXPECT_EQ(pcx_kit_last_picture().at(5, 0), PC_COLOURS[5]);

  run(Script().key("Enter").key("F2").key("Space"));
  EXPECT_FALSE(pcx_kit_in_graphics());
  EXPECT_TRUE(headless::screen_contains("001)  Shot"));  // the text screen is back
}

TEST_F(GrabberTest, MissingAndDamagedPicturesAreReported) {
  write_database({image_record("EDIT", "Gone", 1, 3), image_record("EDIT", "Broken", 2, 4)});
  run(Script().key("Enter").key("F2"));
  EXPECT_TRUE(headless::screen_contains("Could not find image file for 'Gone'."));
  std::vector<uint8_t> damaged = small_picture();
  damaged.resize(200);  // the picture data ends early
  write_host_file(work("GRAB0004.001"), damaged);
  run(Script().key("Enter").key("Down").key("F2"));
  EXPECT_FALSE(pcx_kit_in_graphics());
  EXPECT_TRUE(headless::screen_contains("Unable to view image!"));
  EXPECT_TRUE(headless::screen_contains("002)  Broken"));
}

}  // namespace
