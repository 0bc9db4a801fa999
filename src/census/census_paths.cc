/*
 * Checks the names of a run's files by asking the file system about them, without writing
 * anything. The --merge inputs are checked first, one by one; then --json and --svg are compared
 * with the inputs and with each other, after place_of has turned the names into something
 * comparable. The first fault found ends the check.
 */
#include "census/census_paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "files/platform.h"
#include "files/replacing_file.h"

namespace zidaza::census {
namespace {

namespace fs = std::filesystem;

// What a name stands for, to tell when two names are one file: its identity
// when it exists, else where it would be made.
struct Place {
  std::optional<files::FileId> id;
  fs::path path;
};

Place place_of(const std::string& name) {
  Place place;
  const std::optional<files::FileStatus> status = files::file_status(name, files::Links::follow);
  if (status && status->kind != files::FileKind::missing) {
    place.id = status->id;
  }
  std::error_code error;
  // A name whose links cannot be followed is compared as it is written.
  const fs::path target = files::final_target(name).value_or(fs::path(name));
  // Files that do not exist yet can be told apart only by path, so different spellings must come
  // out alike: in the directory /w, both out.json and ./out.json become /w/out.json.
  place.path = fs::weakly_canonical(fs::absolute(target, error), error);
  if (error) {
    place.path = name;
  }
  return place;
}

// Identities decide when both places have one; otherwise the resolved paths do.
bool same_file(const Place& a, const Place& b) {
  if (a.id && b.id) {
    return *a.id == *b.id;
  }
  return a.path == b.path;
}

core::Status check_input(const std::string& name) {
  const std::optional<files::FileStatus> status = files::file_status(name, files::Links::follow);
  if (!status) {
    return core::failure("cannot read " + name + ": " + std::strerror(errno));
  }
  switch (status->kind) {
    case files::FileKind::regular:
      return {};
    case files::FileKind::missing:
      return core::failure("cannot read " + name + ": " + std::strerror(ENOENT));
    case files::FileKind::directory:
      return core::failure("cannot read " + name + ": it is a directory");
    case files::FileKind::link:
    case files::FileKind::fifo:
    case files::FileKind::block_device:
    case files::FileKind::other:
      break;
  }
  // A FIFO would wait for a writer, a device could be endless.
  return core::failure("cannot read " + name + ": not a regular file (a device, FIFO or socket)");
}

}  // namespace

core::Status check_paths(const Options& options) {
  for (const std::string& name : options.merge) {
    if (core::Status status = check_input(name); !status) {
      return status;
    }
  }
  struct Output {
    const char* option;
    const std::string& name;
  };
  // The order matters: --json is placed first, so `json` is still empty on its own turn and, if
  // --json was given, filled when --svg is compared with it.
  const Output outputs[] = {{"--json", options.json}, {"--svg", options.svg}};
  // Worked out once, as both outputs are compared with them. Entry i belongs to options.merge[i],
  // which the message names.
  std::vector<Place> inputs;
  for (const std::string& name : options.merge) {
    inputs.push_back(place_of(name));
  }
  std::optional<Place> json;
  for (const Output& output : outputs) {
    if (output.name.empty()) {
      continue;
    }
    // A missing output passes, since it can still be made; what is refused here is a directory.
    const std::optional<files::FileStatus> status =
        files::file_status(output.name, files::Links::follow);
    if (status && status->kind == files::FileKind::directory) {
      return core::failure("cannot write " + output.name +
                           ": it is a directory; nothing was written");
    }
    const Place place = place_of(output.name);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (same_file(place, inputs[i])) {
        return core::failure(std::string(output.option) + " " + output.name +
                             " is also the input " + options.merge[i] +
                             " of --merge; name another file for the figures");
      }
    }
    if (json && same_file(place, *json)) {
      return core::failure("--json and --svg both name " + output.name + "; name two files");
    }
    json = place;
  }
  return {};
}

}  // namespace zidaza::census
