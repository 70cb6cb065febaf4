/*
 * Lays out a message box as a grid of character cells, paints those cells into pixels, and maps a
 * key or a click to an answer. DialogBroker passes box requests from any thread to the window one
 * at a time. Submit queues a ticket, OpenNext moves the front ticket into the single open slot,
 * and AnswerOpen stores the answer and wakes Wait. A submitter may also check Answered. One mutex
 * guards the queue, the open slot and every ticket's answer.
 */
#include "console/screen/dialog_box.h"

#include <algorithm>
#include <utility>

#include "console/screen/font.h"
#include "console/screen/palette.h"

namespace orvane {

// Shared by the submitter and the broker; the answer stays empty until AnswerOpen and is read only
// under the broker's mutex.
struct DialogBroker::Ticket {
  Request request;
  std::optional<BoxAnswer> answer;
};

namespace {

// Splits at each newline and cuts every piece into chunks of kDialogMaxTextColumns: with N as that
// limit, a line of 2N+1 characters gives N, N and 1. The do-while keeps an empty piece as one
// empty line, so "a\n\nb" gives three lines and a trailing newline adds an empty last line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // With no newline left, the count is npos and substr takes the rest of the text.
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    do {
      lines.push_back(line.substr(0, kDialogMaxTextColumns));
      line.erase(0, kDialogMaxTextColumns);
    } while (!line.empty());
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

std::string ButtonLabel(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::kYes:
      return "Yes";
    case BoxAnswer::kNo:
      return "No";
    default:
      return "OK";
  }
}

void PaintCells(DialogLayout& layout) {
  // Any cell area outside the glyph keeps 0.
  layout.pixels.assign(static_cast<std::size_t>(layout.Width()) * layout.Height(), 0);
  for (int row = 0; row < layout.rows; ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      const DialogCell& cell = layout.At(column, row);
      const std::uint8_t* glyph = GlyphPixels(cell.character);
      for (int y = 0; y < kGlyphHeight; ++y) {
        std::uint32_t* out = layout.pixels.data() +
                             static_cast<std::size_t>(row * kDialogCellHeight + y) * layout.Width() +
                             column * kDialogCellWidth;
        for (int x = 0; x < kGlyphWidth; ++x) {
          // A set glyph pixel takes the cell's foreground colour; a clear one takes its
          // background.
          out[x] = kPalette[glyph[y * kGlyphWidth + x] ? cell.foreground : cell.background];
        }
      }
    }
  }
}

}  // namespace

DialogLayout LayoutDialog(const std::string& text, BoxButtons buttons,
                          const std::string& caption) {
  const std::vector<std::string> lines = SplitLines(text);
  const std::vector<BoxAnswer> answers = buttons == BoxButtons::kYesNo
                                             ? std::vector{BoxAnswer::kYes, BoxAnswer::kNo}
                                             : std::vector{BoxAnswer::kOk};
  // Two buttons take two button widths plus one gap; a single button takes one width.
  const int buttonSpan = static_cast<int>(answers.size()) * kDialogButtonColumns +
                         (static_cast<int>(answers.size()) - 1) * kDialogButtonGap;
  int textColumns = std::max(kDialogMinTextColumns, buttonSpan);
  for (const std::string& line : lines) {
    textColumns = std::max(textColumns, static_cast<int>(line.size()));
  }
  // The caption's estimated pixel width is rounded up to whole cells so the title bar fits.
  const int captionPixels =
      static_cast<int>(caption.size()) * kCaptionPixelsPerCharacter + kTitleBarReservePixels;
  const int captionColumns = (captionPixels + kDialogCellWidth - 1) / kDialogCellWidth;

  DialogLayout layout;
  layout.columns = std::max(textColumns + 2 * kDialogTextColumn, captionColumns);
  // One blank row separates the last text line from the buttons, and rows = buttonRow + 2 leaves
  // one blank row below them.
  const int buttonRow = kDialogTextRow + static_cast<int>(lines.size()) + 1;
  layout.rows = buttonRow + 2;
  layout.cells.assign(static_cast<std::size_t>(layout.columns) * layout.rows, DialogCell{});
  auto cell = [&layout](int column, int row) -> DialogCell& {
    return layout.cells[static_cast<std::size_t>(row) * layout.columns + column];
  };

  for (std::size_t k = 0; k < lines.size(); ++k) {
    for (std::size_t i = 0; i < lines[k].size(); ++i) {
      cell(kDialogTextColumn + static_cast<int>(i), kDialogTextRow + static_cast<int>(k))
          .character = static_cast<std::uint8_t>(lines[k][i]);
    }
  }

  int column = kDialogTextColumn;
  for (BoxAnswer answer : answers) {
    const std::string label = ButtonLabel(answer);
    // Integer halving centres the label and puts any odd spare column on its right.
    const int labelStart = column + (kDialogButtonColumns - static_cast<int>(label.size())) / 2;
    for (int i = 0; i < kDialogButtonColumns; ++i) {
      DialogCell& target = cell(column + i, buttonRow);
      target.foreground = kDialogButtonTextColour;
      target.background = kDialogButtonBackColour;
      const int inLabel = column + i - labelStart;
      if (inLabel >= 0 && inLabel < static_cast<int>(label.size())) {
        target.character = static_cast<std::uint8_t>(label[inLabel]);
      }
    }
    // Recorded so that AnswerForClick can hit-test the same cells.
    layout.buttons.push_back({answer, column, buttonRow});
    column += kDialogButtonColumns + kDialogButtonGap;
  }

  PaintCells(layout);
  return layout;
}

