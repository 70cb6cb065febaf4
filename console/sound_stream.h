#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "console/audio_output.h"
#include "console/tone_generator.h"

namespace orvane {

// The console's audio stream. The driver adds samples into 16,384-byte blocks (4,096 frames of
// 16-bit stereo, little-endian, left then right); finished blocks wait in a ring until the
// service loop feeds them to the output's buffers. The end of a tone, a partial block, is padded
// with silence and sent by the service loop 20 ms after the last sample.
class SoundStream {
 public:
  static constexpr std::size_t kBlockFrames = 4096;
  static constexpr std::size_t kBlockBytes = kBlockFrames * 4;
  static constexpr std::size_t kRingBlocks = 65535;
  static constexpr int kBuffers = 4;
  static constexpr std::int64_t kFlushDelayMs = 20;

  using Block = std::array<std::uint8_t, kBlockBytes>;

  // ringBlocks: how many finished blocks may wait at most; a block that finds the ring full is
  // dropped.
  explicit SoundStream(std::unique_ptr<AudioOutput> output, std::size_t ringBlocks = kRingBlocks);

  // Driver thread: appends the frames and marks the tone for flushing.
  void AddFrames(std::span<const StereoFrame> frames);

  // Service loop: sends the pending partial block once the tone has rested 20 ms, takes back
  // the played buffers and queues waiting blocks on the free ones.
  void Feed();

  // Blocks waiting in the ring; read it only on the feeding thread.
  std::size_t WaitingBlocks() const;

 private:
  // Moves the block under construction into the ring (or drops it when the ring is full) and
  // starts a fresh one. Called with busy_ held.
  void HandOver();

  std::unique_ptr<AudioOutput> output_;

  // busy_: the driver adding samples against the service loop sending a partial block. It guards
  // block_, filled_, lastSampleMs_, flushPending_ and the writing side of the ring.
  std::mutex busy_;
  std::unique_ptr<Block> block_;
  std::size_t filled_ = 0;
  std::int64_t lastSampleMs_ = 0;
  bool flushPending_ = false;

  // One writer at a time (whoever holds busy_) and one reader (the service loop). A slot is
  // published by the release store of writeIndex_ and given back by that of readIndex_.
  std::vector<std::unique_ptr<Block>> ring_;
  std::atomic<std::size_t> readIndex_{0};
  std::atomic<std::size_t> writeIndex_{0};

  // Service loop only: which buffers are queued, and their order on the source.
  std::array<bool, kBuffers> bufferQueued_{};
  std::deque<int> queueOrder_;
};

}  // namespace orvane
