/*
 * Checks the renderer that paints the 80×25 text screen into a 640×400 pixel frame and hands
 * frames to a window through a small set of slots, along with the font table it draws from. Most
 * tests build a ScreenCopy, restore it into the fixture's TextScreen, render and take the newest
 * frame. They then compare single cells with pictures drawn from the font and palette, or the
 * whole frame with a reference repaint written here. The fixture counts its own renders so a test
 * can choose a blink phase, which flips every eight renders (bit 3 of the count); this holds only
 * while that count starts together with the renderer. A message box handler that fails the test is
 * installed around every fixture test.
 */
#include "console/window/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/screen/font.h"
#include "console/screen/palette.h"
#include "support/message_box.h"

namespace orvane {
namespace {

// The low nibble is the foreground palette index and bits 4 to 6 the background: 0x0E is yellow
// (14) on black (0).
constexpr std::uint8_t kYellowOnBlack = 0x0E;
constexpr std::uint8_t kGrey = 0x07;
// The top attribute bit marks a blinking cell and is never part of the background index.
constexpr std::uint8_t kBlinkBit = 0x80;
// Matches the >> 3 used for phases: renders 0 to 7 are phase 0, renders 8 to 15 phase 1.
constexpr int kRendersPerPhase = 8;

// Fails the test for any message box: none of these cases should show one.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Returns kOk so the code under test carries on after the failure is recorded.
    SetMessageBoxHandler([](const std::string& caption, const std::string& text, BoxButtons) {
      ADD_FAILURE() << "message box " << caption << ": " << text;
      return BoxAnswer::kOk;
    });
  }
  void TearDown() override { SetMessageBoxHandler(nullptr); }

  // Cursor visibility is set separately, after the restore.
  void Show(const ScreenCopy& copy, bool cursorVisible = false) {
    screen_.Restore(copy);
    screen_.SetCursorVisible(cursorVisible);
  }

  // Runs renders until the next one is the first of the wanted blink phase.
  void RenderUntilPhase(Renderer& renderer, int phase) {
    while (((renders_ >> 3) & 1) != phase) Render(renderer);
  }
  // Every fixture render goes through here so renders_ stays in step with the renderer's own
  // count; tests reset renders_ whenever they build a new renderer.
  void Render(Renderer& renderer) {
    renderer.RenderScreen();
    ++renders_;
  }

  TextScreen screen_;
  int renders_ = 0;
};

ScreenCopy BlankScreen() {
  ScreenCopy copy;
  // Grey spaces on black, the same as an untouched cell draws.
  copy.cells.fill(MakeCell(' ', kGrey));
  return copy;
}

int CellIndex(int row, int column) {
  // Rows and columns are 1-based: row 1 column 1 is 0, row 25 column 80 is 1,999.
  return (row - 1) * kScreenColumns + column - 1;
}

// The frame a complete redraw must give, painted straight from the font and the palette.
void PaintReference(const ScreenCopy& copy, bool cursorVisible, int blinkPhase,
                    std::vector<std::uint32_t>& frame) {
  // Resizing in place lets the randomized test reuse one buffer for every step.
  frame.resize(kFramePixels);
  // While holding, the cursor is drawn in the last column whatever cursorColumn says.
  const int cursorColumn = copy.holding ? kScreenColumns : copy.cursorColumn;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const CellValue cell = copy.cells[CellIndex(row, column)];
      const std::uint8_t attribute = CellAttribute(cell);
      // Only three bits, so the blink bit never changes the background: 0x9E has background 1.
      const int background = (attribute >> 4) & 7;
      const bool hidden = (attribute & kBlinkBit) && blinkPhase == 1;
      // A hidden blinking cell paints its glyph in the background colour, so it looks blank.
      const int foreground = hidden ? background : attribute & 15;
      const bool cursor =
          cursorVisible && blinkPhase == 1 && row == copy.cursorRow && column == cursorColumn;
      const std::uint8_t* glyph = GlyphPixels(CellCharacter(cell));
      std::uint32_t* origin =
          frame.data() + (row - 1) * kGlyphHeight * kFrameWidth + (column - 1) * kGlyphWidth;
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
          const bool on = glyph[y * kGlyphWidth + x] != 0;
          const bool underline = cursor && y == kCursorPixelRow;
          // The underline uses the cell's own foreground even when blinking hides the glyph.
          origin[y * kFrameWidth + x] = kPalette[underline ? attribute & 15
                                                 : on      ? foreground
                                                           : background];
        }
      }
    }
  }
}

