#include "support/resident_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace orvane {
namespace {

// The size of a large page on x86-64. A block of at least a quarter of one is mapped on whole
// large pages, where the system allows them: writing a fresh block of small pages costs a
// millisecond or more per megabyte on a virtual machine, while on large pages it costs almost
// nothing. The price is memory: up to a large page per block.
constexpr std::size_t kLargePage = 2 * 1024 * 1024;
constexpr std::size_t kLargePageFrom = kLargePage / 4;

bool OnLargePages(std::size_t size) { return size >= kLargePageFrom; }

std::size_t MappedSize(std::size_t size) {
  return OnLargePages(size) ? (size + kLargePage - 1) / kLargePage * kLargePage : size;
}

// A mapping of `mapped` bytes that starts on a large page's boundary.
char* MapAligned(std::size_t mapped) {
  const std::size_t reserved = mapped + kLargePage;
  void* block = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
  if (block == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
  if (aligned != start) ::munmap(block, aligned - start);
  const std::uintptr_t tail = aligned + mapped;
  if (tail != start + reserved) ::munmap(reinterpret_cast<void*>(tail), start + reserved - tail);
  return reinterpret_cast<char*>(aligned);
}

// Blocks on large pages given back are kept for the next block of the same size: a batch makes
// one a table, and each fresh large page costs its zeroing (half a millisecond for 2 MB). A kept
// block is always taken before a new one is made, so keeping never raises the most memory the
// process holds at once.
class KeptBlocks {
 public:
  KeptBlocks() { blocks_.reserve(kMostKept); }

  char* Take(std::size_t mapped) {
    const std::lock_guard lock(mutex_);
    for (auto kept = blocks_.begin(); kept != blocks_.end(); ++kept) {
      if (kept->second != mapped) continue;
      char* block = kept->first;
      blocks_.erase(kept);
      return block;
    }
    return nullptr;
  }

  // Whether the block is kept; when not, it is the caller's to unmap.
  bool Keep(char* block, std::size_t mapped) {
    const std::lock_guard lock(mutex_);
    if (blocks_.size() == kMostKept) return false;
    blocks_.emplace_back(block, mapped);
    return true;
  }

 private:
  static constexpr std::size_t kMostKept = 8;
  std::mutex mutex_;
  std::vector<std::pair<char*, std::size_t>> blocks_;
};

// Never destroyed: blocks may be given back while the process ends.
KeptBlocks& keptBlocks = *new KeptBlocks;

// A block on large pages is mapped on at least one; a block on small pages on less.
void GiveBack(char* block, std::size_t mapped) {
  if (block == nullptr) return;
  if (mapped >= kLargePage && keptBlocks.Keep(block, mapped)) return;
  ::munmap(block, mapped);
}

}  // namespace

ResidentBlock::ResidentBlock(std::size_t size) : mapped_(MappedSize(size)) {
  if (size == 0) return;
  if (!OnLargePages(size)) {
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(block);
    return;
  }
  data_ = keptBlocks.Take(mapped_);
  if (data_ != nullptr) return;
  data_ = MapAligned(mapped_);
  if (data_ == nullptr) throw std::bad_alloc();
  // Both are advice: without them the block still works, on small pages met one fault at a time.
  ::madvise(data_, mapped_, MADV_HUGEPAGE);
  ::madvise(data_, size, MADV_POPULATE_WRITE);
}

ResidentBlock::~ResidentBlock() {
  GiveBack(data_, mapped_);
}

ResidentBlock::ResidentBlock(ResidentBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}

ResidentBlock& ResidentBlock::operator=(ResidentBlock&& other) noexcept {
  if (this != &other) {
    GiveBack(data_, mapped_);
    data_ = std::exchange(other.data_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

}  // namespace orvane
