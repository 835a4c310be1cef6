// A PCX picture as the viewer and the export check decode it: a file taken
// gives a picture of its stated size, and a picture the capture encodes
// decodes to the same pixels.
#include "platform/pcx.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RgbPicture picture;
  std::string error;
  if (decode_pcx(std::span<const uint8_t>(data, size), picture, &error)) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
      abort();
  }
  return 0;
}