std::vector<std::uint32_t> ReferenceFrame(const ScreenCopy& copy, bool cursorVisible,
                                          int blinkPhase) {
  std::vector<std::uint32_t> frame;
  PaintReference(copy, cursorVisible, blinkPhase, frame);
  return frame;
}

std::uint32_t PixelAt(const Frame& frame, int x, int y) {
  // Rows are frame.width pixels apart, with no padding between them.
  return frame.pixels[y * frame.width + x];
}

// Pixels of one cell as '#' for foreground colour, '.' for background, '?' for anything else.
std::string CellPicture(const Frame& frame, int row, int column, std::uint32_t foreground,
                        std::uint32_t background) {
  std::string picture;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      const std::uint32_t pixel =
          PixelAt(frame, (column - 1) * kGlyphWidth + x, (row - 1) * kGlyphHeight + y);
      // Anything outside the two expected colours shows as '?', so a wrong colour fails the
      // comparison.
      picture += pixel == foreground ? '#' : pixel == background ? '.' : '?';
    }
    picture += '\n';
  }
  return picture;
}

std::string GlyphPicture(std::uint8_t character) {
  std::string picture;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      picture += GlyphPixels(character)[y * kGlyphWidth + x] ? '#' : '.';
    }
    picture += '\n';
  }
  return picture;
}

TEST(FontTest, HoldsTheCodePage437GlyphsLeftmostPixelFirst) {
  // 'A' from the VGA font: its apex sits at pixel 3, which a mirrored bit order would move.
  EXPECT_EQ(GlyphPicture('A'),
            "........\n........\n...#....\n..###...\n.##.##..\n##...##.\n##...##.\n#######.\n"
            "##...##.\n##...##.\n##...##.\n##...##.\n........\n........\n........\n........\n");
  std::string blankPicture;
  for (int y = 0; y < kGlyphHeight; ++y) blankPicture += "........\n";
  // The null, space and 0xFF glyphs are all empty.
  for (std::uint8_t blank : {0x00, 0x20, 0xFF}) {
    EXPECT_EQ(GlyphPicture(blank), blankPicture) << "glyph " << int{blank};
  }
  for (int i = 0; i < kGlyphBytes; ++i) {
    // 0xDB is the full block, with every pixel set.
    ASSERT_EQ(GlyphPixels(0xDB)[i], 255) << "full block pixel " << i;
  }
  // One byte per pixel, 0 or 255, which lets the reference treat any nonzero byte as lit.
  for (std::uint8_t byte : kFontGlyphs) ASSERT_TRUE(byte == 0 || byte == 255);
}

TEST_F(RendererTest, DrawsEachCellFromItsGlyphAndPaletteColours) {
  struct Case {
    int row, column;
    std::uint8_t character, attribute;
  };
  // Corners, the centre and two other cells, each with its own colours; none sets the blink bit,
  // so attribute >> 4 in the check is the plain background index.
  const Case cases[] = {
      {1, 1, 'A', kYellowOnBlack}, {1, 80, 'g', 0x1F},  {25, 1, 0xB3, 0x4A},
      {25, 80, 0x03, 0x76},        {13, 40, '@', 0x5C}, {7, 3, '~', 0x20},
  };
  ScreenCopy copy = BlankScreen();
  for (const Case& c : cases)
    copy.cells[CellIndex(c.row, c.column)] = MakeCell(c.character, c.attribute);
  Show(copy);
  Renderer renderer(screen_);
  Render(renderer);
  const auto frame = renderer.TakeFrameToShow();
  ASSERT_TRUE(frame.has_value());
  // 80 columns of 8 pixels by 25 rows of 16.
  ASSERT_EQ(frame->width, 640);
  ASSERT_EQ(frame->height, 400);
  for (const Case& c : cases) {
    EXPECT_EQ(CellPicture(*frame, c.row, c.column, kPalette[c.attribute & 15],
                          kPalette[c.attribute >> 4]),
              GlyphPicture(c.character))
        << "cell " << c.row << "," << c.column;
  }
  // An untouched cell stays a grey-on-black space.
  EXPECT_EQ(CellPicture(*frame, 2, 2, kPalette[7], kPalette[0]), GlyphPicture(' '));
}

