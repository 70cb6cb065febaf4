#pragma once

#include <cstddef>

namespace orvane {

// A large block of bytes that is about to be written all over, in no particular order. Its
// pages are made present when it is made, in one call, instead of one fault at a time as the
// first writes reach them, and a block of half a megabyte or more lies on large pages where the
// system allows it (see resident_block.cpp). Its bytes are unspecified at first: such a block
// may be one given back earlier. Throws std::bad_alloc when the memory cannot be had.
class ResidentBlock {
 public:
  explicit ResidentBlock(std::size_t size);
  ~ResidentBlock();
  ResidentBlock(ResidentBlock&& other) noexcept;
  ResidentBlock& operator=(ResidentBlock&& other) noexcept;
  ResidentBlock(const ResidentBlock&) = delete;
  ResidentBlock& operator=(const ResidentBlock&) = delete;

  char* data() const { return data_; }

 private:
  char* data_ = nullptr;
  std::size_t mapped_ = 0;
};

}  // namespace orvane
