#include "census/census_driver.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "census/census_figures.h"
#include "census/census_json.h"
#include "census/census_merge.h"
#include "census/census_options.h"
#include "census/census_paths.h"
#include "census/census_run.h"
#include "census/census_signals.h"
#include "census/census_svg.h"
#include "census/census_text.h"
#include "census/census_where.h"
#include "files/platform.h"
#include "files/replacing_file.h"
#include "files/start_up.h"

namespace zidaza::census {
namespace {

// Why the file `path` could not be written, with what was left, as the
// message of a failed run.
std::string write_failure(const files::WriteResult& result, const std::string& path) {
  // A temporary file that could not be removed is named, so that the user
  // can remove it.
  const bool left = result.left == files::Left::temporary_left;
  switch (result.failure) {
    case files::WriteFailure::input:
      return path + " is one of the census files read, which are never written over";
    case files::WriteFailure::block_device:
      return "cannot write " + path + ": it is a block device; nothing written";
    case files::WriteFailure::rename:
      return "cannot write " + path + ": the rename was refused (" + std::strerror(result.cause) +
             (left ? "), and the complete file " + result.temporary.string() +
                         " could not be removed"
                   : "), so the complete file was removed");
    case files::WriteFailure::open:
    case files::WriteFailure::write:
    case files::WriteFailure::none:
      break;
  }
  return "cannot write " + path + ": " + std::strerror(result.cause) +
         (left ? "; its temporary file " + result.temporary.string() + " could not be removed"
               : "");
}

// The identities of the files that `paths` name, which no output may lead
// to; a file that cannot be examined is left for its reading to report.
std::vector<files::FileId> input_ids(const std::vector<std::string>& paths) {
  std::vector<files::FileId> ids;
  for (const std::string& path : paths) {
    const std::optional<files::FileStatus> status = files::file_status(path, files::Links::follow);
    if (status && status->kind != files::FileKind::missing) {
      ids.push_back(status->id);
    }
  }
  return ids;
}

// An output file, with its temporary file (if it has one) known to the
// handler of a second signal from its settling to its commit.
class OutputFile {
 public:
  explicit OutputFile(const std::string& name) : file_(name) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { forget_temporary(slot_); }

  files::WriteResult settle(std::span<const files::FileId> inputs) {
    const files::WriteResult result = file_.settle(inputs);
    if (result.ok() && !file_.temporary().empty()) {
      slot_ = remember_temporary(file_.temporary());
    }
    return result;
  }