TEST_F(RendererTest, PixelsAreBlueGreenRedAlphaBytesInMemory) {
  ScreenCopy copy = BlankScreen();
  copy.cells[0] = MakeCell(0xDB, 0x06);  // a full block in brown
  Show(copy);
  Renderer renderer(screen_);
  Render(renderer);
  const auto frame = renderer.TakeFrameToShow();
  ASSERT_TRUE(frame.has_value());
  std::uint8_t bytes[4];
  std::memcpy(bytes, frame->pixels, sizeof bytes);
  // Brown is red 0xAA, green 0x55 and blue 0, and the first pixel's bytes must come in blue,
  // green, red, alpha order.
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x55);
  EXPECT_EQ(bytes[2], 0xAA);
  EXPECT_EQ(bytes[3], 0xFF);
}

TEST_F(RendererTest, BlinkingCellsVanishInPhaseOneOnly) {
  ScreenCopy copy = BlankScreen();
  // 0x9E plus the blink bit is blinking yellow on blue; its neighbour has the same colours without
  // blinking.
  copy.cells[CellIndex(3, 5)] = MakeCell('B', kBlinkBit | 0x1E);
  copy.cells[CellIndex(3, 6)] = MakeCell('C', 0x1E);
  Show(copy);
  Renderer renderer(screen_);
  const std::uint32_t yellow = kPalette[14];
  const std::uint32_t blue = kPalette[1];
  // Returning to phase 0 checks that the cell comes back after vanishing.
  for (int phase : {0, 1, 0}) {
    RenderUntilPhase(renderer, phase);
    Render(renderer);
    const auto frame = renderer.TakeFrameToShow();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(CellPicture(*frame, 3, 5, yellow, blue),
              phase == 1 ? GlyphPicture(' ') : GlyphPicture('B'))
        << "phase " << phase;
    EXPECT_EQ(CellPicture(*frame, 3, 6, yellow, blue), GlyphPicture('C')) << "phase " << phase;
  }
}

TEST_F(RendererTest, CursorIsPixelRowFourteenInTheCellsForegroundWhileVisibleAndPhaseOne) {
  struct Case {
    const char* name;
    bool visible;
    bool holding;
    int phase;
    int underlinedColumn;  // 0: no underline anywhere
  };
  const Case cases[] = {
      {"visible, phase 1", true, false, 1, 10},
      {"visible, phase 0", true, false, 0, 0},
      {"hidden, phase 1", false, false, 1, 0},
      {"holding puts it in column 80", true, true, 1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenCopy copy = BlankScreen();
    copy.cells[CellIndex(4, 10)] = MakeCell('x', 0x4B);
    copy.cells[CellIndex(4, 80)] = MakeCell('y', 0x2D);
    copy.cursorRow = 4;
    copy.cursorColumn = 10;
    copy.holding = c.holding;
    Show(copy, c.visible);
    // A new renderer starts its blink count at zero, so the fixture's count restarts with it.
    renders_ = 0;
    Renderer renderer(screen_);
    RenderUntilPhase(renderer, c.phase);
    Render(renderer);
    const auto frame = renderer.TakeFrameToShow();
    ASSERT_TRUE(frame.has_value());
    for (int column : {10, 80}) {
      const std::uint8_t attribute = CellAttribute(copy.cells[CellIndex(4, column)]);
      std::string expected = GlyphPicture(CellCharacter(copy.cells[CellIndex(4, column)]));
      // Each picture row is 8 pixels and a newline, so pixel row kCursorPixelRow starts at
      // kCursorPixelRow × 9 and turns all foreground.
      if (column == c.underlinedColumn) expected.replace(kCursorPixelRow * 9, 8, "########");
      EXPECT_EQ(CellPicture(*frame, 4, column, kPalette[attribute & 15], kPalette[attribute >> 4]),
                expected)
          << "column " << column;
    }
  }
}

TEST_F(RendererTest, PublishesNothingWhileTheScreenLooksTheSame) {
  ScreenCopy copy = BlankScreen();
  copy.cells[0] = MakeCell('Q', kGrey);
  Show(copy);
  Renderer renderer(screen_);
  Render(renderer);
  // The first render publishes a frame.
  ASSERT_EQ(renderer.PublishedFrames(), 1u);
  const auto first = renderer.TakeFrameToShow();
  for (int i = 0; i < 4 * kRendersPerPhase; ++i) {
    screen_.Restore(copy);  // writing the same cells again is no change either
    Render(renderer);
  }
  EXPECT_EQ(renderer.PublishedFrames(), 1u) << "phase changes alone redraw nothing visible";
  const auto again = renderer.TakeFrameToShow();
  ASSERT_TRUE(again.has_value());
  // The window keeps getting the same frame, since no newer one was published.
  EXPECT_EQ(again->sequence, first->sequence);

  // A visible cursor changes the picture at every phase change, and only then.
  screen_.SetCursorVisible(true);
  renders_ = 0;
  Renderer blinking(screen_);
  for (int i = 0; i < 4 * kRendersPerPhase; ++i) Render(blinking);
  // 32 renders span phases 0, 1, 0, 1: one frame for the first render and one at each of the three
  // phase changes.
  EXPECT_EQ(blinking.PublishedFrames(), 4u);
}

// Drives a changing screen through many renders and checks every shown frame against a complete
// repaint, whichever slot the frame came from and whatever it was copied from.
TEST_F(RendererTest, IncrementalRedrawMatchesACompleteRepaint) {
  struct Case {
    const char* name;
    int takeEvery;  // the simulated window takes a frame after every n-th render
  };
  for (const Case& c :
       {Case{"window keeps up", 1}, Case{"window lags", 3}, Case{"window rarely looks", 7}}) {
    SCOPED_TRACE(c.name);
    // A fixed seed gives every run the same sequence of steps.
    std::mt19937 random(1234);
    ScreenCopy copy = BlankScreen();
    bool cursorVisible = false;
    Show(copy, cursorVisible);
    renders_ = 0;
    Renderer renderer(screen_);
    std::vector<std::uint32_t> expected;
    for (int step = 0; step < 120; ++step) {
      switch (random() % 6) {
        case 0: {  // a few cells change, some of them blinking
          // Between one and eight cells, with random characters and attributes, so some of them
          // blink.
          for (int n = random() % 8; n >= 0; --n) {
            copy.cells[random() % kScreenCells] =
                MakeCell(static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()));
          }
          break;
        }
        case 1:
          copy.cursorRow = static_cast<std::int16_t>(1 + random() % kScreenRows);
          copy.cursorColumn = static_cast<std::int16_t>(1 + random() % kScreenColumns);
          break;
        case 2:
          cursorVisible = !cursorVisible;
          break;
        case 3:
          copy.holding = !copy.holding;
          break;
        default:
          break;  // only time passes
      }
      Show(copy, cursorVisible);
      // Read before Render, which advances renders_: this is the phase of the render about to
      // happen.
      const int blinkPhase = (renders_ >> 3) & 1;
      Render(renderer);
      // Renders without a take still change what the next take must show, so the frames the window
      // never sees are skipped over.
      if (step % c.takeEvery != 0) continue;
      const auto frame = renderer.TakeFrameToShow();
      ASSERT_TRUE(frame.has_value());
      PaintReference(copy, cursorVisible, blinkPhase, expected);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), frame->pixels)) << "step " << step;
    }
  }
}

