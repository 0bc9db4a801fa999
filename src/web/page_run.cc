#include "web/page_run.h"

#include <array>
#include <cstdio>
#include <limits>
#include <vector>

#include "engine/location_table.h"
#include "engine/spoiler_table.h"
#include "frontend/image_io.h"
#include "frontend/seed.h"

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

void append_json_number(std::string& out, std::int64_t value) { out.append(decimal(value)); }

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
  for (const engine::SpoilerRow& row : engine::spoiler_rows(placement)) {
    if (row.index > 0) {
      out.push_back(',');
    }
    out.append("{\"index\":");
    append_json_number(out, row.index);
    out.append(",\"offset\":");
    append_json_string(out, engine::offset_text(row.offset).c_str());
    out.append(",\"group\":");
    append_json_number(out, row.group);
    out.append(",\"item\":");
    append_json_number(out, row.item);
    out.append(",\"mark\":");
    append_json_string(out, engine::item_mark_text(row.mark));
    out.append(",\"requires\":");
    append_json_string(out, engine::requirement_text(row.index).c_str());
    out.append("}");
  }
  out.append("]");
}

}  // namespace

bool image_size_accepted(std::int64_t size) {
  return size > engine::LARGEST_ROM_OFFSET && size <= std::numeric_limits<std::int32_t>::max();
}

std::string randomize_image(std::int64_t size, std::span<unsigned char> image,
                            const PageSettings& settings) {
  const std::string expected_size = decimal(frontend::EXPECTED_IMAGE_SIZE);
  std::vector<std::string> messages;
  if (size > std::numeric_limits<std::int32_t>::max()) {
    return refusal(messages, "This file has " + decimal(size) +
                                 " bytes, far too large to be the expected cartridge image of " +
                                 expected_size + " bytes. Nothing written.");
  }
  messages.push_back("Filesize: " + decimal(size) + " bytes.");
  if (size == frontend::EXPECTED_IMAGE_SIZE) {
    messages.emplace_back("This is the expected cartridge image.");
  } else {
    messages.push_back("This is not the expected cartridge image of " + expected_size +
                       " bytes; it is randomized all the same, and the result keeps its size.");
  }
  // Patching such an image would write past its end.
  if (size <= engine::LARGEST_ROM_OFFSET) {
    return refusal(messages, "This file is too small to be the expected cartridge image: it has " +
                                 decimal(size) + " bytes, and it must have more than " +
                                 decimal(engine::LARGEST_ROM_OFFSET) +
                                 " to hold every item location (the expected image has " +
                                 expected_size + "). Nothing written.");
  }
  if (image.size() != static_cast<std::size_t>(size)) {
    return refusal(messages, "The file could not be held in memory whole (" + decimal(size) +
                                 " bytes). Nothing written.");
  }

  if (settings.more_upgrades == engine::MoreUpgrades::on) {
    messages.emplace_back("Replacing some missiles with random upgrades.");
  }
  std::uint32_t seed = 0;
  if (!settings.seed_text.empty()) {
    seed = frontend::parse_seed(settings.seed_text);
    messages.push_back("Using userdefined seed: " + decimal(seed));
  }
  if (seed == 0) {
    messages.emplace_back("Generating a seed based on time (seconds since Epoch).");
    seed = settings.clock_seed;
  }
  frontend::OutputName output_name = {'z', 'q', 'r', '.', 'n', 'e', 's', '\0'};
  if (settings.save_seed == SaveSeed::on) {
    output_name = frontend::seed_output_name(seed);
    messages.push_back(std::string("Your file will be saved as ") + output_name.data());
  }

  const engine::Placement placement = engine::placement_for_seed(seed, settings.more_upgrades);
  frontend::patch_image(image, engine::rom_offset, placement);

  std::string out = "{\"ok\":true,";
  append_messages(out, messages);
  out.append(",\"error\":\"\",\"seedLine\":");
  append_json_string(out, "Your seed number is: " + decimal(frontend::signed_seed(seed)));
  out.append(",\"outputName\":");
  append_json_string(out, output_name.data());
  out.append(",\"checkCode\":");
  append_json_string(out, engine::check_code_text(engine::check_code(placement)).c_str());
  out.push_back(',');
  append_rows(out, placement);
  out.append("}");
  return out;
}

}  // namespace zidaza::web
