/*
 * Checks ListView, a read-only list: compile-time checks that elements cannot be assigned through
 * it, its bracketed text form, its element-wise equality and hash, and copies that share one list
 * while toVector hands out a separate vector.
 */
#include "module/src/utils/list_view.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace velk {
namespace {

// Nothing can be written through a view: elements are const and there is no way to add.
static_assert(
    !std::is_assignable_v<decltype(std::declval<ListView<std::string>&>()[0]), std::string>);
// Dereferencing an iterator must also yield something that cannot be assigned, not just
// operator[].
static_assert(!std::is_assignable_v<decltype(*std::declval<ListView<int>&>().begin()), int>);

TEST(ListViewTest, TextFormListsElementsInBrackets) {
  std::ostringstream out;
  out << ListView<std::string>({"a", "b c"});
  EXPECT_EQ(out.str(), "[a, b c]");
  // An empty view prints only the brackets.
  EXPECT_EQ(ListView<int>().toString(), "[]");
  EXPECT_EQ(ListView<int>({1, -2}).toString(), "[1, -2]");
}

TEST(ListViewTest, EqualityAndHashFollowTheElementsInOrder) {
  const ListView<std::string> ab({"a", "b"});
  EXPECT_EQ(ab, ListView<std::string>({"a", "b"}));
  EXPECT_EQ(ab.hash(), ListView<std::string>({"a", "b"}).hash());
  EXPECT_NE(ab, ListView<std::string>({"b", "a"}));
  EXPECT_NE(ab, ListView<std::string>({"a"}));
  // For these two orders the hashes differ, so the hash depends on position and not just on which
  // elements are present.
  EXPECT_NE(ab.hash(), ListView<std::string>({"b", "a"}).hash());
}

TEST(ListViewTest, CopiesShareTheListAndOutOfRangeReadsThrow) {
  const ListView<int> list({1, 2, 3});
  const ListView<int> copy = list;
  EXPECT_TRUE(copy.sharesListWith(list));
  std::vector<int> changed = copy.toVector();
  // Growing the vector from toVector leaves the shared list at three elements.
  changed.push_back(4);
  EXPECT_EQ(list.size(), 3u);
  // With three elements the valid indices are 0 to 2, so index 3 must throw.
  EXPECT_THROW(list.at(3), std::out_of_range);
}

}  // namespace
}  // namespace velk
