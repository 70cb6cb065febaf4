#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "console/sound/audio_output.h"
#include "console/sound/tone_generator.h"

namespace orvane {

// The console's audio stream. The driver adds samples into 16,384-byte blocks (4,096 frames of
// 16-bit stereo, little-endian, left then right); finished blocks wait in a ring until the
// feeding thread moves them to the output's buffers. The end of a tone, a partial block, is
// padded with silence and sent 20 ms after the last sample.
//
// The output rests (pauses its device) once its last buffer has played and the stream has been
// quiet for a second, and wakes before the next block is queued. An output found lost when a new
// tone starts is closed and the default device opened again; when that fails the tone is
// dropped and the next tone tries again.
class SoundStream {
 public:
  static constexpr std::size_t kBlockFrames = 4096;
  static constexpr std::size_t kBlockBytes = kBlockFrames * 4;
  static constexpr std::size_t kRingBlocks = 65535;
  static constexpr int kBuffers = 4;
  static constexpr std::int64_t kFlushDelayMs = 20;
  static constexpr std::int64_t kRestAfterMs = 1000;

  using Block = std::array<std::uint8_t, kBlockBytes>;
  // Opens a fresh output on the default device, or returns null.
  using Reopener = std::function<std::unique_ptr<AudioOutput>()>;

  // ringBlocks: how many finished blocks may wait at most; a block that finds the ring full is
  // dropped.
  explicit SoundStream(std::unique_ptr<AudioOutput> output, Reopener reopen = {},
                       std::size_t ringBlocks = kRingBlocks);

  // Driver thread: appends the frames and marks the tone for flushing. Never waits on the output.
  void AddFrames(std::span<const StereoFrame> frames);

  // Feeding thread: sends the pending partial block once the tone has rested 20 ms, takes back
  // the played buffers, opens the output again when it was lost, wakes or rests it, and queues
  // waiting blocks on the free buffers.
  void Feed();

  // Feeding thread: closes the output.
  void CloseOutput();

  // Blocks waiting in the ring; read it only on the feeding thread.
  std::size_t WaitingBlocks() const;

  // Feeding thread: whether the output is resting.
  bool Resting() const { return resting_; }

  // Any thread: false only while the output rests and no tone has been added since, when a
  // feeding turn has nothing to do.
  bool NeedsFeeding() const;

 private:
  // Moves the block under construction into the ring (or drops it when the ring is full) and
  // starts a fresh one. Called with busy_ held.
  void HandOver();
  // Feeding thread: takes the oldest waiting block out of the ring.
  std::unique_ptr<Block> TakeWaitingBlock();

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

  // Counts the tones added, so that the feeding thread sees where a new tone starts.
  std::atomic<std::uint64_t> tonesAdded_{0};
  // While the output rests: 1 + the tones added when the stream was last seen quiet; else 0.
  std::atomic<std::uint64_t> restingAtTone_{0};

  // Feeding thread only.
  // Makes sure an output is there for a new tone: one that was lost is replaced. False when none
  // could be opened.
  bool ReadyForTone();
  void SetOutput(std::unique_ptr<AudioOutput> output);
  Reopener reopen_;
  std::uint64_t toneChecked_ = 0;  // the last tone ReadyForTone ran for
  bool toneDropped_ = false;       // no output for that tone: its blocks are discarded
  bool resting_ = false;
  std::int64_t quietSinceMs_ = 0;
  // Which buffers are queued, and their order on the source.
  std::array<bool, kBuffers> bufferQueued_{};
  std::deque<int> queueOrder_;
};

}  // namespace orvane
