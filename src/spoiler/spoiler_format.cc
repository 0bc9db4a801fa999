#include "spoiler/spoiler_format.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "engine/spoiler_table.h"

namespace zidaza::spoiler {
namespace {

enum class Align { left, right };

void append_padded(std::string& out, std::string_view text, std::size_t width, Align align) {
  const std::size_t pad = text.size() < width ? width - text.size() : 0;
  if (align == Align::right) {
    out.append(pad, ' ');
  }
  out.append(text);
  if (align == Align::left) {
    out.append(pad, ' ');
  }
}

std::string decimal(int value) {
  std::array<char, 16> digits{};
  std::snprintf(digits.data(), digits.size(), "%d", value);
  return digits.data();
}

}  // namespace

std::string format_table(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  std::string out = "index  offset   group  item  mark     requires\n";
  for (const engine::SpoilerRow& row : engine::spoiler_rows(placement)) {
    append_padded(out, decimal(row.index), 5, Align::right);
    out.append("  ");
    append_padded(out, engine::offset_text(row.offset).c_str(), 7, Align::left);
    out.append("  ");
    append_padded(out, decimal(row.group), 5, Align::right);
    out.append("  ");
    append_padded(out, decimal(row.item), 4, Align::right);
    out.append("  ");
    append_padded(out, engine::item_mark_text(row.mark), 7, Align::left);
    out.append("  ");
    out.append(engine::requirement_text(row.index).c_str());
    out.push_back('\n');
  }
  return out;
}

std::string format_csv(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  std::string out = "index,offset,group,item,mark,requires\n";
  for (const engine::SpoilerRow& row : engine::spoiler_rows(placement)) {
    out.append(decimal(row.index));
    out.push_back(',');
    out.append(engine::offset_text(row.offset).c_str());
    out.push_back(',');
    out.append(decimal(row.group));
    out.push_back(',');
    out.append(decimal(row.item));
    out.push_back(',');
    out.append(engine::item_mark_text(row.mark));
    out.push_back(',');
    out.append(engine::requirement_text(row.index).c_str());
    out.push_back('\n');
  }
  return out;
}

}  // namespace zidaza::spoiler
