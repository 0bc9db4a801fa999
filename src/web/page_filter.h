// The finder's filter box read for the form: the fields it gives, the
// conditions they cannot show, and a filter refused at once, because it
// cannot be read or because no seed of the whole space passes it.
#ifndef ZIDAZA_WEB_PAGE_FILTER_H
#define ZIDAZA_WEB_PAGE_FILTER_H

#include <string>
#include <string_view>

namespace zidaza::web {

// Returns the JSON object {"ok": whether a search may start, "readable":
// whether `text` reads as a filter, "error": core::filter_error_message, or
// core::impossibility for a filter that no seed passes, else "", "filter":
// the filter in its own words, else "", "fields": {"spheresComparison",
// "spheres", "item", "itemNot", "itemWhere", "key", "keySphere", "rest"}
// as core::field_texts gives them (all "" when it does not read),
// "unshown": a sentence naming the conditions that the fields cannot show,
// else ""}.
std::string filter_form_json(std::string_view text);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_FILTER_H