TEST_F(RendererTest, WindowShowsTheNewestFrameAndKeepsItUntilANewerOne) {
  Renderer renderer(screen_);
  EXPECT_FALSE(renderer.TakeFrameToShow().has_value()) << "nothing rendered yet";
  ScreenCopy copy = BlankScreen();
  std::vector<int> slotsSeen;
  for (std::uint8_t character : {'a', 'b', 'c', 'd', 'e'}) {
    copy.cells[0] = MakeCell(character, kGrey);
    Show(copy);
    Render(renderer);
  }
  const auto frame = renderer.TakeFrameToShow();
  ASSERT_TRUE(frame.has_value());
  // Sequences start at 0, so the fifth render is sequence 4.
  EXPECT_EQ(frame->sequence, 4u);
  EXPECT_EQ(CellPicture(*frame, 1, 1, kPalette[7], kPalette[0]), GlyphPicture('e'));
  // Taking again without a new render returns the same frame in the same slot.
  const auto same = renderer.TakeFrameToShow();
  EXPECT_EQ(same->sequence, 4u);
  EXPECT_EQ(same->slot, frame->slot);

  // The shown slot is never drawn over: three more frames go to the two other slots.
  for (std::uint8_t character : {'f', 'g', 'h'}) {
    copy.cells[0] = MakeCell(character, kGrey);
    Show(copy);
    Render(renderer);
    // The frame held by the window still shows 'e' while newer frames are drawn.
    EXPECT_EQ(CellPicture(*same, 1, 1, kPalette[7], kPalette[0]), GlyphPicture('e'));
  }
  const auto newest = renderer.TakeFrameToShow();
  // Three more renders bring the sequence to 7, in a slot other than the one shown.
  EXPECT_EQ(newest->sequence, 7u);
  EXPECT_NE(newest->slot, frame->slot);
  EXPECT_EQ(CellPicture(*newest, 1, 1, kPalette[7], kPalette[0]), GlyphPicture('h'));
}

