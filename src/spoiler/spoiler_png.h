// Small pictures for the tracker pack, drawn in memory and written as PNG
// files: plain rectangles and the digits of the item codes, nothing more.
#ifndef ZIDAZA_SPOILER_SPOILER_PNG_H
#define ZIDAZA_SPOILER_SPOILER_PNG_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zidaza::spoiler {

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// A picture of width x height pixels, row by row, three bytes a pixel.
class Picture {
 public:
  // A picture of `width` x `height` pixels (each 1 to 1024), all `background`.
  Picture(std::size_t width, std::size_t height, Colour background);

  // Paints the pixels from (x, y) to (x + width, y + height), cut to the
  // picture.
  void fill(std::size_t x, std::size_t y, std::size_t width, std::size_t height, Colour colour);

  // Writes `digits` (decimal digits only; other characters leave a gap) in a
  // 3 x 5 font, each font pixel `scale` pixels wide, from (x, y) on.
  void write(std::size_t x, std::size_t y, std::string_view digits, std::size_t scale,
             Colour colour);

  // Returns the picture as a PNG file: 8-bit RGB, no interlacing, its data
  // in stored (uncompressed) deflate blocks.
  std::vector<unsigned char> png() const;

 private:
  std::size_t width_;
  std::size_t height_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace zidaza::spoiler

#endif  // ZIDAZA_SPOILER_SPOILER_PNG_H
