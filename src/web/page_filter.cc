#include "web/page_filter.h"

#include "core/json_writer.h"
#include "core/seed_filter.h"

namespace zidaza::web {

std::string filter_form_json(std::string_view text) {
  const core::FilterReading reading = core::read_filter(text);
  const std::string impossible = reading.filter ? core::impossibility(*reading.filter) : "";
  const core::FieldTexts fields =
      reading.filter ? core::field_texts(*reading.filter) : core::FieldTexts{};
  core::JsonWriter json;
  json.begin_object();
  json.key("ok");
  json.boolean(reading.filter.has_value() && impossible.empty());
  json.key("readable");
  json.boolean(reading.filter.has_value());
  json.key("error");
  json.string(!reading.filter ? core::filter_error_message(text, reading.error) : impossible);
  json.key("filter");
  json.string(reading.filter ? core::filter_text(*reading.filter) : "");
  // In the order that zidaza_filter takes the fields.
  json.key("fields");
  json.begin_list();
  for (const std::string* value :
       {&fields.spheres_comparison, &fields.spheres, &fields.item, &fields.item_not,
        &fields.item_where, &fields.key, &fields.key_sphere}) {
    json.string(*value);
  }
  json.end_list();
  json.key("rest");
  json.string(fields.rest);
  json.key("unshown");
  json.string(fields.rest.empty()
                  ? ""
                  : "The fields above cannot show " + fields.rest + ": the filter keeps it.");
  json.end_object();
  return json.text();
}

}  // namespace zidaza::web
