#include "module/src/utils/hex_color.h"

#include <gtest/gtest.h>

#include "module/src/utils/exception.h"

namespace velk {
namespace {

TEST(HexColorTest, ReadsColourTexts) {
  EXPECT_EQ(HexColor::fromHex("#3E66B9").value, 0xFF3E66B9u);
  EXPECT_EQ(HexColor::fromHex("3E66B9").value, 0xFF3E66B9u);
  EXPECT_EQ(HexColor::fromHex("#803E66B9").value, 0x803E66B9u);
  EXPECT_EQ(HexColor::fromHex("#FFF").value, 0x00000FFFu);
  EXPECT_EQ(HexColor::fromHex("3E#66B9").value, 0xFF3E66B9u);
  EXPECT_EQ(HexColor::fromHex("#1FF3E66B9").value, 0xFF3E66B9u) << "the lowest 32 bits";
  EXPECT_EQ(HexColor::fromHex("-1").value, 0xFFFFFFFFu) << "a sign is allowed";
}

TEST(HexColorTest, TextThatIsNotBase16Fails) {
  for (const char* text :
       {"blue", "", "#", "#12 34", "0x3E66B9", "#GGGGGG", "#11223344556677889"}) {
    EXPECT_THROW(HexColor::fromHex(text), FormatException) << text;
  }
}

}  // namespace
}  // namespace velk
