/*
 * Packs the driver's samples into little-endian 16-bit stereo blocks under busy_ and passes full
 * blocks through a one-writer, one-reader ring. Feed, called by the service loop, sends a padded
 * partial block after 20 ms without samples, takes back played buffers and queues waiting blocks
 * on the output's free buffers.
 */
#include "console/sound_stream.h"

#include <algorithm>

#include "support/clock.h"

namespace orvane {
namespace {

// Each sample goes through the floating form the mixer works in and back.
std::int16_t RoundTrip(std::int16_t sample) {
  // Scaling by 32768 and then 32767 keeps results in range; for example, -32768 becomes -32767.
  const float value = static_cast<float>(sample) / 32768.0f;
  return static_cast<std::int16_t>(value * 32767.0f);
}

void PutSample(std::uint8_t* out, std::int16_t sample) {
  const auto bits = static_cast<std::uint16_t>(sample);
  out[0] = static_cast<std::uint8_t>(bits & 0xFF);
  out[1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace

SoundStream::SoundStream(std::unique_ptr<AudioOutput> output, std::size_t ringBlocks)
    : output_(std::move(output)), block_(std::make_unique<Block>()), ring_(ringBlocks + 1) {}

void SoundStream::AddFrames(std::span<const StereoFrame> frames) {
  std::lock_guard lock(busy_);
  lastSampleMs_ = TheClock().NowMs();
  for (const StereoFrame& frame : frames) {
    PutSample(block_->data() + filled_, RoundTrip(frame.left));
    PutSample(block_->data() + filled_ + 2, RoundTrip(frame.right));
    filled_ += 4;
    if (filled_ == kBlockBytes) {
      HandOver();
    }
  }
  flushPending_ = true;
}

void SoundStream::HandOver() {
  const std::size_t write = writeIndex_.load(std::memory_order_relaxed);
  const std::size_t next = (write + 1) % ring_.size();
  // One slot stays empty so that a full ring is told apart from an empty one; a block that finds
  // it full is dropped.
  if (next != readIndex_.load(std::memory_order_acquire)) {
    ring_[write] = std::move(block_);
    writeIndex_.store(next, std::memory_order_release);
    block_ = std::make_unique<Block>();
  }
  filled_ = 0;
}

std::size_t SoundStream::WaitingBlocks() const {
  const std::size_t read = readIndex_.load(std::memory_order_relaxed);
  const std::size_t write = writeIndex_.load(std::memory_order_acquire);
  return (write + ring_.size() - read) % ring_.size();
}

void SoundStream::Feed() {
  // The driver holds busy only while it adds a tone; the service loop never waits for it.
  if (WaitingBlocks() == 0 && busy_.try_lock()) {
    std::lock_guard lock(busy_, std::adopt_lock);
    // Checked again under the lock because the driver may have handed over a block between the
    // first check and try_lock.
    if (WaitingBlocks() == 0 && filled_ > 0 && flushPending_ &&
        TheClock().NowMs() - lastSampleMs_ > kFlushDelayMs) {
      std::fill(block_->begin() + static_cast<std::ptrdiff_t>(filled_), block_->end(), 0);
      HandOver();
      flushPending_ = false;
    }
  }

  // Buffers finish in queue order, so each played buffer frees the front entry.
  for (int played = output_->UnqueuePlayed(); played > 0 && !queueOrder_.empty(); --played) {
    bufferQueued_[static_cast<std::size_t>(queueOrder_.front())] = false;
    queueOrder_.pop_front();
  }

  while (WaitingBlocks() > 0) {
    // Takes the lowest free buffer. When all four are queued, the remaining blocks wait for a
    // later call.
    const auto freeBuffer = std::find(bufferQueued_.begin(), bufferQueued_.end(), false);
    if (freeBuffer == bufferQueued_.end()) {
      break;
    }
    const int buffer = static_cast<int>(freeBuffer - bufferQueued_.begin());
    const std::size_t read = readIndex_.load(std::memory_order_relaxed);
    std::unique_ptr<Block> block = std::move(ring_[read]);
    // This release store gives the slot back to HandOver.
    readIndex_.store((read + 1) % ring_.size(), std::memory_order_release);
    output_->QueueBlock(buffer, *block);
    *freeBuffer = true;
    queueOrder_.push_back(buffer);
    // Play restarts a source that stopped after playing every queued buffer.
    if (!output_->IsPlaying()) {
      output_->Play();
    }
  }
}

}  // namespace orvane