std::optional<BoxAnswer> AnswerForKey(unsigned char key, BoxButtons buttons) {
  const bool yesNo = buttons == BoxButtons::kYesNo;
  // Enter gives the positive answer and Escape the negative one. With only OK, both give OK, and y
  // or n give nothing.
  switch (key) {
    case 13:
      return yesNo ? BoxAnswer::kYes : BoxAnswer::kOk;
    case 27:
      return yesNo ? BoxAnswer::kNo : BoxAnswer::kOk;
    case 'y':
    case 'Y':
      if (yesNo) return BoxAnswer::kYes;
      return std::nullopt;
    case 'n':
    case 'N':
      if (yesNo) return BoxAnswer::kNo;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<BoxAnswer> AnswerForClick(const DialogLayout& layout, int x, int y) {
  if (x < 0 || y < 0) return std::nullopt;
  // Pixels become cells by integer division, and only a cell on a button's row within its span
  // counts.
  const int column = x / kDialogCellWidth;
  const int row = y / kDialogCellHeight;
  for (const DialogButton& button : layout.buttons) {
    if (row == button.row && column >= button.column &&
        column < button.column + kDialogButtonColumns) {
      return button.answer;
    }
  }
  return std::nullopt;
}

std::shared_ptr<DialogBroker::Ticket> DialogBroker::Submit(Request request) {
  auto ticket = std::make_shared<Ticket>();
  ticket->request = std::move(request);
  std::lock_guard lock(mutex_);
  waiting_.push_back(ticket);
  return ticket;
}

BoxAnswer DialogBroker::Wait(const std::shared_ptr<Ticket>& ticket) {
  std::unique_lock lock(mutex_);
  // notify_all wakes every waiter, and each one returns only once its own ticket has an answer.
  answered_.wait(lock, [&ticket] { return ticket->answer.has_value(); });
  return *ticket->answer;
}

std::optional<BoxAnswer> DialogBroker::Answered(const std::shared_ptr<Ticket>& ticket) {
  std::lock_guard lock(mutex_);
  return ticket->answer;
}

std::optional<DialogBroker::Request> DialogBroker::OpenNext() {
  std::lock_guard lock(mutex_);
  // While one box is open, further requests stay queued. The returned request is a copy, so the
  // ticket stays with the broker.
  if (open_ || waiting_.empty()) return std::nullopt;
  open_ = waiting_.front();
  waiting_.pop_front();
  return open_->request;
}

void DialogBroker::AnswerOpen(BoxAnswer answer) {
  {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    open_->answer = answer;
    open_.reset();
  }
  // Notified after the lock is released.
  answered_.notify_all();
}

}  // namespace orvane
