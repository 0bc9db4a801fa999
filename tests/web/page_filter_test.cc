#include "web/page_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace zidaza::web {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The box's filter gives the fields, says what they cannot show, and is
// refused at once when it cannot be read or when no seed passes it.
TEST(FilterForm, GivesTheFieldsOrWhyNoSearchStarts) {
  const std::string shown = filter_form_json(" 7@g03 , spheres>=4,attempts>=300");
  EXPECT_TRUE(contains(shown, "\"ok\": true")) << shown;
  EXPECT_TRUE(contains(shown, "\"filter\": \"7@g3,spheres>=4,attempts>=300\"")) << shown;
  EXPECT_TRUE(contains(shown, "\"fields\": [\n    \">=\",\n    \"4\",\n    \"7\",\n"
                              "    \"\",\n    \"g3\",\n    \"\",\n    \"\"\n  ],\n"
                              "  \"rest\": \"attempts>=300\""))
      << shown;
  EXPECT_TRUE(contains(shown,
                       "\"unshown\": \"The fields above cannot show attempts>=300: the filter "
                       "keeps it.\""))
      << shown;

  const std::string impossible = filter_form_json("spheres=1");
  EXPECT_TRUE(contains(impossible, "\"ok\": false,\n  \"readable\": true")) << impossible;
  EXPECT_TRUE(contains(impossible,
                       "\"error\": \"no seed passes spheres=1: every seed has 3 to "
                       "5 spheres, with or without more upgrades\""))
      << impossible;

  const std::string unread = filter_form_json("7@x");
  EXPECT_TRUE(contains(unread, "\"ok\": false,\n  \"readable\": false")) << unread;
  EXPECT_TRUE(contains(unread, "\"error\": \"cannot read the filter word \\\"7@x\\\"")) << unread;
  EXPECT_TRUE(contains(unread, "\"filter\": \"\"")) << unread;
}

}  // namespace
}  // namespace zidaza::web
