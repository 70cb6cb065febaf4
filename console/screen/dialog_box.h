#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/message_box.h"

namespace orvane {

// The program's own message box. Its picture is a grid of 8 x 16 character cells drawn with the
// built-in font: one cell of margin all round, so the text grid starts at pixel (8, 16) and text
// line k (from 0) is cell row 1 + k. Below the text one blank row, then the buttons, each
// kDialogButtonColumns cells wide, from cell column 1 with kDialogButtonGap cells between them,
// then one margin row.
constexpr int kDialogCellWidth = 8;
constexpr int kDialogCellHeight = 16;
constexpr int kDialogTextColumn = 1;
constexpr int kDialogTextRow = 1;
constexpr int kDialogMinTextColumns = 30;
constexpr int kDialogMaxTextColumns = 78;  // longer lines are broken here
constexpr int kDialogButtonColumns = 8;
constexpr int kDialogButtonGap = 2;
// Title bars cut a caption that does not fit beside their buttons: the window is at least this
// wide for a caption (bold title fonts run up to 10 pixels a character; buttons and padding take
// up to 160 pixels).
constexpr int kCaptionPixelsPerCharacter = 10;
constexpr int kTitleBarReservePixels = 160;
// Palette colours: black text on light grey, buttons white on blue.
constexpr std::uint8_t kDialogTextColour = 0;
constexpr std::uint8_t kDialogBackColour = 7;
constexpr std::uint8_t kDialogButtonTextColour = 15;
constexpr std::uint8_t kDialogButtonBackColour = 1;

struct DialogCell {
  std::uint8_t character = ' ';
  std::uint8_t foreground = kDialogTextColour;
  std::uint8_t background = kDialogBackColour;
};

struct DialogButton {
  BoxAnswer answer;
  int column;  // first cell, counting from 0
  int row;
};

struct DialogLayout {
  int columns = 0;
  int rows = 0;
  std::vector<DialogCell> cells;  // row by row
  std::vector<DialogButton> buttons;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom

  int Width() const { return columns * kDialogCellWidth; }
  int Height() const { return rows * kDialogCellHeight; }
  const DialogCell& At(int column, int row) const { return cells[row * columns + column]; }
};

// The text is split into lines at '\n'; a line longer than kDialogMaxTextColumns is broken. The
// box is wide enough for the longest line and for its caption in the title bar.
DialogLayout LayoutDialog(const std::string& text, BoxButtons buttons,
                          const std::string& caption = {});

// Enter takes the first button, Y and N answer a Yes/No box, Escape answers No or OK.
std::optional<BoxAnswer> AnswerForKey(unsigned char key, BoxButtons buttons);

// The answer of the button under a pixel of the dialog, if any.
std::optional<BoxAnswer> AnswerForClick(const DialogLayout& layout, int x, int y);

// Hands dialog requests from the asking threads to the window thread, one dialog at a time.
class DialogBroker {
 public:
  struct Request {
    std::string caption;
    std::string text;
    BoxButtons buttons;
  };
  struct Ticket;

  // Asking thread: queues a request. Wait blocks until the window thread has answered it;
  // Answered returns at once (for a window thread that keeps its loop turning meanwhile).
  std::shared_ptr<Ticket> Submit(Request request);
  BoxAnswer Wait(const std::shared_ptr<Ticket>& ticket);
  std::optional<BoxAnswer> Answered(const std::shared_ptr<Ticket>& ticket);

  // Window thread: the next request to show while none is open.
  std::optional<Request> OpenNext();
  // Window thread: answers the open request.
  void AnswerOpen(BoxAnswer answer);

 private:
  std::mutex mutex_;
  std::condition_variable answered_;
  std::deque<std::shared_ptr<Ticket>> waiting_;
  std::shared_ptr<Ticket> open_;
};

}  // namespace orvane
