/*
 * Moves the image between disk and memory and turns failures into messages. read_image opens,
 * identifies, measures and classifies the file before it allocates a buffer and reads, so a
 * refused size costs no memory. The FileId it stores in the Image is what write_image needs to
 * recognize an output name that leads back to the input. Causes travel through errno or a result's
 * `cause`, and standard output is flushed before an error is printed, so the order of the calls
 * matters.
 */
#include "console/image_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/image.h"
#include "files/input_file.h"
#include "files/replacing_file.h"

namespace zidaza::console {
namespace {

using core::kInputName;

// Ends a failed read of the image: `out` on standard output, then `err` on
// standard error. Returns nothing, for read_image to return.
std::nullopt_t refuse_image(const std::string& err, const char* out = "") {
  std::fputs(out, stdout);
  // Standard output is buffered; flushing it before every error message
  // keeps a terminal showing the messages in the order they were made.
  std::fflush(stdout);
  std::fputs(err.c_str(), stderr);
  return std::nullopt;
}

// Takes the cause as a value, so a caller's errno is read before refuse_image prints or flushes
// anything that could change it. The text ends its own line, as refuse_image adds no line break.
std::string with_cause(const char* before, int cause) {
  return before + std::string(std::strerror(cause)) + ". Nothing written.\n";
}

// `size` is the length measured before the read and `read.read` the count that arrived, so a file
// cut short meanwhile gives, for example, "zq.nes ended after 100000 of 131088 bytes".
std::string read_failure_text(const files::ReadResult& read, std::int32_t size) {
  switch (read.failure) {
    case files::ReadFailure::read:
      return with_cause("Error reading zq.nes: ", read.cause);
    case files::ReadFailure::ended:
      return "zq.nes ended after " + std::to_string(read.read) + " of " + std::to_string(size) +
             " bytes. Nothing written.\n";
    case files::ReadFailure::changed:
    case files::ReadFailure::none:
      break;
  }
  return "zq.nes changed while it was read: it is longer than the " + std::to_string(size) +
         " bytes it had. Nothing written.\n";
}

// What a failed write left, as the end of its message.
std::string outcome_text(const files::WriteResult& result, const char* output_name) {
  // Closes the sentence it is appended to: either a clause that begins with a comma or just the
  // full stop. The in-place outcomes below leave it out, because there the previous file itself
  // was written over.
  const std::string kept = result.previous == files::Previous::existed
                               ? ", and the previous " + std::string(output_name) + " was kept."
                               : std::string(".");
  // A refused rename comes after the temporary file was written whole, so the messages call it
  // complete; after other failures they call it incomplete.
  const bool refused_rename = result.failure == files::WriteFailure::rename;
  switch (result.left) {
    case files::Left::temporary_removed:
      return refused_rename ? "The rename was refused, so the complete image was removed" + kept
                            : "The incomplete file was removed" + kept;
    case files::Left::temporary_left:
      return refused_rename
                 ? "The rename was refused; the complete image is left as " +
                       result.temporary.string() + kept
                 : "The incomplete file " + result.temporary.string() + " is left" + kept;
    case files::Left::emptied_in_place:
      return "It had to be written in place, so the previous file could not be kept: it is left "
             "empty.";
    case files::Left::part_in_place:
      return "It had to be written in place, so the previous file could not be kept: it may hold "
             "part of an image.";
    case files::Left::not_regular:
    case files::Left::nothing:
      break;
  }
  return "It is not a regular file, so nothing was removed.";
}

// Failures to open share the report that read_image uses. The input and block device cases return
// early, since nothing was written and there is no outcome to tell; write and rename failures go
// on to the message with the cause and what was left.
void report_write_failure(const files::WriteResult& result, const char* output_name) {
  if (result.failure == files::WriteFailure::open) {
    // report_open_error takes its cause from errno, which may have changed since the open failed.
    errno = result.cause;
    report_open_error();
    return;
  }
  std::fflush(stdout);
  switch (result.failure) {
    case files::WriteFailure::input:
      std::fprintf(stderr,
                   "%s leads to zq.nes itself, and zq.nes is never overwritten. Nothing "
                   "written.\n",
                   output_name);
      return;
    case files::WriteFailure::block_device:
      std::fprintf(stderr, "%s is a block device; nothing written.\n", output_name);
      return;
    case files::WriteFailure::write:
    case files::WriteFailure::rename:
    case files::WriteFailure::open:
    case files::WriteFailure::none:
      break;
  }
  std::fprintf(stderr, "Error writing file %s: %s. %s\n", output_name, std::strerror(result.cause),
               outcome_text(result, output_name).c_str());
}

}  // namespace

void report_open_error() {
  // The cause first: the flush below fails, and sets errno, when standard
  // output is closed or full.
  const int cause = errno;
  std::fflush(stdout);
  std::fprintf(stderr, "Value of errno: %d\n", cause);
  // The output calls above may have changed errno, and std::perror reads it. The last line uses
  // `cause` again, because std::perror may change errno too.
  errno = cause;
  std::perror("Error printed by perror");
  std::fprintf(stderr, "Error opening file: %s\n", std::strerror(cause));
}

std::optional<Image> read_image() {
  files::InputFile file;
  if (!file.open(kInputName)) {
    report_open_error();
    std::fputs(
        "\n zq.nes is required to be in same directory.\n Then zqr.nes is created. Will be "
        "overwritten if exists.",
        stdout);
    return std::nullopt;
  }
  // The output must never lead back to this file.
  const std::optional<files::FileId> source = file.id();
  if (!source) {
    return refuse_image(with_cause("Cannot examine zq.nes: ", errno));
  }
  const std::int64_t measured = file.measure();
  if (measured < 0) {
    return refuse_image(with_cause("Cannot measure the size of zq.nes: ", errno));
  }
  const core::ImageSize kind = core::classify_image_size(measured);
  // Worked out for every size, but its error is read only in the too_large and too_small branches,
  // where the check has failed and so has a message.
  const core::Status accepted =
      core::check_image_size(measured, kInputName, core::Phrasing::sentence);
  // This refusal must come before the narrowing below: 2147483647 bytes still fit a signed 32-bit
  // count, while 2147483648 would not.
  if (kind == core::ImageSize::too_large) {
    return refuse_image(accepted.error() + "\n");
  }
  const auto size = static_cast<std::int32_t>(measured);

  std::printf("Filesize: %d bytes.\n", size);
  // A too small image also gets the hint before it is refused below; one of an unexpected but
  // sufficient size gets the hint as its only warning and is then read.
  if (kind == core::ImageSize::expected) {
    std::puts("Found the original zq.nes");
  } else {
    std::fputs(
        "zq.nes is required to be in same directory.\n Then zqr.nes is created and will be "
        "overwritten if it exists.",
        stdout);
  }
  // The size warning leaves standard output in the middle of a line.
  const std::string line_break = kind == core::ImageSize::expected ? "" : "\n";
  if (kind == core::ImageSize::too_small) {
    return refuse_image(line_break + accepted.error() + "\n");
  }

  Image image;
  image.size = size;
  image.source = *source;
  const auto length = static_cast<std::size_t>(size);
  // The nothrow form gives null instead of throwing std::bad_alloc, so that a lack of memory ends
  // in a message like the other refusals. The bytes start uninitialized, and the image is returned
  // only after a read that succeeded.
  image.bytes.reset(new (std::nothrow) unsigned char[length]);
  if (!image.bytes) {
    return refuse_image(line_break + "Not enough memory to read zq.nes (" + std::to_string(size) +
                        " bytes). Nothing written.\n");
  }
  // The buffer has the length measured earlier, and the file may have shrunk or grown since;
  // read_failure_text has a message for both.
  const files::ReadResult read = file.read_start({image.bytes.get(), length}, measured);
  if (!read.ok()) {
    // Writing on would store a corrupted image under the output name.
    return refuse_image(read_failure_text(read, size), "error reading file to buffer.\n");
  }
  return image;
}

bool write_image(std::span<const unsigned char> image, const files::FileId& input,
                 const char* output_name) {
  files::ReplacingFile file(output_name);
  // commit runs only when settle succeeded. Both leave their outcome in `result`, so the single
  // check below reports a failure of either step.
  files::WriteResult result = file.settle({&input, 1});
  if (result.ok()) {
    result = file.commit(image);
  }
  if (!result.ok()) {
    report_write_failure(result, output_name);
    return false;
  }
  std::printf("%s written.\n", output_name);
  return true;
}

}  // namespace zidaza::console
