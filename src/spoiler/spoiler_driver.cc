/*
 * Turns the command line into one run of zidaza-spoiler. The words are first sorted into a
 * Settings that carries any complaint as data, so no file is read or written for words that are
 * refused. The run then ends early with a text or the tracker pack, or fills a Layout from an
 * image or a seed, adds the check code and prints the notes before the body. Helpers hand failures
 * back as clauses, which fail prints and turns into the exit status. File work comes before the
 * notes, so a refused file leaves standard output empty.
 */
#include "spoiler/spoiler_driver.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/image.h"
#include "core/ips_patch.h"
#include "core/names.h"
#include "core/race_line.h"
#include "core/run_settings.h"
#include "core/spoiler_json.h"
#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/placement.h"
#include "files/replacing_file.h"
#include "files/start_up.h"
#include "spoiler/spoiler_files.h"
#include "spoiler/spoiler_format.h"
#include "spoiler/spoiler_poptracker.h"

namespace zidaza::spoiler {
namespace {

// Goes to standard output for --help and to standard error after a refused command line. It ends
// with its own newline, so its users add none.
constexpr const char* kUsage =
    "usage: zidaza-spoiler SEED [u] [s] [p] [--csv | --json | --check-code | --race-line]\n"
    "                      [--ips FILE] [--names FILE]\n"
    "       zidaza-spoiler --image FILE [--csv | --json | --check-code] [--names FILE]\n"
    "       zidaza-spoiler --poptracker DIR [--names FILE]\n"
    "       zidaza-spoiler --names-template\n"
    "       zidaza-spoiler --help | --version\n"
    "Prints where every item goes in the layout that zidaza makes from the same\n"
    "arguments: zidaza-spoiler 42 s u shows the layout of zidaza 42 s u. The\n"
    "arguments are read exactly as zidaza reads them, in any order (0 or no seed\n"
    "takes the clock); u or more_upgrades changes the layout, s, save_seed, p\n"
    "and pretend change nothing. The table gives each location's sphere (0:\n"
    "reachable at the start, n + 1: once the key items of spheres 0 to n are\n"
    "held), and the playthrough the key items that each sphere makes available.\n"
    "  --csv         print CSV instead of the table and the playthrough\n"
    "  --json        print the spoiler as JSON (format 1) instead\n"
    "  --check-code  print only the layout's check code\n"
    "  --race-line   print only the race line: \"zidaza 42 u, check code 17A4A444\"\n"
    "  --image FILE  show the layout stored in the image FILE (a zqr*.nes that\n"
    "                someone sent) instead of a seed's\n"
    "  --ips FILE    also write FILE, an IPS patch that turns zq.nes, read from\n"
    "                the working directory as zidaza reads it, into the seed's\n"
    "                image\n"
    "  --poptracker DIR  write into DIR a tracker pack for PopTracker, the same\n"
    "                for every seed: the key items, and every location with\n"
    "                what it requires\n"
    "  --names FILE  show beside the numbers the names that the names file FILE\n"
    "                gives key items, item codes, locations and groups\n"
    "  --names-template  print a names file holding every entry with zidaza's\n"
    "                own words (\"Location 26\"), to fill in with names\n"
    "  --help        print this text\n"
    "  --version     print the version\n"
    "With --csv, --json, --check-code and --race-line the seed line, the check\n"
    "code and the other notes go to standard error, so that standard output\n"
    "holds only what was asked for.\n";

// What standard output takes: the table and playthrough, or what a flag
// asks for instead.
enum class OutputFormat { table, csv, json, check_code, race_line };

// What the command line asked for. A path without a value means that its flag was not given, and
// an empty usage_error that the words can go together.
struct Settings {
  OutputFormat format = OutputFormat::table;
  bool help = false;
  bool version = false;
  bool names_template = false;
  // The first such word only. It points at the caller's argument, as the views in run_words do, so
  // a Settings must not outlive the arguments.
  const char* unknown_flag = nullptr;
  // Why the words cannot go together, when they cannot.
  std::string usage_error;
  std::optional<std::string> image_path;
  std::optional<std::string> ips_path;
  std::optional<std::string> poptracker_path;
  std::optional<std::string> names_path;
  // The words that are not this program's own flags, read as zidaza reads
  // its arguments.
  std::vector<std::string_view> run_words;
};

// Records the output flag, and an error when a different one came before; the same flag twice is
// accepted. The message names the smallest set that covers the clash: --csv with --check-code
// lists two flags, --csv with --json lists three, and anything with --race-line lists all four.
void set_format(Settings& settings, OutputFormat format) {
  if (settings.format != OutputFormat::table && settings.format != format &&
      settings.usage_error.empty()) {
    settings.usage_error =
        settings.format == OutputFormat::race_line || format == OutputFormat::race_line
            ? "choose one of --csv, --json, --check-code and --race-line"
        : settings.format == OutputFormat::json || format == OutputFormat::json
            ? "choose one of --csv, --json and --check-code"
            : "choose one of --csv and --check-code";
  }
  settings.format = format;
}

// Sorts the words in one pass, then checks which of them can go together. For example, 42 u --ips
// out.ips leaves 42 and u in run_words and out.ips in ips_path. Errors are recorded rather than
// printed, and the first one found in the loop is kept, since each later test there asks whether
// usage_error is still empty.
Settings read_arguments(std::span<const char* const> args) {
  Settings settings;
  // The flag whose file name is the next word, and where it goes.
  const char* file_flag = nullptr;
  // The member of settings that the next word fills, or null when no name is awaited. It is set
  // and cleared together with file_flag.
  std::optional<std::string>* file = nullptr;
  // Skips the program's own name. An empty span is looped over as it is, because subspan(1) needs
  // at least one element.
  for (const char* arg : args.empty() ? args : args.subspan(1)) {
    const std::string_view word = arg;
    // Comes before the flag tests, so the word after a file flag is taken as its name whatever it
    // says: in --ips --json the second word sets no format.
    if (file != nullptr) {
      const std::string_view flag = file_flag;
      const char* what = flag == "--poptracker" ? "a folder name" : "a file name";
      // Every other word that starts with -- is an option, so a name that
      // starts so is most likely an option given where the name should be
      // (--ips --json); ./--json names such a file.
      if (word.empty() && settings.usage_error.empty()) {
        settings.usage_error = std::string(flag) + " needs " + what + ", and it is empty";
      } else if (word.starts_with("--") && settings.usage_error.empty()) {
        settings.usage_error = std::string(flag) + " needs " + what + ", and " + std::string(word) +
                               " is taken for an option (write ./" + std::string(word) +
                               " for a file of that name)";
      }
      *file = std::string(word);
      file_flag = nullptr;
      file = nullptr;
    } else if (word == "--csv") {
      set_format(settings, OutputFormat::csv);
    } else if (word == "--json") {
      set_format(settings, OutputFormat::json);
    } else if (word == "--check-code") {
      set_format(settings, OutputFormat::check_code);
    } else if (word == "--race-line") {
      set_format(settings, OutputFormat::race_line);
    } else if (word == "--help") {
      settings.help = true;
    } else if (word == "--version") {
      settings.version = true;
    } else if (word == "--names-template") {
      settings.names_template = true;
    } else if (word == "--image" || word == "--ips" || word == "--poptracker" ||
               word == "--names") {
      file_flag = arg;
      file = word == "--image"        ? &settings.image_path
             : word == "--ips"        ? &settings.ips_path
             : word == "--poptracker" ? &settings.poptracker_path
                                      : &settings.names_path;
      // A second one would silently drop the first's file.
      if (file->has_value() && settings.usage_error.empty()) {
        // The first name is already stored when its flag comes again. The word after the second
        // flag is still taken as a name, so the words that follow keep their meaning.
        settings.usage_error = std::string(word) + " can be given only once";
      }
    } else if (word.starts_with("--")) {
      if (settings.unknown_flag == nullptr) {
        settings.unknown_flag = arg;
      }
    } else {
      // Kept in the order given and not judged here; core::settle_run gives these words their
      // meaning.
      settings.run_words.push_back(word);
    }
  }
  // Keeps the loop's message, which the chain below could otherwise replace with a less direct
  // one.
  if (!settings.usage_error.empty()) {
    return settings;
  }
  // Still set only when the words ended before the name came, as in 42 --ips.
  if (file_flag != nullptr) {
    settings.usage_error = std::string(file_flag) + " needs a file name";
  } else if (settings.image_path && !settings.run_words.empty()) {
    settings.usage_error =
        "--image shows the layout of its file and takes no seed or option "
        "words (got " +
        std::string(settings.run_words.front()) + ")";
  } else if (settings.image_path && settings.format == OutputFormat::race_line) {
    // An image holds its layout, not the seed and the options that made it.
    settings.usage_error = "--race-line names a seed and its options and cannot go with --image";
  } else if (settings.image_path && settings.ips_path) {
    settings.usage_error = "--ips makes the patch of a seed and cannot go with --image";
  } else if (settings.poptracker_path &&
             (!settings.run_words.empty() || settings.image_path || settings.ips_path ||
              settings.format != OutputFormat::table)) {
    settings.usage_error =
        "--poptracker writes the tracker pack, the same for every seed, and goes with no "
        "other word but --names";
  } else if (settings.names_template && (args.size() > 2 || settings.help || settings.version)) {
    // The program's name and the flag make two words, so any further word is refused, even the
    // flag repeated.
    settings.usage_error =
        "--names-template prints the template alone, and goes with no other word";
  }
  return settings;
}

// The layout to show, and the notes that say where it came from.
struct Layout {
  // The item code of each location, indexed as engine::rom_offset is.
  engine::Placement placement{};
  std::vector<std::string> notes;
  // The run that made the layout; none for an image's.
  std::optional<core::RunSettings> run;
};

// Reads the layout stored in the image at `path`, or why not.
core::Result<Layout> layout_of_image(const std::string& path) {
  const core::Result<ImageFile> read = read_image_file(path);
  if (!read) {
    return core::failure("cannot read " + path + ": " + read.error());
  }
  const ImageFile& image = *read;
  // This check has to come before the loop below: read_image_file succeeds with an empty head when
  // core refuses the size, and indexing that head would read out of bounds.
  if (const core::Status accepted =
          core::check_image_size(image.size, path, core::Phrasing::clause);
      !accepted) {
    return core::failure(accepted.error());
  }
  Layout layout;
  // Each location's item code is the single byte at its offset, so the layout is recovered without
  // knowing the seed.
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    layout.placement[i] = image.head[static_cast<std::size_t>(engine::rom_offset[i])];
  }
  layout.notes.push_back("Layout stored in " + path);
  // An accepted size need not be the expected one; the difference is only noted and does not fail
  // the run.
  if (image.size != core::EXPECTED_IMAGE_SIZE) {
    layout.notes.push_back(path + " has " + std::to_string(image.size) + " bytes, not the " +
                           std::to_string(core::EXPECTED_IMAGE_SIZE) +
                           " of the expected image; its locations are read all the same.");
  }
  // The run member stays empty here, and by that the caller picks the JSON for an image instead of
  // the one for a seed.
  return layout;
}

// Makes the layout that `words` ask for, with the clock's seed as the fallback. The notes are
// gathered in the order they are printed: the fallback's note if it was used, the note on upgrades
// if they are on, then the seed line.
Layout layout_of_seed(std::span<const std::string_view> words) {
  Layout layout;
  const core::SeedFallback fallback = core::clock_fallback();
  const core::RunSettings run = core::settle_run(words, fallback);
  if (run.seed_source == core::SeedSource::fallback) {
    layout.notes.emplace_back(fallback.note);
  }
  if (run.more_upgrades == engine::MoreUpgrades::on) {
    layout.notes.emplace_back(core::kMoreUpgradesNote);
  }
  // Uses the settled seed, the same one that the seed line shows. Asking the clock again could
  // give another seed, and the notes would then name a different layout.
  layout.placement = engine::placement_for_seed(run.seed, run.more_upgrades);
  layout.notes.push_back(run.seed_line);
  layout.run = run;
  return layout;
}

// Writes the patch that turns zq.nes into `placement`'s image to `path`;
// fails with why not, with `path` left as it was.
core::Status write_patch(const std::string& path, const engine::Placement& placement) {
  // The input is read and its size checked before the output is touched, so a missing or refused
  // zq.nes leaves `path` alone.
  const core::Result<ImageFile> read = read_image_file(core::kInputName);
  if (!read) {
    return core::failure(std::string("cannot read ") + core::kInputName +
                         ", which the patch is made against: " + read.error());
  }
  const ImageFile& input = *read;
  if (const core::Status accepted =
          core::check_image_size(input.size, core::kInputName, core::Phrasing::clause);
      !accepted) {
    return accepted;
  }
  files::ReplacingFile file(path);
  // Passes a span of one identity, so that an output path leading to zq.nes is refused before
  // anything is committed.
  files::WriteResult result = file.settle({&input.id, 1});
  // Tested apart from the other failures, because the text for those says that a write failed,
  // while here it was refused.
  if (result.failure == files::WriteFailure::input) {
    return core::failure(path + " is the input " + core::kInputName +
                         ", which is never written over");
  }
  if (result.ok()) {
    // Reached only after a successful settle. The head is enough to make the patch from, since it
    // holds every location.
    result = file.commit(core::ips_patch(input.head, placement));
  }
  if (!result.ok()) {
    return core::failure("cannot write " + path + ": " + write_failure_text(result, path));
  }
  return {};
}

// Writes `text` to standard output; fails, saying that `what` could not be
// written, when it does not arrive whole.
core::ExitStatus write_out(const std::string& text, const char* what) {
  if (files::write_standard_output(text)) {
    return core::ExitStatus::success;
  }
  // The cause is taken from errno, so no other call may come between the failed write and this
  // line.
  std::fprintf(stderr, "zidaza-spoiler: cannot write %s: %s\n", what, std::strerror(errno));
  return core::ExitStatus::failure;
}

// Reports why the run failed and returns the failing status. It adds the program's name and the
// full stop, so `why` must come without either.
core::ExitStatus fail(const std::string& why) {
  // Sends out buffered output first, so that the message follows it where both streams share a
  // terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "zidaza-spoiler: %s.\n", why.c_str());
  return core::ExitStatus::failure;
}

// Writes the tracker pack, with `names` when given, into `dir` and names
// each file written.
core::ExitStatus write_poptracker(const std::string& dir, const core::Names* names) {
  // The pack is made whole in memory before the folder is touched; a null `names` is passed on as
  // it is.
  const std::vector<PackFile> files = poptracker_pack(names);
  // The zq.nes of the working directory, which the pack never writes over
  // whatever leads to it.
  std::vector<files::FileId> inputs;
  // Links are followed, so the identity is that of the file zq.nes leads to rather than of the
  // link.
  const std::optional<files::FileStatus> input =
      files::file_status(core::kInputName, files::Links::follow);
  // A missing zq.nes is no failure: the pack does not need it, and inputs then stays empty.
  if (input && input->kind != files::FileKind::missing) {
    inputs.push_back(input->id);
  }
  if (const core::Status written = write_pack(dir, files, inputs); !written) {
    return fail(written.error());
  }
  // Built only after the whole pack was written, so the list names no file that failed. If the
  // list itself cannot be printed, the run fails although the pack is in place.
  std::string written;
  for (const PackFile& file : files) {
    written += pack_path(dir, file).string() + " written.\n";
  }
  return write_out(written, "the list of files written");
}

}  // namespace

