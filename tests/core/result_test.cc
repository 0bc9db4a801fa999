/*
 * Checks that a Result holds either a value or an error, using small functions that return each
 * kind. Values and failure(...) both convert to the return type, so callers test ok() before they
 * take either side out.
 */
#include "core/result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zidaza::core {
namespace {

Result<std::vector<int>> halves(int n) {
  if (n % 2 != 0) {
    return failure(std::to_string(n) + " is odd");
  }
  return std::vector<int>{n / 2, n / 2};
}

Status even(int n) {
  if (n % 2 != 0) {
    return failure("odd");
  }
  // An empty Status means success, as there is no value to give.
  return {};
}

struct Where {
  int at = 0;
};

Result<int, Where> first_negative(const std::vector<int>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] < 0) {
      return values[i];
    }
  }
  // The error carries data instead of a message, here how many values were searched: {3, 4} gives
  // 2.
  return failure(Where{static_cast<int>(values.size())});
}

TEST(Result, HoldsTheValueOrWhatWentWrong) {
  const Result<std::vector<int>> made = halves(8);
  ASSERT_TRUE(made.ok());
  EXPECT_TRUE(static_cast<bool>(made));
  EXPECT_EQ(*made, (std::vector<int>{4, 4}));
  EXPECT_EQ(made->size(), 2U);

  const Result<std::vector<int>> refused = halves(7);
  EXPECT_FALSE(refused.ok());
  EXPECT_FALSE(static_cast<bool>(refused));
  EXPECT_EQ(refused.error(), "7 is odd");

  EXPECT_TRUE(even(2).ok());
  EXPECT_FALSE(even(3).ok());
  EXPECT_EQ(even(3).error(), "odd");

  // An error of another type than a message.
  EXPECT_EQ(*first_negative({3, -2, -5}), -2);
  const Result<int, Where> none = first_negative({3, 4});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().at, 2);
}

}  // namespace
}  // namespace zidaza::core
