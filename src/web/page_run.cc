#include "web/page_run.h"

#include <array>
#include <cstdio>
#include <vector>

#include "core/image.h"
#include "core/run_settings.h"
#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/location_table.h"

namespace zidaza::web {
namespace {

// Appends `text` as a JSON string. The texts are plain ASCII, but quotes,
// backslashes and control characters are escaped all the same.
void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(c));
      out.append(escape.data());
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

std::string decimal(std::int64_t value) { return std::to_string(value); }

void append_messages(std::string& out, const std::vector<std::string>& messages) {
  out.append("\"messages\":[");
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) {
      out.push_back(',');
    }
    append_json_string(out, messages[i]);
  }
  out.append("]");
}

std::string refusal(const std::vector<std::string>& messages, const std::string& error) {
  std::string out = "{\"ok\":false,";
  append_messages(out, messages);
  out.append(",\"error\":");
  append_json_string(out, error);
  out.append("}");
  return out;
}

void append_rows(std::string& out, const engine::Placement& placement) {
  out.append("\"rows\":[");
  bool first_row = true;
  for (const core::SpoilerCells& cells : core::spoiler_cells(placement)) {
    out.append(first_row ? "{" : ",{");
    first_row = false;
    for (std::size_t c = 0; c < core::NUM_SPOILER_COLUMNS; ++c) {
      const core::SpoilerColumn& column = core::spoiler_columns[c];
      if (c > 0) {
        out.push_back(',');
      }
      append_json_string(out, column.name);
      out.push_back(':');
      // Number cells are plain decimal digits, valid JSON numbers as they are.
      if (column.kind == core::CellKind::number) {
        out.append(cells[c] == core::kNoNumber ? "null" : cells[c]);
      } else {
        append_json_string(out, cells[c]);
      }
    }
    out.push_back('}');
  }
  out.append("]");
}

}  // namespace

bool image_size_accepted(std::int64_t size) {
  return core::is_accepted(core::classify_image_size(size));
}

std::string randomize_image(std::int64_t size, std::span<unsigned char> image,
                            const PageSettings& settings) {
  const std::string expected_size = decimal(core::EXPECTED_IMAGE_SIZE);
  const core::ImageSize kind = core::classify_image_size(size);
  std::vector<std::string> messages;
  if (kind == core::ImageSize::too_large) {
    return refusal(messages, "This file has " + decimal(size) +
                                 " bytes, far too large to be the expected cartridge image of " +
                                 expected_size + " bytes. Nothing written.");
  }
  messages.push_back("Filesize: " + decimal(size) + " bytes.");
  if (kind == core::ImageSize::expected) {
    messages.emplace_back("This is the expected cartridge image.");
  } else {
    messages.push_back("This is not the expected cartridge image of " + expected_size +
                       " bytes; it is randomized all the same, and the result keeps its size.");
  }
  if (kind == core::ImageSize::too_small) {
    return refusal(messages, "This file is too small to be the expected cartridge image: it has " +
                                 decimal(size) + " bytes, and it must have more than " +
                                 decimal(core::SMALLEST_IMAGE_SIZE - 1) +
                                 " to hold every item location (the expected image has " +
                                 expected_size + "). Nothing written.");
  }
  if (image.size() != static_cast<std::size_t>(size)) {
    return refusal(messages, "The file could not be held in memory whole (" + decimal(size) +
                                 " bytes). Nothing written.");
  }

  // The form stands for the arguments "SEED u s": the seed box's text, then
  // the ticked options. A blank in front keeps the box's text a seed even
  // when it spells an option word; reading a seed skips it.
  std::vector<std::string> words;
  if (!settings.seed_text.empty()) {
    words.push_back(" " + std::string(settings.seed_text));
  }
  if (settings.more_upgrades == engine::MoreUpgrades::on) {
    words.emplace_back("u");
  }
  if (settings.save_seed == core::SaveSeed::on) {
    words.emplace_back("s");
  }
  const std::vector<std::string_view> word_views(words.begin(), words.end());
  const core::RunSettings run =
      core::settle_run(word_views, {settings.clock_seed, core::kClockNote});
  messages.insert(messages.end(), run.notes.begin(), run.notes.end());

  const engine::Placement placement = engine::placement_for_seed(run.seed, run.more_upgrades);
  core::patch_image(image, engine::rom_offset, placement);

  std::string out = "{\"ok\":true,";
  append_messages(out, messages);
  out.append(",\"error\":\"\",\"seedLine\":");
  append_json_string(out, run.seed_line);
  out.append(",\"outputName\":");
  append_json_string(out, run.output_name);
  out.append(",\"checkCode\":");
  append_json_string(out, core::check_code_text(engine::check_code(placement)));
  out.push_back(',');
  append_rows(out, placement);
  out.append("}");
  return out;
}

}  // namespace zidaza::web
