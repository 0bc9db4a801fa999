#include "web/page_names.h"

#include <cstddef>

#include "core/spoiler_rows.h"
#include "web/page_json.h"

namespace zidaza::web {
namespace {

void append_entry(std::string& out, std::string_view key, int number, const std::string& label,
                  const std::string& note) {
  out.append("{");
  append_json_string(out, key);
  out.append(":" + std::to_string(number) + ",\"label\":");
  append_json_string(out, label);
  out.append(",\"note\":");
  append_json_string(out, note);
  out.append("}");
}

}  // namespace

std::string names_report(const core::Names* names, std::string_view error) {
  static const std::string none;
  std::string out = "{\"ok\":";
  out.append(error.empty() ? "true" : "false");
  out.append(",\"error\":");
  append_json_string(out, error);
  out.append(",\"named\":");
  out.append(names != nullptr ? "true" : "false");
  out.append(",\"keyItems\":[");
  for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
    const engine::ItemCode code = engine::key_items[k];
    out.append(k == 0 ? "" : ",");
    append_entry(out, "code", code, core::item_label(names, code),
                 names == nullptr ? none : core::item_note(*names, code));
  }
  out.append("],\"locations\":[");
  for (int index = 0; index < engine::NUM_LOCATIONS; ++index) {
    out.append(index == 0 ? "" : ",");
    append_entry(out, "index", index, core::location_label(names, index),
                 names == nullptr ? none : core::location_note(*names, index));
  }
  out.append("],\"groups\":[");
  for (int group = 1; group <= core::NUM_GROUPS; ++group) {
    out.append(group == 1 ? "" : ",");
    append_entry(out, "group", group, core::group_label(names, group),
                 names == nullptr ? none : core::group_note(*names, group));
  }
  out.append("]}");
  return out;
}

core::NamesReading read_page_names(std::string_view bytes, std::uint64_t size) {
  const std::string refusal = core::names_size_refusal(size);
  if (!refusal.empty()) {
    return {{}, refusal};
  }
  return core::read_names(bytes);
}

}  // namespace zidaza::web
