#include "console/window/renderer.h"

#include <algorithm>

#include "console/screen/palette.h"
#include "support/message_box.h"

namespace orvane {

namespace {

enum SlotState : std::uint64_t { kFree = 1, kDrawing = 2, kReady = 3, kShown = 4 };

constexpr int kStateBits = 3;
constexpr std::uint64_t kStateMask = (1u << kStateBits) - 1;

constexpr std::uint64_t Pack(std::uint64_t sequence, SlotState state) {
  return (sequence << kStateBits) | state;
}
constexpr std::uint64_t StateOf(std::uint64_t word) {
  return word & kStateMask;
}
constexpr std::uint64_t SequenceOf(std::uint64_t word) {
  return word >> kStateBits;
}

constexpr std::uint32_t kBlinkHidden = 1u << 16;
constexpr std::uint32_t kCursorOn = 1u << 17;
constexpr CellValue kBlinkBit = 0x8000;

}  // namespace

Renderer::Renderer(const TextScreen& screen) : screen_(screen) {
  for (Slot& slot : slots_) slot.word.store(Pack(0, kFree), std::memory_order_relaxed);
}

std::uint64_t Renderer::PublishedFrames() const {
  return publishedFrames_.load(std::memory_order_acquire);
}

void Renderer::RenderScreen() {
  const bool blinkPhase = (renderCounter_ >> 3) & 1;
  ++renderCounter_;

  int cursorIndex = -1;
  if (blinkPhase && screen_.CursorVisible()) {
    const int row = screen_.CursorRow();
    const int column = screen_.Holding() ? kScreenColumns : screen_.CursorColumn();
    if (row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns) {
      cursorIndex = (row - 1) * kScreenColumns + column - 1;
    }
  }

  // Compared before a slot is taken: taking the oldest ready slot and handing it back unchanged
  // could drop a frame the window has not shown yet.
  bool changed = !havePublished_;
  std::array<bool, kScreenRows> rowChanged{};
  for (int index = 0; index < kScreenCells; ++index) {
    const CellValue cell = screen_.Cell(index / kScreenColumns + 1, index % kScreenColumns + 1);
    CellLook look = cell;
    if (blinkPhase && (cell & kBlinkBit)) look |= kBlinkHidden;
    if (index == cursorIndex) look |= kCursorOn;
    looks_[index] = look;
    if (look != lastLooks_[index]) {
      changed = true;
      rowChanged[index / kScreenColumns] = true;
    }
  }
  if (!changed) return;

  std::uint64_t takenWord = 0;
  const int taken = TakeSlot(takenWord);
  if (taken < 0) {
    ShowMessageBox("Alert", "Software frame buffer: Failed to find available frame",
                   BoxButtons::kOk);
    return;
  }
  Slot& slot = slots_[taken];
  // Only this loop writes pixels, and every slot it takes is published: a slot with pixels holds
  // the frame of its sequence.
  const bool heldFrame = slot.pixels.size() >= static_cast<std::size_t>(kFramePixels);
  if (!heldFrame) slot.pixels = std::vector<std::uint32_t>(kFramePixels);

  bool redrawAll = !havePublished_;
  if (!redrawAll) {
    const Slot* last = FindLastFrame(taken, takenWord);
    if (last == nullptr) {
      ShowMessageBox("Alert",
                     "Text Screen Update: Failed to locate previous frame's data for comparison",
                     BoxButtons::kOk);
      redrawAll = true;
    } else if (last != &slot) {
      // Only the text rows that changed after the slot's own frame: a blinking cursor copies one
      // row of cells, not the whole frame.
      constexpr int kRowPixels = kGlyphHeight * kFrameWidth;
      for (int row = 0; row < kScreenRows; ++row) {
        if (heldFrame && rowChangedAt_[row] <= SequenceOf(takenWord)) continue;
        std::copy_n(last->pixels.data() + row * kRowPixels, kRowPixels,
                    slot.pixels.data() + row * kRowPixels);
      }
    }
  }
  const std::uint64_t sequence = SequenceOf(slot.word.load(std::memory_order_relaxed));
  for (int row = 0; row < kScreenRows; ++row) {
    if (rowChanged[row]) rowChangedAt_[row] = sequence;
  }

  for (int index = 0; index < kScreenCells; ++index) {
    if (redrawAll || looks_[index] != lastLooks_[index]) {
      DrawCell(slot.pixels.data(), index, looks_[index]);
    }
  }
  lastLooks_ = looks_;
  slot.width = kFrameWidth;
  slot.height = kFrameHeight;

  slot.word.store(Pack(sequence, kReady), std::memory_order_release);
  newestSequence_.store(sequence, std::memory_order_release);
  havePublished_ = true;
  publishedFrames_.fetch_add(1, std::memory_order_release);
}

// The last free slot in slot order, otherwise the oldest ready one. A failed exchange means the
// window thread moved that slot meanwhile, so the choice is made again.
int Renderer::TakeSlot(std::uint64_t& takenWord) {
  for (;;) {
    int chosen = -1;
    std::uint64_t chosenWord = 0;
    for (int index = kFrameSlotCount - 1; index >= 0; --index) {
      const std::uint64_t word = slots_[index].word.load(std::memory_order_acquire);
      if (StateOf(word) == kFree) {
        chosen = index;
        chosenWord = word;
        break;
      }
      if (StateOf(word) == kReady && (chosen < 0 || SequenceOf(word) < SequenceOf(chosenWord))) {
        chosen = index;
        chosenWord = word;
      }
    }
    if (chosen < 0) return -1;
    if (slots_[chosen].word.compare_exchange_strong(chosenWord, Pack(nextSequence_, kDrawing),
                                                    std::memory_order_acquire)) {
      ++nextSequence_;
      takenWord = chosenWord;
      return chosen;
    }
  }
}

// The slot that still holds the last published frame: the slot just taken when it was that
// frame, otherwise a ready or shown slot with its sequence. Only the service loop writes pixels,
// so the window thread freeing the slot meanwhile cannot change what is copied.
const Renderer::Slot* Renderer::FindLastFrame(int taken, std::uint64_t takenWord) const {
  const std::uint64_t newest = newestSequence_.load(std::memory_order_relaxed);
  if (StateOf(takenWord) == kReady && SequenceOf(takenWord) == newest) return &slots_[taken];
  for (int index = 0; index < kFrameSlotCount; ++index) {
    if (index == taken) continue;
    const std::uint64_t word = slots_[index].word.load(std::memory_order_acquire);
    const std::uint64_t state = StateOf(word);
    if ((state == kReady || state == kShown) && SequenceOf(word) == newest) return &slots_[index];
  }
  return nullptr;
}

void Renderer::DrawCell(std::uint32_t* pixels, int index, CellLook look) const {
  const std::uint8_t character = CellCharacter(static_cast<CellValue>(look));
  const std::uint8_t attribute = CellAttribute(static_cast<CellValue>(look));
  const int background = (attribute >> 4) & 7;
  const int foreground = (look & kBlinkHidden) ? background : attribute & 15;
  const std::uint32_t foreColour = kPalette[foreground];
  const std::uint32_t backColour = kPalette[background];
  const std::uint8_t* glyph = GlyphPixels(character);
  std::uint32_t* origin = pixels + (index / kScreenColumns) * kGlyphHeight * kFrameWidth +
                          (index % kScreenColumns) * kGlyphWidth;
  for (int y = 0; y < kGlyphHeight; ++y) {
    std::uint32_t* row = origin + y * kFrameWidth;
    for (int x = 0; x < kGlyphWidth; ++x) {
      row[x] = glyph[y * kGlyphWidth + x] ? foreColour : backColour;
    }
  }
  if (look & kCursorOn) {
    std::fill_n(origin + kCursorPixelRow * kFrameWidth, kGlyphWidth, kPalette[attribute & 15]);
  }
}

std::optional<Frame> Renderer::TakeFrameToShow() {
  const bool upToDate =
      shownSlot_ >= 0 && SequenceOf(slots_[shownSlot_].word.load(std::memory_order_relaxed)) ==
                             newestSequence_.load(std::memory_order_acquire);
  if (!upToDate) ShowNewestReady();
  if (shownSlot_ < 0) return std::nullopt;
  const Slot& slot = slots_[shownSlot_];
  return Frame{slot.pixels.data(), slot.width, slot.height,
               SequenceOf(slot.word.load(std::memory_order_relaxed)), shownSlot_};
}

void Renderer::ShowNewestReady() {
  for (;;) {
    int newest = -1;
    std::uint64_t newestWord = 0;
    for (int index = 0; index < kFrameSlotCount; ++index) {
      const std::uint64_t word = slots_[index].word.load(std::memory_order_acquire);
      if (StateOf(word) == kReady && (newest < 0 || SequenceOf(word) > SequenceOf(newestWord))) {
        newest = index;
        newestWord = word;
      }
    }
    if (newest < 0) return;
    const std::uint64_t sequence = SequenceOf(newestWord);
    if (!slots_[newest].word.compare_exchange_strong(newestWord, Pack(sequence, kShown),
                                                     std::memory_order_acq_rel)) {
      continue;  // the service loop took it for a new frame
    }
    for (int index = 0; index < kFrameSlotCount; ++index) {
      if (index == newest) continue;
      std::uint64_t word = slots_[index].word.load(std::memory_order_relaxed);
      const bool stale =
          StateOf(word) == kShown || (StateOf(word) == kReady && SequenceOf(word) < sequence);
      // A failed exchange means the service loop took the slot: it is no longer ours to free.
      if (stale) {
        slots_[index].word.compare_exchange_strong(word, Pack(SequenceOf(word), kFree),
                                                   std::memory_order_release);
      }
    }
    shownSlot_ = newest;
    return;
  }
}

}  // namespace orvane
