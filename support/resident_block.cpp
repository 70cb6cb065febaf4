#include "support/resident_block.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace orvane {

ResidentBlock::ResidentBlock(std::size_t size) : size_(size) {
  if (size == 0) return;
  void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(block);
}

ResidentBlock::~ResidentBlock() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

ResidentBlock::ResidentBlock(ResidentBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ResidentBlock& ResidentBlock::operator=(ResidentBlock&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) ::munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace orvane
