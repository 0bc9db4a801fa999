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
// the filter in its own words, else "", "fields": the texts of the fields
// as core::field_texts gives them, in the order that zidaza_filter takes
// them (spheres' comparison, spheres, item, "!" or "", where, key item, its
// sphere; all "" when it does not read), "rest": the conditions that the
// fields cannot show, in the filter's own words,
// "unshown": a sentence naming the conditions that the fields cannot show,
// else ""}.
std::string filter_form_json(std::string_view text);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_FILTER_H
