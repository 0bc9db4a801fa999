// A fuzzer's input handed out byte by byte, so that a target can decode
// structured values from it.
#ifndef ZIDAZA_FUZZ_INPUT_BYTES_H
#define ZIDAZA_FUZZ_INPUT_BYTES_H

#include <cstddef>
#include <cstdint>

namespace zidaza::fuzz {

class InputBytes {
 public:
  InputBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // Returns the next byte of the input, then zeros once it is used up.
  std::uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace zidaza::fuzz

#endif  // ZIDAZA_FUZZ_INPUT_BYTES_H
