#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/screen/font.h"
#include "console/screen/text_screen.h"

namespace orvane {

constexpr int kFrameWidth = kScreenColumns * kGlyphWidth;  // 640
constexpr int kFrameHeight = kScreenRows * kGlyphHeight;   // 400
constexpr int kFramePixels = kFrameWidth * kFrameHeight;
constexpr int kFrameSlotCount = 3;

// Pixel row of a cell that carries the cursor underline, counting from 0 at the top.
constexpr int kCursorPixelRow = 14;

// A finished frame as the window thread sees it: pixels are 0xAARRGGBB (bytes B, G, R, A in
// memory), rows top to bottom. The pixels stay valid until the next TakeFrameToShow.
struct Frame {
  const std::uint32_t* pixels;
  int width;
  int height;
  std::uint64_t sequence;
  int slot;
};

// Turns the TextScreen into frames in three slots handed between the service loop (RenderScreen)
// and the window thread (TakeFrameToShow) without a lock.
class Renderer {
 public:
  explicit Renderer(const TextScreen& screen);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Service loop, every second cycle: draws the cells whose look changed since the last frame
  // into a slot and publishes it; publishes nothing when nothing changed. Each call advances the
  // render counter whose bit 3 is the blink phase.
  void RenderScreen();

  // Window thread: marks the newest ready slot shown, frees older ready and other shown slots,
  // and returns the frame to show (nullopt before the first frame).
  std::optional<Frame> TakeFrameToShow();

  // Frames published so far. A thread that sees the count grow finds the new frame in
  // TakeFrameToShow: the window thread draws when the count has changed since its last draw.
  std::uint64_t PublishedFrames() const;

 private:
  struct Slot {
    // The state (low 3 bits) and the sequence (above) change together in one atomic step, so a
    // slot taken and published again between a look and a change is never mistaken for the one
    // looked at.
    std::atomic<std::uint64_t> word;
    // Owned by whoever holds the slot as being drawn (writes) or ready/shown (reads only).
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
  };

  // How a cell looks: character, attribute, whether blinking hides it, whether the cursor
  // underline is on it. Cells are redrawn exactly when this changes.
  using CellLook = std::uint32_t;

  int TakeSlot(std::uint64_t& takenWord);
  void ShowNewestReady();
  const Slot* FindLastFrame(int taken, std::uint64_t takenWord) const;
  void DrawCell(std::uint32_t* pixels, int index, CellLook look) const;

  const TextScreen& screen_;
  std::array<Slot, kFrameSlotCount> slots_;
  std::atomic<std::uint64_t> newestSequence_{0};
  std::atomic<std::uint64_t> publishedFrames_{0};

  // Service loop only.
  std::uint64_t renderCounter_ = 0;
  std::uint64_t nextSequence_ = 0;
  bool havePublished_ = false;
  std::array<CellLook, kScreenCells> lastLooks_{};
  std::array<CellLook, kScreenCells> looks_{};
  // The sequence of the last frame in which each text row changed.
  std::array<std::uint64_t, kScreenRows> rowChangedAt_{};

  // Window thread only.
  int shownSlot_ = -1;
};

}  // namespace orvane
