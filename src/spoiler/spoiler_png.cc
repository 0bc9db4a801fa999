/*
 * Draws rectangles and digits into an RGB byte buffer and encodes that buffer as a PNG without
 * compressing it. Drawing ends in Picture::fill, which alone writes pixels after construction and
 * does the clipping; write turns each set font pixel into one square fill. png() leaves the
 * picture unchanged: it puts a filter byte before each row, wraps the rows as a zlib stream and
 * frames the result in chunks with checksums.
 */
#include "spoiler/spoiler_png.h"

#include <algorithm>
#include <array>
#include <string>

namespace zidaza::spoiler {
namespace {

// The digits 0 to 9 in a 3 x 5 font, a row to a string.
constexpr std::array<std::array<std::string_view, 5>, 10> kDigits = {{
    {"###", "#.#", "#.#", "#.#", "###"},
    {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"},
    {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"},
    {"###", "..#", "..#", "..#", "..#"},
    {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
}};

// These must match the strings in kDigits, since write indexes the glyphs by them without a bounds
// check.
constexpr std::size_t kGlyphWidth = 3;
constexpr std::size_t kGlyphHeight = 5;

// The CRC-32 of PNG chunks (ISO 3309), bit by bit: the pictures are small.
std::uint32_t crc32(const unsigned char* data, std::size_t size) {
  // The register starts as all ones and is inverted at the end, and bits are taken lowest first,
  // which is why the polynomial is in its reflected form.
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0xEDB88320U : crc >> 1;
    }
  }
  return crc ^ 0xFFFFFFFFU;
}

void append_be32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<unsigned char>(value >> shift & 0xFFU));
  }
}

void append_chunk(std::vector<unsigned char>& out, std::string_view type,
                  const std::vector<unsigned char>& data) {
  // The length counts the data alone, while the CRC covers the type and the data but not the
  // length. The start is kept as an index because the inserts may reallocate the buffer.
  append_be32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  append_be32(out, crc32(out.data() + start, out.size() - start));
}

// `raw` as a zlib stream of stored deflate blocks.
std::vector<unsigned char> zlib_stored(const std::vector<unsigned char>& raw) {
  constexpr std::size_t kLargestBlock = 65535;
  std::vector<unsigned char> out = {0x78, 0x01};
  std::size_t at = 0;
  // The body runs at least once, so empty input still yields the final block a deflate stream
  // needs.
  do {
    const std::size_t length = std::min(kLargestBlock, raw.size() - at);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    // The length goes low byte first, then its complement: 3104 (0x0C20) becomes 20 0C DF F3.
    out.push_back(static_cast<unsigned char>(length & 0xFFU));
    out.push_back(static_cast<unsigned char>(length >> 8));
    out.push_back(static_cast<unsigned char>(~length & 0xFFU));
    out.push_back(static_cast<unsigned char>(~length >> 8 & 0xFFU));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // Adler-32 of the uncompressed bytes, stored high byte first unlike the block lengths. Both sums
  // stay below 65521, so each fits its 16-bit half.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const unsigned char byte : raw) {
    a = (a + byte) % 65521U;
    b = (b + a) % 65521U;
  }
  append_be32(out, b << 16 | a);
  return out;
}

}  // namespace

Picture::Picture(std::size_t width, std::size_t height, Colour background)
    : width_(width), height_(height), pixels_(width * height * 3) {
  fill(0, 0, width, height, background);
}

void Picture::fill(std::size_t x, std::size_t y, std::size_t width, std::size_t height,
                   Colour colour) {
  // A start beyond the edge paints nothing.
  for (std::size_t row = y; row < std::min(y + height, height_); ++row) {
    for (std::size_t column = x; column < std::min(x + width, width_); ++column) {
      const std::size_t at = (row * width_ + column) * 3;
      pixels_[at] = colour.red;
      pixels_[at + 1] = colour.green;
      pixels_[at + 2] = colour.blue;
    }
  }
}

void Picture::write(std::size_t x, std::size_t y, std::string_view digits, std::size_t scale,
                    Colour colour) {
  for (const char c : digits) {
    if (c >= '0' && c <= '9') {
      const auto& glyph = kDigits[static_cast<std::size_t>(c - '0')];
      for (std::size_t row = 0; row < kGlyphHeight; ++row) {
        for (std::size_t column = 0; column < kGlyphWidth; ++column) {
          if (glyph[row][column] == '#') {
            fill(x + column * scale, y + row * scale, scale, scale, colour);
          }
        }
      }
    }
    // The step is outside the digit test, so other characters leave their gap; at scale 2 it is 8
    // pixels, one blank font column included.
    x += (kGlyphWidth + 1) * scale;
  }
}

std::vector<unsigned char> Picture::png() const {
  std::vector<unsigned char> header;
  append_be32(header, static_cast<std::uint32_t>(width_));
  append_be32(header, static_cast<std::uint32_t>(height_));
  // 8 bits a sample, RGB, deflate, adaptive filtering, no interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  // Each row starts with its filter type, 0: none.
  std::vector<unsigned char> raw;
  raw.reserve(height_ * (width_ * 3 + 1));
  for (std::size_t row = 0; row < height_; ++row) {
    raw.push_back(0);
    const auto start = pixels_.begin() + static_cast<std::ptrdiff_t>(row * width_ * 3);
    raw.insert(raw.end(), start, start + static_cast<std::ptrdiff_t>(width_ * 3));
  }
  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  append_chunk(out, "IHDR", header);
  append_chunk(out, "IDAT", zlib_stored(raw));
  append_chunk(out, "IEND", {});
  return out;
}

}  // namespace zidaza::spoiler
