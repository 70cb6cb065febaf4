#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "conversion/conversion_core.h"
#include "conversion/value_table.h"
#include "support/text.h"

namespace orvane {

// The places a run starts from: the start-up, and the three restart points the driver jumps
// back to.
enum RestartPoint : int {
  kStartUp = 0,
  kInputNamePrompt = 1,
  kOutputNamePrompt = 2,
  kDecimalMarkMenu = 3,
};

// One run of the conversion, from the banner to the result file, on the driver thread. Its
// members live for the whole run and keep their values across jumps back to a restart point.
class ConversionDriver {
 public:
  // Never returns normally: the run ends by EndProgram or ExitProgram, or is parked.
  void Run();

  const ValueTable& Values() const { return values_; }

 private:
  // Benchmarks time the reader, the rewrite and the writer one by one.
  friend struct DriverPasses;

  // One line of a notice, printed in pieces.
  using MessageLine = std::vector<Text>;

  void RunFrom(int point);
  void StartUp();
  void InputTableDialogue();
  void ReadTable();
  void OutputFileDialogue();
  [[noreturn]] void DecimalMarkMenu();
  [[noreturn]] void RewriteMarks();
  [[noreturn]] void SaveResults();
  void PauseForKey();
  [[noreturn]] void ErrorTrap();
  [[noreturn]] void GenericErrorMessage();

  // The continue notice: beep, red message, " Press any key to continue!", pause. Its steps
  // are numbered from firstStep upward, one number per step.
  void ContinueNotice(std::int32_t firstStep, bool blankLineFirst, const MessageLine& message,
                      bool clearAfter);
  // The stop notice: beep, red message lines, " Please close the program window ...",
  // EndProgram; numbered like the continue notice.
  [[noreturn]] void StopNotice(std::int32_t firstStep, const std::vector<MessageLine>& lines);
  void PrintPieces(const MessageLine& pieces);

  Text quoteText_;
  Text inputName_;
  Text outputName_;
  std::int16_t nameLength_ = 0;
  Text currentLine_;
  Text keyText_;
  std::int16_t markChoice_ = 0;
  MarkDetection marks_;  // MarkAt8, MarkAt5 and DetectedMark
  Text wantedMark_;
  ValueTable values_;
};

// The entry the console runs on its driver thread.
void RunConversionDriver();

}  // namespace orvane
