/*
 * Checks the beep tone generator, the sound stream that packs stereo frames into fixed-size blocks
 * and queues them on a small rotating set of output buffers, and the worker that feeds the stream
 * on its own thread. Tests add frames, call Feed, then read what reached the output. A fake clock
 * installed in SetUp means time moves only when a test adds to it, and a fake output writes every
 * queued block and device call into a State owned by the fixture. That same State is also how a
 * test steers the output: it says how many buffers have finished, whether the source still plays
 * and whether the device is lost. The last tests run on real threads, one with an output that
 * hangs on purpose and one where a driver thread and a service thread share a stream.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/sound/audio_output.h"
#include "console/sound/sound_stream.h"
#include "console/sound/sound_worker.h"
#include "console/sound/tone_generator.h"
#include "support/clock.h"

namespace orvane {
namespace {

// All block arithmetic below uses this size; the 8,776-frame beep leaves 584 frames after two
// blocks, which makes it 4,096.
constexpr std::size_t kBlockFrames = SoundStream::kBlockFrames;

// --- The tone ---------------------------------------------------------------------------------

TEST(ToneGeneratorTest, BeepToneIsWholePeriodsOfATriangleStartingAtZeroRising) {
  // Frequency, length in seconds, level and sample rate, in the order the short-tone cases below
  // also use them.
  const std::vector<StereoFrame> tone = MakeTone(783.99, 0.2, 1.0, 44100);

  // 0.2 s at 44,100 Hz asks for 8,820 frames; one period is 44,100 / 783.99 ≈ 56.25 frames, and
  // 156 whole periods end near frame 8,775, so 8,776 frames remain after the cut.
  ASSERT_EQ(tone.size(), 8776u);
  EXPECT_EQ(tone[0].left, 0);
  EXPECT_GT(tone[1].left, 0);
  // Ends just before a rising crossing: the last frame is 0 or below and already rising.
  EXPECT_LE(tone.back().left, 0);
  EXPECT_GT(tone.back().left, tone[tone.size() - 2].left);

  int maximum = 0;
  int minimum = 0;
  for (std::size_t i = 0; i < tone.size(); ++i) {
    // The tone is mono: both channels carry the same sample in every frame.
    ASSERT_EQ(tone[i].left, tone[i].right) << "frame " << i;
    maximum = std::max<int>(maximum, tone[i].left);
    minimum = std::min<int>(minimum, tone[i].left);
    if (i > 0) {
      // A triangle moves by one step a frame: 4 x 783.99 / 44,100 of 32,767, plus truncation.
      ASSERT_LE(std::abs(tone[i].left - tone[i - 1].left), 2331) << "frame " << i;
    }
  }
  // Neither extreme reaches full scale; the exact values pin down where the samples fall on the
  // triangle and how they are truncated.
  EXPECT_EQ(maximum, 32620);
  EXPECT_EQ(minimum, -32765);
}

TEST(ToneGeneratorTest, ShortTonesKeepAtLeastOneFrameAndCutAtTheLastRisingCrossing) {
  // How many frames the duration asks for, and how many the generator is expected to keep.
  struct Case {
    int asked;
    std::size_t kept;
  };
  // 11,025 Hz at 44,100 Hz gives 0, 1, 0, -1, 0, 1, ... (full scale, a period of 4 frames).
  for (const Case& c :
       {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{5, 1}, Case{6, 5}, Case{9, 5}, Case{10, 9}}) {
    // The extra half frame puts duration times rate between asked and asked + 1, so float rounding
    // cannot change the count. Traced: 6 asked gives 0,1,0,-1,0,1, whose last upward crossing is
    // frames 4 to 5, so frames 0 to 4 stay; with 5 asked there is no frame 5 to show the rise
    // after frame 4, so only frame 0 stays. Nothing asked still yields one frame.
    const std::vector<StereoFrame> tone = MakeTone(11025.0, (c.asked + 0.5) / 44100, 1.0, 44100);
    EXPECT_EQ(tone.size(), c.kept) << c.asked << " frames asked";
    EXPECT_EQ(tone[0].left, 0);
  }
}

// --- The stream -------------------------------------------------------------------------------

class FakeClock final : public Clock {
 public:
  std::int64_t NowMs() override { return now.load(std::memory_order_relaxed); }
  // Sleeping returns at once and advances the time instead, ignoring negative lengths, so code
  // under test that waits costs no real time.
  void SleepMs(std::int64_t ms) override { now.fetch_add(std::max<std::int64_t>(ms, 0)); }
  std::atomic<std::int64_t> now{1000};
};

// One QueueBlock call: the buffer index and a copy of the block's bytes.
struct QueuedBlock {
  int buffer;
  std::vector<std::uint8_t> bytes;
};

// Records what the stream queues; the test decides when buffers have been played. The log holds
// the calls that change the device, in order, each with the output's name.
class FakeOutput final : public AudioOutput {
 public:
  // Shared between a test and every output it creates, so results can be read after an output is
  // destroyed and Reopens can hand the same record to a new output.
  struct State {
    std::vector<QueuedBlock> queued;
    int played = 0;  // buffers the source has finished, handed back on the next ask
    bool playing = false;
    int playCalls = 0;
    bool playAllAtOnce = false;  // every queued buffer counts as played at the next ask
    // Buffers queued and not yet handed back; mostOnSource is its peak over the whole run.
    int onSource = 0;
    int mostOnSource = 0;
    bool lost = false;
    // Only queue, pause, resume and close are logged; Play is counted in playCalls instead.
    std::vector<std::string> log;
  };

  // Holds the state by reference, so the State must outlive the output.
  explicit FakeOutput(State& state, std::string name = "out") : state_(state), name_(name) {}
  // Logging the close shows exactly when the stream destroys an output relative to the other
  // device calls.
  ~FakeOutput() override { state_.log.push_back(name_ + " close"); }

  // The bytes are copied because the span owns nothing and the test reads the block later.
  void QueueBlock(int buffer, std::span<const std::uint8_t> block) override {
    state_.queued.push_back({buffer, {block.begin(), block.end()}});
    state_.mostOnSource = std::max(state_.mostOnSource, ++state_.onSource);
    state_.log.push_back(name_ + " queue");
  }
  // Hands back what the test put in played, or everything on the source when playAllAtOnce is set,
  // and clears played so each finished buffer is returned only once.
  int UnqueuePlayed() override {
    const int played = state_.playAllAtOnce ? state_.onSource : state_.played;
    state_.played = 0;
    state_.onSource -= played;
    return played;
  }
  bool IsPlaying() override { return state_.playing; }
  void Play() override {
    state_.playing = true;
    ++state_.playCalls;
  }
  void Pause() override { state_.log.push_back(name_ + " pause"); }
  void Resume() override { state_.log.push_back(name_ + " resume"); }
  bool Lost() override { return state_.lost; }

 private:
  State& state_;
  std::string name_;
};

// Each frame is four bytes, left sample then right, each 16-bit little-endian: frame 6's left
// sample starts at byte 24.
std::int16_t SampleAt(const std::vector<std::uint8_t>& bytes, std::size_t frame, int channel) {
  const std::size_t at = frame * 4 + static_cast<std::size_t>(channel) * 2;
  return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Frames whose left sample marks which block they belong to.
std::vector<StereoFrame> MarkedFrames(std::size_t count, std::int16_t mark) {
  // The right sample is the negated mark, so swapped channels show as a sign flip.
  return std::vector<StereoFrame>(count, StereoFrame{mark, static_cast<std::int16_t>(-mark)});
}

class SoundStreamTest : public ::testing::Test {
 protected:
  // The stream reads time through the installed clock, so it is set before any stream is built and
  // cleared afterwards so no other test sees this fixture's clock.
  void SetUp() override { SetClock(&clock_); }
  void TearDown() override { SetClock(nullptr); }

  // Builds a stream on a fake output that records into out_, with no reopen function and room for
  // ringBlocks waiting blocks.
  SoundStream MakeStream(std::size_t ringBlocks = SoundStream::kRingBlocks) {
    return SoundStream(std::make_unique<FakeOutput>(out_), {}, ringBlocks);
  }

  FakeClock clock_;
  FakeOutput::State out_;
};

// What the float round trip makes of a sample.
struct RoundTripCase {
  std::int16_t in;
  std::int16_t out;
};
// Every nonzero sample comes back one step nearer zero: 100 gives 99, -32,768 gives -32,767, and 1
// and -1 become silence.
const std::vector<RoundTripCase> kRoundTrips = {
    {0, 0},     {1, 0},       {-1, 0},        {2, 1},           {100, 99},      {-100, -99},
    {258, 257}, {-258, -257}, {32767, 32766}, {-32768, -32767}, {16384, 16383}, {-16384, -16383}};

TEST_F(SoundStreamTest, SamplesGoThroughTheFloatRoundTripAsLittleEndianStereo) {
  const std::vector<RoundTripCase>& cases = kRoundTrips;
  std::vector<StereoFrame> frames;
  for (const RoundTripCase& c : cases) {
    // The right channel is the negated left, except for -32,768, whose negation does not fit in 16
    // bits and is replaced by silence.
    frames.push_back({c.in, static_cast<std::int16_t>(c.in == -32768 ? 0 : -c.in)});
  }
  // Padding to one whole block lets the first Feed queue it at once instead of waiting for the
  // partial-block delay.
  frames.resize(kBlockFrames, StereoFrame{0, 0});
  SoundStream stream = MakeStream();
  stream.AddFrames(frames);
  stream.Feed();

  ASSERT_EQ(out_.queued.size(), 1u);
  const std::vector<std::uint8_t>& bytes = out_.queued[0].bytes;
  ASSERT_EQ(bytes.size(), SoundStream::kBlockBytes);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(SampleAt(bytes, i, 0), cases[i].out) << "left " << cases[i].in;
    // The expected right sample is the negated round-trip result, or silence for the -32,768 row.
    EXPECT_EQ(SampleAt(bytes, i, 1),
              static_cast<std::int16_t>(cases[i].in == -32768 ? 0 : -cases[i].out))
        << "right " << cases[i].in;
  }
  // 258 round-trips to 257 = 0x0101: the low byte comes first.
  EXPECT_EQ(bytes[6 * 4], 0x01);
  EXPECT_EQ(bytes[6 * 4 + 1], 0x01);
}

TEST_F(SoundStreamTest, FullBlocksGoAtOnceAndTheLastPartialBlockOnly20MsAfterTheLastSample) {
  SoundStream stream = MakeStream();
  // The 8,776 frames of a beep; the 584 of the last block are the round-trip table over and over.
  std::vector<StereoFrame> tone = MakeTone(783.99, 0.2, 1.0, 44100);
  ASSERT_EQ(tone.size(), 8776u);
  // From frame 8,192 on, the tone is replaced with table inputs so the partial last block can be
  // checked sample by sample.
  for (std::size_t i = 2 * kBlockFrames; i < tone.size(); ++i) {
    const std::int16_t in = kRoundTrips[i % kRoundTrips.size()].in;
    tone[i] = StereoFrame{in, in};
  }
  stream.AddFrames(tone);

  // Both full blocks are queued in the first Feed, and the source is started once.
  stream.Feed();
  ASSERT_EQ(out_.queued.size(), 2u) << "the two full blocks of the 8,776-frame tone";
  EXPECT_EQ(out_.playCalls, 1);

  clock_.now += 20;
  stream.Feed();
  EXPECT_EQ(out_.queued.size(), 2u) << "20 ms after the last sample is not yet more than 20 ms";

  // One more millisecond makes it 21 ms, strictly past the limit, and the tail goes out.
  clock_.now += 1;
  stream.Feed();
  ASSERT_EQ(out_.queued.size(), 3u);
  const std::vector<std::uint8_t>& last = out_.queued[2].bytes;
  const std::size_t tail = tone.size() - 2 * kBlockFrames;  // 584 frames
  for (std::size_t i = 0; i < kBlockFrames; ++i) {
    const std::int16_t expected =
        i < tail ? kRoundTrips[(2 * kBlockFrames + i) % kRoundTrips.size()].out : 0;
    ASSERT_EQ(SampleAt(last, i, 0), expected) << "frame " << i;
    ASSERT_EQ(SampleAt(last, i, 1), expected) << "frame " << i;
  }

  clock_.now += 1000;
  stream.Feed();
  EXPECT_EQ(out_.queued.size(), 3u) << "the tail is sent once";
}

TEST_F(SoundStreamTest, ANewToneRestartsTheWaitForTheTail) {
  SoundStream stream = MakeStream();
  stream.AddFrames(MarkedFrames(100, 1000));
  clock_.now += 15;
  // The second tone arrives while the first is still an unsent partial block, so both end up in
  // the same block.
  stream.AddFrames(MarkedFrames(100, 2000));
  clock_.now += 15;
  stream.Feed();
  EXPECT_TRUE(out_.queued.empty()) << "30 ms after the first tone but 15 ms after the second";
  // 21 ms after the second tone the block goes out: frames 0 to 99 hold the first mark, 100 to 199
  // the second, each one step nearer zero, and frame 200 onward is padding.
  clock_.now += 6;
  stream.Feed();
  ASSERT_EQ(out_.queued.size(), 1u);
  EXPECT_EQ(SampleAt(out_.queued[0].bytes, 99, 0), 999);
  EXPECT_EQ(SampleAt(out_.queued[0].bytes, 100, 0), 1999);
  EXPECT_EQ(SampleAt(out_.queued[0].bytes, 200, 0), 0);
}

TEST_F(SoundStreamTest, FourBuffersRotateInPlayingOrderAndTheTailWaitsBehindFullBlocks) {
  SoundStream stream = MakeStream();
  // Six full blocks marked 11 to 61, then a 10-frame tail marked 71; each mark reads back one
  // lower.
  for (std::int16_t mark = 1; mark <= 6; ++mark) {
    stream.AddFrames(MarkedFrames(kBlockFrames, static_cast<std::int16_t>(mark * 10 + 1)));
  }
  stream.AddFrames(MarkedFrames(10, 71));
  clock_.now += 100;

  stream.Feed();
  // Only four buffers exist, so four blocks go to the source and two full blocks stay in the ring;
  // the tail is not counted in WaitingBlocks.
  ASSERT_EQ(out_.queued.size(), 4u);
  EXPECT_EQ(stream.WaitingBlocks(), 2u);

  stream.Feed();
  EXPECT_EQ(out_.queued.size(), 4u) << "no buffer is free";

  // Freeing buffer 0 lets block 5 go onto it; freeing buffers 1 and 2 then takes block 6 onto
  // buffer 1.
  out_.played = 1;
  stream.Feed();
  out_.played = 2;
  stream.Feed();
  stream.Feed();  // the tail joins the ring only once no full block waits

  std::vector<int> buffers;
  std::vector<int> marks;
  for (const QueuedBlock& block : out_.queued) {
    buffers.push_back(block.buffer);
    marks.push_back(SampleAt(block.bytes, 0, 0));
  }
  EXPECT_EQ(buffers, (std::vector<int>{0, 1, 2, 3, 0, 1, 2}));
  EXPECT_EQ(marks, (std::vector<int>{10, 20, 30, 40, 50, 60, 70}));
  // The source never held more than its four buffers at once.
  EXPECT_EQ(out_.mostOnSource, 4);
  EXPECT_EQ(out_.playCalls, 1) << "the source was playing all along";
}

TEST_F(SoundStreamTest, AStoppedSourceIsStartedAgainForTheNextTone) {
  SoundStream stream = MakeStream();
  stream.AddFrames(MarkedFrames(kBlockFrames, 5));
  stream.Feed();
  EXPECT_EQ(out_.playCalls, 1);

  out_.playing = false;  // the source ran dry
  out_.played = 1;
  stream.AddFrames(MarkedFrames(kBlockFrames, 5));
  // With a buffer handed back and the source stopped, the next block reuses buffer 0 and Play is
  // called a second time.
  stream.Feed();
  EXPECT_EQ(out_.playCalls, 2);
  ASSERT_EQ(out_.queued.size(), 2u);
  EXPECT_EQ(out_.queued[1].buffer, 0) << "the played buffer was taken back and reused";
}

TEST_F(SoundStreamTest, ABlockThatFindsTheRingFullIsDropped) {
  // A ring of two waiting blocks: blocks 3 and 4 find it full when added and are dropped there, so
  // WaitingBlocks stays at 2.
  SoundStream stream = MakeStream(2);
  for (std::int16_t mark = 1; mark <= 4; ++mark) {
    stream.AddFrames(MarkedFrames(kBlockFrames, static_cast<std::int16_t>(mark * 10 + 1)));
  }
  EXPECT_EQ(stream.WaitingBlocks(), 2u);
  stream.AddFrames(MarkedFrames(1, 51));
  clock_.now += 100;

  stream.Feed();  // takes blocks 1 and 2; the tail still waits for its turn
  // With no full block waiting any more, the one-frame tail is queued.
  stream.Feed();
  // A later full block finds room again and follows the tail.
  stream.AddFrames(MarkedFrames(kBlockFrames, 61));
  stream.Feed();

  std::vector<int> marks;
  for (const QueuedBlock& block : out_.queued) {
    marks.push_back(SampleAt(block.bytes, 0, 0));
  }
  // Blocks 3 and 4 were dropped; the stream then goes on as before.
  EXPECT_EQ(marks, (std::vector<int>{10, 20, 50, 60}));
}

// --- Resting and a lost output ------------------------------------------------------------------

std::vector<int> QueuedMarks(const FakeOutput::State& out) {
  // The first left sample of each queued block, which identifies the marked block it came from.
  std::vector<int> marks;
  for (const QueuedBlock& block : out.queued) marks.push_back(SampleAt(block.bytes, 0, 0));
  return marks;
}

TEST_F(SoundStreamTest, TheOutputRestsASecondAfterItsLastBufferPlayedAndWakesBeforeTheNextBlock) {
  SoundStream stream = MakeStream();
  const std::vector<StereoFrame> tone = MakeTone(783.99, 0.2, 1.0, 44100);
  stream.AddFrames(tone);
  // Two full blocks go at once; 21 ms later the 584-frame tail follows as the third.
  stream.Feed();
  clock_.now += 21;
  stream.Feed();
  ASSERT_EQ(out_.queued.size(), 3u);
  clock_.now += 2000;
  stream.Feed();
  EXPECT_FALSE(stream.Resting()) << "buffers are still on the source";

  // All three buffers come back in this Feed.
  out_.played = 3;
  stream.Feed();  // the last buffer has played: the quiet second starts here
  clock_.now += 999;
  // 999 ms after that Feed the output is still awake; at 1,000 ms it pauses, so the quiet second
  // counts from the Feed that found the source empty.
  stream.Feed();
  EXPECT_FALSE(stream.Resting());
  EXPECT_TRUE(stream.NeedsFeeding()) << "the feeding must go on to see the second pass";
  clock_.now += 1;
  stream.Feed();
  EXPECT_TRUE(stream.Resting());
  EXPECT_FALSE(stream.NeedsFeeding()) << "nothing to do until the next tone";
  clock_.now += 5000;
  // More quiet time brings no second pause.
  stream.Feed();
  EXPECT_EQ(out_.log, (std::vector<std::string>{"out queue", "out queue", "out queue", "out pause"}));

  out_.playing = false;  // the source ran dry long ago
  // A new tone makes NeedsFeeding true at once, even while resting.
  stream.AddFrames(tone);
  EXPECT_TRUE(stream.NeedsFeeding());
  stream.Feed();
  EXPECT_FALSE(stream.Resting());
  EXPECT_EQ(out_.log, (std::vector<std::string>{"out queue", "out queue", "out queue", "out pause",
                                                "out resume", "out queue", "out queue"}))
      << "woken before the first block, in the same feeding turn";
  // Play is called again because the source reported that it was not playing.
  EXPECT_EQ(out_.playCalls, 2);
}

TEST_F(SoundStreamTest, AToneShorterThanABlockWakesTheOutputWhenItIsSent) {
  SoundStream stream = MakeStream();
  // Nothing was ever queued, so one quiet second since construction is enough to rest.
  clock_.now += SoundStream::kRestAfterMs;
  stream.Feed();
  ASSERT_TRUE(stream.Resting()) << "quiet for a second since the start";

  stream.AddFrames(MarkedFrames(100, 7));
  stream.Feed();
  EXPECT_TRUE(stream.Resting()) << "the tone's only block is sent 20 ms after its last sample";
  clock_.now += 21;
  stream.Feed();
  EXPECT_EQ(out_.log, (std::vector<std::string>{"out pause", "out resume", "out queue"}));
  // The single 100-frame block goes out after the resume; mark 7 reads back as 6.
  EXPECT_EQ(QueuedMarks(out_), (std::vector<int>{6}));
}

// Opens a fresh fake on the shared state, or nothing while `available` is false.
struct Reopens {
  FakeOutput::State& out;
  bool available = true;
  int attempts = 0;

  // Each call counts an attempt and logs "open" before deciding, so a failed attempt is visible
  // too; a successful one clears lost and playing, since a freshly opened device is neither lost
  // nor started.
  std::unique_ptr<AudioOutput> operator()() {
    ++attempts;
    out.log.push_back("open");
    if (!available) return nullptr;
    out.lost = false;
    out.playing = false;
    return std::make_unique<FakeOutput>(out, "new");
  }
};

TEST_F(SoundStreamTest, ALostOutputIsClosedAndOpenedAgainWhenTheNextToneStarts) {
  Reopens reopens{out_};
  // Passed through std::ref so the stream calls this very functor and the test can read its
  // attempts afterwards.
  SoundStream stream(std::make_unique<FakeOutput>(out_, "old"), std::ref(reopens));
  stream.AddFrames(MarkedFrames(kBlockFrames, 11));
  stream.Feed();
  out_.lost = true;
  out_.played = 1;
  // Feeds with nothing new to send leave the lost output in place.
  for (int i = 0; i < 3; ++i) stream.Feed();
  EXPECT_EQ(reopens.attempts, 0) << "a lost output waits for the next tone";

  stream.AddFrames(MarkedFrames(kBlockFrames, 21));
  // The new tone's first Feed replaces the output and queues the block on the new one.
  stream.Feed();
  EXPECT_EQ(reopens.attempts, 1);
  EXPECT_EQ(out_.log, (std::vector<std::string>{"old queue", "old close", "open", "new queue"}))
      << "the lost device is closed before the default device is opened again";
  EXPECT_EQ(QueuedMarks(out_), (std::vector<int>{10, 20}));
  EXPECT_EQ(out_.playCalls, 2) << "the new source is started";
}

TEST_F(SoundStreamTest, AToneThatFindsNoOutputIsDroppedAndTheNextToneTriesAgain) {
  Reopens reopens{out_, false};
  SoundStream stream(std::make_unique<FakeOutput>(out_, "old"), std::ref(reopens));
  // The device is lost before anything was queued, so the first Feed must reopen and finds no
  // device.
  out_.lost = true;
  stream.AddFrames(MarkedFrames(kBlockFrames + 10, 31));  // a full block and a tail
  stream.Feed();
  clock_.now += 21;
  stream.Feed();
  clock_.now += 5000;
  // Neither the tail's Feed nor a long wait makes another attempt.
  stream.Feed();
  EXPECT_EQ(reopens.attempts, 1) << "one attempt for the tone, its tail included";
  EXPECT_EQ(stream.WaitingBlocks(), 0u) << "the silent tone's blocks are not kept for later";

  reopens.available = true;
  stream.AddFrames(MarkedFrames(kBlockFrames, 41));
  stream.Feed();
  EXPECT_EQ(reopens.attempts, 2);
  EXPECT_EQ(QueuedMarks(out_), (std::vector<int>{40})) << "only the tone that found an output";
  // The old output is closed even though no new one opened, and the second attempt succeeds.
  EXPECT_EQ(out_.log, (std::vector<std::string>{"old close", "open", "open", "new queue"}));
}

// --- The feeding thread -----------------------------------------------------------------------

// Its device calls hang until released, as with a frozen sound server.
class HangingOutput final : public AudioOutput {
 public:
  HangingOutput(std::shared_future<void> release, std::atomic<bool>& hanging)
      : release_(std::move(release)), hanging_(hanging) {}
  ~HangingOutput() override { Hang(); }
  void QueueBlock(int, std::span<const std::uint8_t>) override {}
  int UnqueuePlayed() override { return 0; }
  // Reports a playing source and never frees a buffer, so only Pause, Resume and the destructor
  // reach the hang.
  bool IsPlaying() override { return true; }
  void Play() override {}
  void Pause() override { Hang(); }
  void Resume() override { Hang(); }
  bool Lost() override { return false; }

 private:
  // Sets the flag before blocking so a polling test can see that a device call has started and is
  // stuck; every hanging call returns together once the promise is fulfilled.
  void Hang() {
    hanging_.store(true);
    release_.wait();
  }
  std::shared_future<void> release_;
  std::atomic<bool>& hanging_;
};

bool PollUntil(const std::function<bool()>& done) {
  // Polls on real time, up to about ten seconds in 1 ms sleeps, and checks once more after the
  // loop so a condition met during the last sleep still counts.
  for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

TEST_F(SoundStreamTest, AHangingOutputHoldsUpNeitherTheDriverNorTheServiceLoopNorTheShutdown) {
  // Declared first so it outlives the stream and the worker; the output's destructor also waits on
  // it.
  std::promise<void> release;
  std::atomic<bool> hanging{false};
  SoundStream stream(std::make_unique<HangingOutput>(release.get_future().share(), hanging));
  {
    SoundWorker worker(stream);
    // Reaching the rest time makes the worker's Feed call Pause, which hangs.
    clock_.now += SoundStream::kRestAfterMs;
    worker.Wake();
    ASSERT_TRUE(PollUntil([&] { return hanging.load(); })) << "the rest never started";

    // Adding frames must return while the worker is stuck inside the output.
    stream.AddFrames(MakeTone(783.99, 0.2, 1.0, 44100));  // the driver's next beep
    for (int i = 0; i < 3; ++i) worker.Wake();            // the service loop's next cycles
    EXPECT_FALSE(worker.Close(std::chrono::milliseconds(50)))
        << "the close cannot finish while the output hangs, and is not waited for";
    // Releasing before the worker leaves scope lets the hung Pause, and later the output's
    // destructor, return.
    release.set_value();
  }  // the worker is joined once the output lets go
}

TEST_F(SoundStreamTest, TheWorkerFeedsWhenWokenAndClosesTheOutputOnItsOwnThread) {
  SoundStream stream = MakeStream();
  {
    SoundWorker worker(stream);
    // Two full blocks, so WaitingBlocks reaches zero only after the worker has fed both.
    stream.AddFrames(MarkedFrames(2 * kBlockFrames, 51));
    worker.Wake();
    ASSERT_TRUE(PollUntil([&] { return stream.WaitingBlocks() == 0; }));
    // Close returns true once the worker has ended, and the output's close is logged after both
    // queues.
    EXPECT_TRUE(worker.Close(std::chrono::seconds(10)));
  }
  EXPECT_EQ(out_.log, (std::vector<std::string>{"out queue", "out queue", "out close"}));
}

// The driver adding tones while the service loop feeds, on the real clock. Every frame must come
// out once and in order, with only silence between tones: a missing mutual exclusion loses,
// repeats or tears frames (and ThreadSanitizer reports it).
TEST(SoundStreamThreadsTest, DriverAndServiceLoopShareTheStreamWithoutLosingAFrame) {
  FakeOutput::State out;
  // Every queued buffer counts as played at the next Feed, so the source never holds blocks back.
  out.playAllAtOnce = true;
  SoundStream stream(std::make_unique<FakeOutput>(out));

  std::vector<StereoFrame> sent;
  std::atomic<bool> driverDone{false};
  std::thread driver([&] {
    std::int16_t next = 2;  // 1 would round-trip to silence
    // Sizes just below, at and just above one block, several blocks at once, and a few frames.
    const std::size_t sizes[] = {1, 4095, 4096, 4097, 700, 8776, 3, 12000};
    for (int round = 0; round < 24; ++round) {
      std::vector<StereoFrame> tone;
      for (std::size_t i = 0; i < sizes[round % 8]; ++i) {
        tone.push_back({next, static_cast<std::int16_t>(-next)});
        // Samples count up from 2 to 30,000 and wrap, so no sent frame rounds to silence.
        next = next == 30000 ? 2 : static_cast<std::int16_t>(next + 1);
      }
      stream.AddFrames(tone);
      sent.insert(sent.end(), tone.begin(), tone.end());
      // A 25 ms pause is longer than the 20 ms tail delay, so the service loop sends that tone's
      // partial block before the next tone arrives.
      TheClock().SleepMs(round % 3 == 0 ? 25 : 0);  // some tails are sent between tones
    }
    driverDone.store(true);
  });
  std::thread service([&] {
    auto lastRound = [&] { return driverDone.load() && stream.WaitingBlocks() == 0; };
    bool finalWait = false;
    while (true) {
      stream.Feed();
      // The loop ends the second time it finds everything sent, with one 30 ms sleep and one more
      // Feed in between.
      if (lastRound()) {
        if (finalWait) break;
        finalWait = true;
        TheClock().SleepMs(30);  // let the last tail go
        continue;
      }
      TheClock().SleepMs(1);
    }
  });
  driver.join();
  service.join();

  std::vector<StereoFrame> received;
  for (const QueuedBlock& block : out.queued) {
    ASSERT_EQ(block.bytes.size(), SoundStream::kBlockBytes);
    for (std::size_t i = 0; i < kBlockFrames; ++i) {
      const StereoFrame frame{SampleAt(block.bytes, i, 0), SampleAt(block.bytes, i, 1)};
      // Silent frames are padding or gaps between tones; since no sent frame rounds to silence,
      // skipping them loses nothing.
      if (frame.left != 0 || frame.right != 0) {
        received.push_back(frame);
      }
    }
  }
  ASSERT_EQ(received.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    // Each sample comes back one step nearer zero: the positive left drops by one, the negative
    // right rises by one.
    ASSERT_EQ(received[i].left, sent[i].left - 1) << "frame " << i;
    ASSERT_EQ(received[i].right, sent[i].right + 1) << "frame " << i;
  }
  EXPECT_LE(out.mostOnSource, SoundStream::kBuffers);
}

}  // namespace
}  // namespace orvane
