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

TEST(HexColorTest, TrimsUnicodeWhiteSpaceAndCountsCharacters) {
  struct Case {
    const char* text;
    std::uint32_t colour;
  };
  const Case cases[] = {
      // Seven characters (eight bytes): the opaque alpha goes in front, the space is trimmed.
      {"3E66B9\u00A0", 0xFF3E66B9u},
      {"3E66B9\uFEFF", 0xFF3E66B9u},
      {"\u3000#3E66B9\u2029", 0x003E66B9u},
      {"\u2000\u200A\u1680\u205F\u202F\u0085 ABC \t\r\n\u2028", 0x00000ABCu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexColor::fromHex(c.text).value, c.colour) << c.text;
  }
  // Not white space to the platform: a zero-width space, a damaged byte, a NUL.
  for (std::string text :
       {std::string("\u200B3E66B9"), std::string("3E66B9\xC2"), std::string("3E66B9\0", 7)}) {
    EXPECT_THROW(HexColor::fromHex(text), FormatException) << text;
  }
  // A character beyond the Basic Multilingual Plane counts twice: five characters make six units.
  try {
    HexColor::fromHex("\U0001F6001234");
    ADD_FAILURE() << "an emoji is no digit";
  } catch (const FormatException& e) {
    EXPECT_EQ(e.source(), std::string("ff\U0001F6001234"));
  }
}

TEST(HexColorTest, TextThatIsNotBase16Fails) {
  for (const char* text :
       {"blue", "", "#", "#12 34", "0x3E66B9", "#GGGGGG", "#11223344556677889"}) {
    EXPECT_THROW(HexColor::fromHex(text), FormatException) << text;
  }
}

}  // namespace
}  // namespace velk