  files::WriteResult commit(const std::string& text) {
    const files::WriteResult result =
        file_.commit({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    forget_temporary(slot_);
    slot_ = -1;
    return result;
  }

 private:
  files::ReplacingFile file_;
  int slot_ = -1;
};

// Runs the census, drawing the progress line on standard error when it is a
// terminal, until done or stopped by a signal.
CensusResult run_with_progress(const CensusRequest& request) {
  CensusProgress progress;
  const std::uint64_t total =
      (std::uint64_t{request.last} - request.first + 1) * request.settings.size();
  const bool show = isatty(STDERR_FILENO) == 1;
  const auto start = std::chrono::steady_clock::now();
  auto shown = start;
  bool drew = false;
  CensusResult result = run_census(request, progress, [&] {
    if (stop_signal() != 0) {
      progress.stop = true;
    }
    const std::uint64_t placed = progress.placed.load();
    const auto now = std::chrono::steady_clock::now();
    if (!show || placed >= total || progress.stop || now - shown < std::chrono::milliseconds(500)) {
      return;
    }
    shown = now;
    const double seconds = std::chrono::duration<double>(now - start).count();
    const double rate = static_cast<double>(placed) / seconds;
    const double left = rate > 0 ? static_cast<double>(total - placed) / rate : 0;
    std::fprintf(stderr, "\r%5.1f%% %s of %s placements, %.2f million/s, %s left   ",
                 100.0 * static_cast<double>(placed) / static_cast<double>(total),
                 with_commas(placed).c_str(), with_commas(total).c_str(), rate / 1e6,
                 duration_text(left).c_str());
    drew = true;
  });
  if (drew) {
    std::fprintf(stderr, "\n");
  }
  return result;
}

core::ExitStatus fail(const std::string& message) {
  std::fprintf(stderr, "zidaza-census: %s\n", message.c_str());
  return core::ExitStatus::failure;
}

// The answer of a command line that asks for no census or merge: its usage
// (--where or --list without a range, or nothing at all), --help or
// --version; nothing for a census or merge.
std::optional<core::ExitStatus> answer_without_range(const Options& options) {
  switch (options.action) {
    case Action::usage:
      // --where and --list scan a range too, and say so.
      if (options.where.filter || options.where.list != 0) {
        std::fprintf(stderr, "zidaza-census: %s needs --range FIRST LAST or --range all\n%s%s",
                     options.where.list != 0 ? "--list" : "--where", kUsage, kWhereUsage);
      } else {
        std::fprintf(stderr, "%s", kUsage);
      }
      return core::ExitStatus::usage;
    case Action::help:
    case Action::version:
      // ZIDAZA_VERSION is the project's version, given by the build.
      if (!files::write_standard_output(options.action == Action::help
                                            ? std::string(kUsage) + kWhereUsage
                                            : "zidaza-census " ZIDAZA_VERSION "\n")) {
        return fail(std::string("cannot write to standard output: ") + std::strerror(errno));
      }
      return core::ExitStatus::success;
    case Action::census:
    case Action::merge:
      break;
  }
  return std::nullopt;
}

// The files a census or merge writes, settled before it starts.
struct Outputs {
  std::optional<OutputFile> json;
  std::optional<OutputFile> svg;
};

// Settles the files that `options` ask for, none of which may lead to one
// of the files merged. Fails with why one cannot be written.
core::Status settle_outputs(const Options& options, Outputs& outputs) {
  const std::vector<files::FileId> inputs = input_ids(options.merge);
  if (!options.json.empty()) {
    outputs.json.emplace(options.json);
    if (const files::WriteResult result = outputs.json->settle(inputs); !result.ok()) {
      return core::failure(write_failure(result, options.json));
    }
  }
  if (!options.svg.empty()) {
    outputs.svg.emplace(options.svg);
    if (const files::WriteResult result = outputs.svg->settle(inputs); !result.ok()) {
      return core::failure(write_failure(result, options.svg));
    }
  }
  return {};
}

// The figures of a merge or census, and how many seconds a census took.
struct Gathered {
  std::vector<Figures> runs;
  double seconds = 0;
};

// The figures of the merge or census that `options` ask for, the census
// placed by `unit`, or why there are none.
core::Result<Gathered> gather_runs(const Options& options, bulk::VectorUnit unit) {
  if (options.action == Action::merge) {
    Merged merged = merge_files(options.merge);
    if (!merged) {
      return core::failure(merged.error());
    }
    return Gathered{std::move(*merged), 0};
  }
  CensusRequest request = options.request;
  request.unit = unit;
  request.where = options.where.filter;
  const auto start = std::chrono::steady_clock::now();
  CensusResult result = run_with_progress(request);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result) {
    return core::failure(result.error() + "; nothing was written");
  }
  return Gathered{std::move(*result), seconds};
}

// Prints the summary of `runs` and commits the settled `outputs`; a run
// stopped by `signal` (0 for none) ends with that signal's status.
core::ExitStatus report_runs(const Options& options, Outputs& outputs,
                             const std::vector<Figures>& runs, double seconds, int signal) {
  const KeyLocationChoices choices = count_key_location_choices();
  // The files are written even when standard output fails: they hold the
  // same figures, and a census is long.
  const bool printed = files::write_standard_output(summary_text(runs, choices, seconds));
  const int print_error = errno;
  if (outputs.json) {
    if (const files::WriteResult result = outputs.json->commit(census_json(runs, choices));
        !result.ok()) {
      return fail(write_failure(result, options.json));
    }
  }
  if (outputs.svg) {
    if (const files::WriteResult result = outputs.svg->commit(census_svg(runs)); !result.ok()) {
      return fail(write_failure(result, options.svg));
    }
  }
  if (!printed) {
    return fail(std::string("cannot write the summary to standard output: ") +
                std::strerror(print_error) +
                (outputs.json || outputs.svg ? " (the files were written)" : ""));
  }
  const bool partial =
      std::any_of(runs.begin(), runs.end(), [](const Figures& f) { return f.partial; });
  return partial ? partial_status(signal) : core::ExitStatus::success;
}

}  // namespace

core::ExitStatus run(std::span<char*> args) {
  const ReadOptions read = read_options({args.data(), args.size()});
  if (!read) {
    std::fprintf(stderr, "zidaza-census: %s\n%s%s", read.error().c_str(), kUsage, kWhereUsage);
    return core::ExitStatus::failure;
  }
  const Options& options = *read;
  if (const core::Status conflict = where_conflict(
          options.where, options.request.first, options.request.last,
          options.action == Action::merge, !options.json.empty() || !options.svg.empty());
      !conflict) {
    std::fprintf(stderr, "zidaza-census: %s\n%s%s", conflict.error().c_str(), kUsage, kWhereUsage);
    return core::ExitStatus::failure;
  }
  if (const std::optional<core::ExitStatus> answered = answer_without_range(options)) {
    return *answered;
  }
  if (const core::Status checked = check_paths(options); !checked) {
    return fail(checked.error());
  }
  // A form of the bulk engine that ZIDAZA_BULK_FORM forces but that cannot
  // run is refused before anything is opened.
  const bulk::FormChoice form = bulk::chosen_form();
  if (options.action == Action::census && form.form == nullptr) {
    return fail(form.error);
  }
  // Caught before any temporary file exists, so that none is left behind.
  catch_stop_signals();
  if (options.where.list != 0) {
    const core::ExitStatus listed =
        list_matching_seeds(options.request.first, options.request.last, options.request.settings,
                            census_threads(options.request.threads), form.form->unit, options.where,
                            [] { return stop_signal() != 0; });
    return listed == core::ExitStatus::interrupted ? partial_status(stop_signal()) : listed;
  }
  // Where the figures go is settled first: a census can take half an hour.
  Outputs outputs;
  if (const core::Status settled = settle_outputs(options, outputs); !settled) {
    return fail(settled.error());
  }
  // A merge needs no form of the bulk engine, and may have none.
  const bulk::VectorUnit unit = form.form != nullptr ? form.form->unit : bulk::VectorUnit::portable;
  const core::Result<Gathered> gathered = gather_runs(options, unit);
  if (!gathered) {
    return fail(gathered.error());
  }
  const std::vector<Figures>& runs = gathered->runs;
  const int signal = stop_signal();
  // A filtered run's seeds are those that passed, possibly none of the many
  // it looked at: whether any seed was done is told by the range covered.
  const bool none_done =
      std::all_of(runs.begin(), runs.end(), [](const Figures& f) { return seeds_scanned(f) == 0; });
  if (signal != 0 && (options.action == Action::merge || none_done)) {
    // Stopped with no figures worth keeping: a merge is whole or nothing.
    return fail(
        std::string("stopped by ") + stop_name(signal) +
        (options.action == Action::merge ? " during the merge" : " before any seed was done") +
        "; nothing was written");
  }
  return report_runs(options, outputs, runs, gathered->seconds, signal);
}

}  // namespace zidaza::census