// The service loop renders a new screen every time while a window thread takes and reads
// frames. Frame n shows character n everywhere, so a frame read while being drawn, or drawn
// while shown, shows a mix. At every checkpoint the service loop waits until the window thread
// has taken that frame, so that the hand-over is exercised however the threads are scheduled.
// Run under ThreadSanitizer this also checks the hand-over itself.
TEST_F(RendererTest, SlotsPassBetweenTheServiceLoopAndTheWindowThreadIntact) {
  constexpr int kFrames = 300;
  constexpr int kCheckpointEvery = 30;
  // Frame n fills the screen with letter n mod 26.
  auto characterOf = [](std::uint64_t sequence) {
    return static_cast<std::uint8_t>('A' + sequence % 26);
  };
  std::vector<std::vector<std::uint32_t>> expectedFrames;
  for (int letter = 0; letter < 26; ++letter) {
    ScreenCopy copy = BlankScreen();
    copy.cells.fill(MakeCell(characterOf(letter), kYellowOnBlack));
    // Cursor hidden and no blink bit, so phase 0 is right for every render.
    expectedFrames.push_back(ReferenceFrame(copy, false, 0));
  }
  Renderer renderer(screen_);
  std::atomic<bool> done{false};
  std::atomic<bool> abandoned{false};
  // The newest sequence the window thread has taken, plus one (0: none yet).
  std::atomic<std::uint64_t> taken{0};

  std::jthread service([&] {
    ScreenCopy copy = BlankScreen();
    // Stops early once the window side has given up.
    for (int n = 0; n < kFrames && !abandoned.load(std::memory_order_acquire); ++n) {
      copy.cells.fill(MakeCell(characterOf(n), kYellowOnBlack));
      screen_.Restore(copy);
      renderer.RenderScreen();
      if (n % kCheckpointEvery == 0) {
        // At every 30th frame, waits until the window has taken frame n or a newer one.
        while (taken.load(std::memory_order_acquire) <= static_cast<std::uint64_t>(n) &&
               !abandoned.load(std::memory_order_acquire)) {
          std::this_thread::yield();
        }
      }
    }
    // Set after the last render; the window reads done before it takes, so its final pass takes a
    // frame no older than the last one.
    done.store(true, std::memory_order_release);
  });
  // Lets the service thread end when an assertion below leaves the test early.
  struct Abandon {
    std::atomic<bool>& flag;
    ~Abandon() { flag.store(true, std::memory_order_release); }
  } abandonOnExit{abandoned};

  std::uint64_t framesSeen = 0;
  std::uint64_t lastSequence = 0;
  bool sawAny = false;
  bool finished = false;
  while (!finished) {
    finished = done.load(std::memory_order_acquire);
    const auto frame = renderer.TakeFrameToShow();
    // A frame seen for the first time is checked; a repeat of the last one is skipped.
    if (frame && (!sawAny || frame->sequence != lastSequence)) {
      // Sequences only grow from one take to the next.
      ASSERT_TRUE(!sawAny || frame->sequence > lastSequence);
      const std::vector<std::uint32_t>& expected = expectedFrames[frame->sequence % 26];
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), frame->pixels))
          << "frame " << frame->sequence;
      lastSequence = frame->sequence;
      sawAny = true;
      ++framesSeen;
      taken.store(lastSequence + 1, std::memory_order_release);
    }
    std::this_thread::yield();
  }
  EXPECT_EQ(lastSequence, static_cast<std::uint64_t>(kFrames - 1)) << "the last frame is shown";
  // 300 frames with a checkpoint every 30 means at least 10 frames were taken.
  EXPECT_GE(framesSeen, static_cast<std::uint64_t>(kFrames / kCheckpointEvery))
      << "every checkpoint's frame was taken";
  // Joined before the renderer is used from this thread alone.
  service.join();

  // Slots shown earlier were given back: the next frames still find a slot.
  for (int n = 0; n < kFrameSlotCount; ++n) {
    ScreenCopy copy = BlankScreen();
    // A different cell each time, so every render changes the screen and publishes a new frame.
    copy.cells[n] = MakeCell('*', kGrey);
    screen_.Restore(copy);
    renderer.RenderScreen();
    const auto frame = renderer.TakeFrameToShow();
    ASSERT_TRUE(frame.has_value());
    // Sequences carry on from 300.
    EXPECT_EQ(frame->sequence, static_cast<std::uint64_t>(kFrames + n));
  }
  EXPECT_EQ(renderer.PublishedFrames(), static_cast<std::uint64_t>(kFrames + kFrameSlotCount));
}

}  // namespace
}  // namespace orvane
