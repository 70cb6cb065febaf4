/*
 * Packs the driver's tones into little-endian 16-bit stereo blocks and passes them through a
 * one-writer, one-reader ring to the feeding thread, which moves them onto the output's few
 * buffers. AddFrames fills block_ under busy_ and pushes each full block with HandOver. Feed
 * flushes a padded partial block once the driver has been silent long enough, takes back played
 * buffers, checks once per new tone that an output exists, queues waiting blocks and pauses the
 * output after a quiet second. tonesAdded_ and restingAtTone_ let NeedsFeeding tell, from any
 * thread, whether a turn has work.
 */
#include "console/sound/sound_stream.h"

#include <algorithm>

#include "support/clock.h"

namespace orvane {
namespace {

// Each sample goes through the floating form the mixer works in and back.
std::int16_t RoundTrip(std::int16_t sample) {
  // Dividing by 32768 and multiplying by 32767 keeps every result in range. For example, 32767
  // becomes 32766 and -32768 becomes -32767, with truncation toward zero.
  const float value = static_cast<float>(sample) / 32768.0f;
  return static_cast<std::int16_t>(value * 32767.0f);
}

// The low byte is written first whatever the host's byte order, so -2 (0xFFFE) gives 0xFE then
// 0xFF.
void PutSample(std::uint8_t* out, std::int16_t sample) {
  const auto bits = static_cast<std::uint16_t>(sample);
  out[0] = static_cast<std::uint8_t>(bits & 0xFF);
  out[1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace

SoundStream::SoundStream(std::unique_ptr<AudioOutput> output, Reopener reopen,
                         std::size_t ringBlocks)
    : output_(std::move(output)),
      block_(std::make_unique<Block>()),
      ring_(ringBlocks + 1),
      reopen_(std::move(reopen)),
      quietSinceMs_(TheClock().NowMs()) {}

void SoundStream::AddFrames(std::span<const StereoFrame> frames) {
  std::lock_guard lock(busy_);
  // Counted before any of the tone's blocks reaches the ring.
  tonesAdded_.fetch_add(1, std::memory_order_release);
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
  // One slot always stays empty, so write == read means empty and next == read means full. With
  // ringBlocks 65535 the vector has 65536 slots and holds at most 65535 blocks.
  const std::size_t next = (write + 1) % ring_.size();
  if (next != readIndex_.load(std::memory_order_acquire)) {
    ring_[write] = std::move(block_);
    writeIndex_.store(next, std::memory_order_release);
    block_ = std::make_unique<Block>();
  }
  // filled_ is reset even when the ring was full, so that block's samples are lost and the same
  // block is overwritten.
  filled_ = 0;
}

std::size_t SoundStream::WaitingBlocks() const {
  const std::size_t read = readIndex_.load(std::memory_order_relaxed);
  const std::size_t write = writeIndex_.load(std::memory_order_acquire);
  // Adding the size before the modulo keeps the unsigned subtraction from wrapping: with 65536
  // slots, read 65530 and write 3 give 9.
  return (write + ring_.size() - read) % ring_.size();
}

// Only called after WaitingBlocks() > 0; the slot is left null until HandOver fills it again.
std::unique_ptr<SoundStream::Block> SoundStream::TakeWaitingBlock() {
  const std::size_t read = readIndex_.load(std::memory_order_relaxed);
  std::unique_ptr<Block> block = std::move(ring_[read]);
  readIndex_.store((read + 1) % ring_.size(), std::memory_order_release);
  return block;
}

void SoundStream::SetOutput(std::unique_ptr<AudioOutput> output) {
  // The old device is closed before the new one opens: both may be the same hardware.
  output_.reset();
  // A new output has none of its buffers queued and is not paused. Setting restingAtTone_ to 0
  // makes NeedsFeeding true again.
  bufferQueued_.fill(false);
  queueOrder_.clear();
  resting_ = false;
  restingAtTone_.store(0, std::memory_order_relaxed);
  output_ = std::move(output);
}

bool SoundStream::ReadyForTone() {
  // A working output is kept. Otherwise it is closed, and one reopen is tried only when a reopener
  // was given.
  if (output_ != nullptr && !output_->Lost()) return true;
  SetOutput(nullptr);
  if (reopen_) SetOutput(reopen_());
  return output_ != nullptr;
}

void SoundStream::CloseOutput() { SetOutput(nullptr); }

void SoundStream::Feed() {
  const std::int64_t now = TheClock().NowMs();
  // The driver holds busy only while it adds a tone; the feeding thread never waits for it.
  bool quiet = false;
  std::uint64_t quietAtTone = 0;
  // When the driver holds busy_, this turn skips the flush and quiet stays false, which restarts
  // the rest timer.
  if (WaitingBlocks() == 0 && busy_.try_lock()) {
    std::lock_guard lock(busy_, std::adopt_lock);
    // With the last sample at 1000 ms, the flush happens on the first turn at 1021 ms or later;
    // zeros pad the rest of the block.
    if (filled_ > 0 && flushPending_ && now - lastSampleMs_ > kFlushDelayMs) {
      std::fill(block_->begin() + static_cast<std::ptrdiff_t>(filled_), block_->end(), 0);
      HandOver();
      flushPending_ = false;
    }
    // quiet and quietAtTone are read under the same lock, so the tone count recorded for a rest
    // matches what was seen as quiet.
    quiet = filled_ == 0 && WaitingBlocks() == 0;
    quietAtTone = tonesAdded_.load(std::memory_order_relaxed);
  }

  if (output_ != nullptr) {
    // Buffers finish in the order they were queued, so the count from UnqueuePlayed frees entries
    // from the front.
    for (int played = output_->UnqueuePlayed(); played > 0 && !queueOrder_.empty(); --played) {
      bufferQueued_[static_cast<std::size_t>(queueOrder_.front())] = false;
      queueOrder_.pop_front();
    }
  }

  if (WaitingBlocks() > 0) {
    const std::uint64_t tones = tonesAdded_.load(std::memory_order_acquire);
    // One ReadyForTone decision covers every block waiting when a new count is first seen,
    // including several tones added between turns.
    if (tones != toneChecked_) {
      toneChecked_ = tones;
      toneDropped_ = !ReadyForTone();
    }
    // A tone that found no output stays silent rather than playing late.
    while (toneDropped_ && WaitingBlocks() > 0) TakeWaitingBlock();
  }

  while (output_ != nullptr && WaitingBlocks() > 0) {
    // Takes the lowest free buffer of kBuffers. When all are queued, the remaining blocks stay in
    // the ring for later turns.
    const auto freeBuffer = std::find(bufferQueued_.begin(), bufferQueued_.end(), false);
    if (freeBuffer == bufferQueued_.end()) {
      break;
    }
    if (resting_) {
      output_->Resume();
      resting_ = false;
      restingAtTone_.store(0, std::memory_order_relaxed);
    }
    const int buffer = static_cast<int>(freeBuffer - bufferQueued_.begin());
    const std::unique_ptr<Block> block = TakeWaitingBlock();
    output_->QueueBlock(buffer, *block);
    *freeBuffer = true;
    queueOrder_.push_back(buffer);
    // Play restarts a source that ran dry because every buffer played before the next was queued.
    if (!output_->IsPlaying()) {
      output_->Play();
    }
  }

  // Any unsent or queued sound restarts the count. If the last buffer finished at 5000 ms, Pause
  // comes on the first quiet turn at 6000 ms or later.
  if (!quiet || !queueOrder_.empty()) {
    quietSinceMs_ = now;
  } else if (output_ != nullptr && !resting_ && now - quietSinceMs_ >= kRestAfterMs) {
    output_->Pause();
    resting_ = true;
    // Stored plus one, so that 0 can mean not resting.
    restingAtTone_.store(quietAtTone + 1, std::memory_order_relaxed);
  }
}

bool SoundStream::NeedsFeeding() const {
  const std::uint64_t restingAt = restingAtTone_.load(std::memory_order_relaxed);
  // Subtracting 1 recovers the count seen as quiet; any tone added since makes them differ, so
  // Wake asks for a turn.
  return restingAt == 0 || restingAt - 1 != tonesAdded_.load(std::memory_order_relaxed);
}

}  // namespace orvane