// Takes the cases in order of precedence: refused words, the texts, the names file, the tracker
// pack, then a layout. For example, 42 u --csv makes the layout of seed 42 with more upgrades,
// prints its notes on standard error and the CSV on standard output.
core::ExitStatus run(std::span<const char* const> args) {
  const Settings settings = read_arguments(args);
  // An unknown flag is reported ahead of a usage error when the words hold both.
  if (settings.unknown_flag != nullptr) {
    std::fprintf(stderr, "zidaza-spoiler: unknown option %s\n%s", settings.unknown_flag, kUsage);
    return core::ExitStatus::failure;
  }
  if (!settings.usage_error.empty()) {
    std::fprintf(stderr, "zidaza-spoiler: %s\n%s", settings.usage_error.c_str(), kUsage);
    return core::ExitStatus::failure;
  }
  // Other words that passed the checks are ignored here, so 42 --help prints only the usage text.
  // With both flags, --help wins.
  if (settings.help || settings.version) {
    // ZIDAZA_VERSION is the project's version, given by the build.
    return write_out(settings.help ? kUsage : "zidaza-spoiler " ZIDAZA_VERSION "\n",
                     "the text asked for");
  }

  if (settings.names_template) {
    return write_out(core::names_template(), "the template");
  }
  // Read before anything is written, so that a refused file leaves nothing.
  std::optional<core::Names> names_file;
  if (settings.names_path) {
    core::Result<core::Names> read = read_names_file(*settings.names_path);
    if (!read) {
      return fail("cannot use the names file " + *settings.names_path + ": " + read.error());
    }
    names_file = std::move(*read);
  }
  // Points into names_file, which therefore has to stay in place until the run ends. Null means
  // that no names were given, and the formatters take it so.
  const core::Names* names = names_file ? &*names_file : nullptr;

  if (settings.poptracker_path) {
    return write_poptracker(*settings.poptracker_path, names);
  }

  Layout layout;
  if (settings.image_path) {
    core::Result<Layout> read = layout_of_image(*settings.image_path);
    if (!read) {
      return fail(read.error());
    }
    layout = std::move(*read);
  } else {
    layout = layout_of_seed(settings.run_words);
  }
  const std::string check_code = core::check_code_text(engine::check_code(layout.placement));
  // Added for every format, so --check-code shows the code twice: in this note on standard error
  // and alone on standard output.
  layout.notes.push_back("Check code: " + check_code);
  // Only a seed's layout gets here, as read_arguments refuses --ips with --image. The note is
  // added after the patch is in place, so it is never printed for a failed one.
  if (settings.ips_path) {
    if (const core::Status written = write_patch(*settings.ips_path, layout.placement); !written) {
      return fail(written.error());
    }
    layout.notes.push_back(*settings.ips_path + " written.");
  }

  // With CSV or the check code alone, standard output holds nothing else, so
  // the notes about the run go to standard error.
  std::FILE* notes = settings.format == OutputFormat::table ? stdout : stderr;
  for (const std::string& note : layout.notes) {
    std::fprintf(notes, "%s\n", note.c_str());
  }
  std::string body;
  switch (settings.format) {
    case OutputFormat::csv:
      body = format_csv(layout.placement, names);
      break;
    case OutputFormat::json:
      // A layout without a run came from an image, so image_path is sure to hold a value in the
      // second case.
      body = layout.run ? core::seed_spoiler_json(*layout.run, layout.placement, names)
                        : core::image_spoiler_json(*settings.image_path, layout.placement, names);
      break;
    case OutputFormat::check_code:
      body = check_code + "\n";
      break;
    case OutputFormat::race_line:
      // The run is used without a test because read_arguments refuses --race-line with --image,
      // and a seed's layout has its run set.
      body = core::race_line(layout.run->seed, layout.run->more_upgrades,
                             engine::check_code(layout.placement)) +
             "\n";
      break;
    case OutputFormat::table:
      // Appended rather than concatenated: g++ 12 misreads "\n" + string as
      // an overlapping copy and warns.
      body = "\n";
      body += format_table(layout.placement, names);
      body += "\n";
      body += format_playthrough(layout.placement, names);
      break;
  }
  // Output that does not arrive whole makes the run fail, even when the patch was already written.
  return write_out(body, "the spoiler");
}

}  // namespace zidaza::spoiler
