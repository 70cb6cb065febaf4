#include "console/window/frame_mirror.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/window/renderer.h"
#include "console/screen/text_screen.h"

namespace orvane {
namespace {

using Image = std::vector<std::uint32_t>;

constexpr int kWidth = 8;
constexpr int kHeight = 6;

Image Plain(std::uint32_t colour = 0xFF000000) {
  return Image(kWidth * kHeight, colour);
}

Image WithPixels(Image image, std::initializer_list<std::pair<int, int>> changedAt) {
  for (const auto& [row, column] : changedAt) image[row * kWidth + column] ^= 0x00FFFFFF;
  return image;
}

TEST(FrameMirrorTest, TheBandCoversExactlyTheRowsThatDifferFromTheLastImageGiven) {
  struct Case {
    const char* what;
    Image next;
    RowBand band;
  };
  const Image base = Plain();
  const Case cases[] = {
      {"the same image", base, {0, 0}},
      {"one pixel in the top row", WithPixels(base, {{0, 7}}), {0, 1}},
      {"one pixel in the bottom row", WithPixels(base, {{5, 0}}), {5, 1}},
      {"two rows apart: the rows between go too", WithPixels(base, {{1, 3}, {4, 3}}), {1, 4}},
      {"every row", Plain(0xFFAA0000), {0, kHeight}},
  };
  for (const Case& c : cases) {
    FrameMirror mirror;
    mirror.Update(base.data(), kWidth, kHeight);
    EXPECT_EQ(mirror.Update(c.next.data(), kWidth, kHeight), c.band) << c.what;
  }
}

TEST(FrameMirrorTest, FirstImageAndANewSizeAreSentWhole) {
  FrameMirror mirror;
  const Image image = Plain();
  EXPECT_EQ(mirror.Update(image.data(), kWidth, kHeight), (RowBand{0, kHeight}));
  // Same pixels, other shape: the texture is made anew, so every row goes.
  EXPECT_EQ(mirror.Update(image.data(), kHeight, kWidth), (RowBand{0, kWidth}));
}

// The window may skip frames; what it sends must bring the texture from what it last sent to the
// newest frame, and the mirror must then hold that frame.
TEST(FrameMirrorTest, SkippedFramesAndChangesUndoneAreTakenAgainstWhatWasSent) {
  FrameMirror mirror;
  const Image sent = Plain();
  mirror.Update(sent.data(), kWidth, kHeight);
  const Image skipped = WithPixels(sent, {{1, 0}});
  const Image newest = WithPixels(skipped, {{3, 0}});  // rows 1 and 3 differ from what was sent
  EXPECT_EQ(mirror.Update(newest.data(), kWidth, kHeight), (RowBand{1, 3}));
  EXPECT_EQ(mirror.Update(sent.data(), kWidth, kHeight), (RowBand{1, 3}));
  EXPECT_EQ(mirror.Update(sent.data(), kWidth, kHeight), (RowBand{0, 0}));
}

// What the waiting window pays: a blinking cursor changes one pixel row of the frame.
TEST(FrameMirrorTest, ACursorBlinkSendsOnlyTheUnderlineRow) {
  TextScreen screen;
  screen.PrintText("Name? ", false);
  screen.SetCursorVisible(true);
  Renderer renderer(screen);
  FrameMirror mirror;
  std::vector<RowBand> bands;
  std::uint64_t shownSequence = ~0ull;
  // Two blink periods of renders; every new frame is handed to the mirror as the window would.
  for (int render = 0; render < 32; ++render) {
    renderer.RenderScreen();
    const auto frame = renderer.TakeFrameToShow();
    ASSERT_TRUE(frame.has_value());
    if (frame->sequence == shownSequence) continue;
    shownSequence = frame->sequence;
    bands.push_back(mirror.Update(frame->pixels, frame->width, frame->height));
  }
  ASSERT_GE(bands.size(), 3u);
  EXPECT_EQ(bands.front(), (RowBand{0, kFrameHeight}));
  const int underline = (screen.CursorRow() - 1) * kGlyphHeight + kCursorPixelRow;
  for (std::size_t index = 1; index < bands.size(); ++index) {
    EXPECT_EQ(bands[index], (RowBand{underline, 1})) << "frame " << index;
  }
}

}  // namespace
}  // namespace orvane
