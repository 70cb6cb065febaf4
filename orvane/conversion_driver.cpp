/*
 * Runs the whole conversion as a chain of steps entered at a restart point: start-up, the table
 * prompt and read, the result-file prompt, then the decimal mark menu, which saves and exits.
 * RunWithTrap sends any failure to ErrorTrap, which reads the error number and the checkpoint last
 * given to RecordCheckpoint. It then either shows a continue notice and resumes at a prompt, or
 * stops the program. Because the driver's members survive a resume, going back to the output
 * prompt keeps the table already read and the quote text set at start-up.
 */
#include "orvane/conversion_driver.h"

#include "conversion/conversion_core.h"
#include "console/input/keyboard.h"
#include "console/screen/line_editor.h"
#include "console/run_end.h"
#include "console/sound/sound.h"
#include "console/screen/text_screen.h"
#include "support/conversions.h"
#include "support/error_trap.h"
#include "support/fault_handler.h"
#include "support/file_service.h"
#include "support/out_of_memory.h"
#include "support/run_flags.h"
#include "support/step_check.h"

// The driver is written as its numbered steps: each step, then the per-step check with the step's
// number on the same line. clang-format would break that layout.
// clang-format off

namespace orvane {
namespace {

// File numbers for OpenFile, ReadLine, WriteLine and CloseFile: 1 is the table, opened twice while
// it is read, and 2 is the result.
constexpr std::int32_t kTableFile = 1;
constexpr std::int32_t kResultFile = 2;

TextScreen& Screen() { return TheTextScreen(); }

// After a prompt the driver stops at once when the window has been closed meanwhile.
void StopIfClosed() {
  if (StopRequested()) ParkDriver();
}

}  // namespace

// The trapped run starts at kStartUp, and ErrorTrap decides where it resumes. Texts built
// meanwhile are charged to the driver-texts store. ExitProgram follows in case RunWithTrap
// returns.
void ConversionDriver::Run() {
  // The file service, the line editor and the title answer for their own memory; what is left
  // to fail here are the texts the driver builds.
  Allocating(MemoryStore::kDriverTexts, [this] {
    RunWithTrap(
        kStartUp, [this](int point) { RunFrom(point); }, [this] { ErrorTrap(); });
  });
  ExitProgram();
}

// Each case falls through to the later ones, so a restart point runs everything after it. Resuming
// at kOutputNamePrompt skips the table read and keeps values_, and kDecimalMarkMenu lands on the
// default case. No case breaks out, since DecimalMarkMenu never returns.
void ConversionDriver::RunFrom(int point) {
  switch (point) {
    case kStartUp:
      StartUp();
      [[fallthrough]];
    case kInputNamePrompt:
      InputTableDialogue();
      ReadTable();
      [[fallthrough]];
    case kOutputNamePrompt:
      OutputFileDialogue();
      [[fallthrough]];
    default:
      DecimalMarkMenu();
  }
}

// Arms the trap before any later step can fail, and sets quoteText_, which later prompts and
// notices print between pieces. It runs only from kStartUp, so a resume never repeats the banner
// or the delay.
void ConversionDriver::StartUp() {
  TextScreen& screen = Screen();
  ArmTrap();                                                                   StepCheck(55);
  quoteText_ = "\"";                                                           StepCheck(60);
  SetWindowTitle("Orvane from FFtab Tot_dB to file text");                     StepCheck(62);
  Delay(2.0);                                                                  StepCheck(63);
  screen.ClearScreen();                                                        StepCheck(64);
  screen.SetColor(14);                                                         StepCheck(66);
  screen.PrintText(" Tavrin_V1-02", true);                                     StepCheck(67);
  screen.SetColor(7);                                                          StepCheck(68);
  screen.PrintText(" Orvane FF Tot_dB, by Brevant with Olmark, vers. 1.02", true);
  StepCheck(69);
  screen.NewLine();                                                            StepCheck(70);
  screen.PrintText(" From EZNEC or 4nec2 FF Table to 1-column text file", true);
  StepCheck(71);
  screen.PrintText(" Sorting:", true);                                         StepCheck(72);
  screen.PrintText("     azimuth,   0 to 360 deg. <=>   phi, 0 to 360 deg.", true);
  StepCheck(73);
  screen.PrintText("   elevation, +90 to -90 deg. <=> theta, 0 to 180 deg.", true);
  StepCheck(74);
  screen.PrintText(" Step: 1 deg.", true);                                     StepCheck(75);
  screen.NewLine();                                                            StepCheck(76);
}

// Asks for the far-field table's name until one is given, then opens it as file 1.
void ConversionDriver::InputTableDialogue() {
  // Loops until the name is not empty; an empty one shows continue notice 87 and asks again.
  for (;;) {
    StepCheck(82);
    Screen().PrintText(" Enter FFTab's file name  _ _ _ .txt", false);        StepCheck(83);
    PromptInput(inputName_);
    StopIfClosed();                                                            StepCheck(84);
    nameLength_ = static_cast<std::int16_t>(inputName_.size());                StepCheck(85);
    StepCheck(86);
    if (nameLength_ != 0) break;
    ContinueNotice(87, true, {" You did not set any FFtab file name"}, true);
  }
  CloseFile(kTableFile);                                                       StepCheck(103);
  // The table is opened at checkpoint 20, so ErrorTrap answers errors 53, 70 and 76 from this open
  // with a not-found notice and a return to this prompt.
  RecordCheckpoint(20);
  OpenFile(inputName_, FileMode::kRead, kTableFile);                           StepCheck(104);
}

// Checks the azimuth step on file lines 13 and 14, then reads the whole table again from the
// top and stores every Tot_dB field in the slot of its azimuth and theta.
void ConversionDriver::ReadTable() {
  TextScreen& screen = Screen();
  Text discarded;
  for (std::int16_t skip = 1; skip <= 12; ++skip) {
    StepCheck(106);
    ReadLine(kTableFile, discarded);                                           StepCheck(107);
  }
  ReadLine(kTableFile, currentLine_);                                          StepCheck(109);
  Text firstAzimuthText = AzimuthText(currentLine_);                           StepCheck(110);
  float firstAzimuth = AzimuthValue(firstAzimuthText);                         StepCheck(111);
  ReadLine(kTableFile, currentLine_);                                          StepCheck(112);
  Text secondAzimuthText = AzimuthText(currentLine_);                          StepCheck(113);
  float secondAzimuth = AzimuthValue(secondAzimuthText);                       StepCheck(114);
  StepCheck(115);
  // StopNotice never returns, so a table of another resolution ends the program here.
  if (!IsOneDegreeStep(firstAzimuth, secondAzimuth)) {
    StopNotice(116, {{" The FF Table must be of 1 deg. resolution but is not!"}});
  }

  // The second pass reopens the table at its top and skips only 9 lines, because each theta block
  // begins with 3 lines of its own that the loop below reads and drops.
  CloseFile(kTableFile);                                                       StepCheck(128);
  OpenFile(inputName_, FileMode::kRead, kTableFile);                           StepCheck(129);
  for (std::int16_t skip = 1; skip <= 9; ++skip) {
    StepCheck(130);
    ReadLine(kTableFile, discarded);                                           StepCheck(131);
  }
  screen.NewLine();                                                            StepCheck(134);
  screen.PrintText(" Extracting the 65,341 Tot_dB values from the FF Table,", true);
  StepCheck(135);
  screen.PrintText(" please, wait ...", true);                                 StepCheck(136);
  for (std::int16_t theta = 180; theta >= 0; --theta) {
    StepCheck(137);
    // Each read records a checkpoint from 100 to 130 first, so error 62 raised by any of these
    // reads makes ErrorTrap show the format notice.
    RecordCheckpoint(100);
    ReadLine(kTableFile, currentLine_);                                        StepCheck(139);
    RecordCheckpoint(110);
    ReadLine(kTableFile, currentLine_);                                        StepCheck(140);
    RecordCheckpoint(120);
    ReadLine(kTableFile, currentLine_);                                        StepCheck(141);
    for (std::int16_t azimuth = 0; azimuth <= 360; ++azimuth) {
      StepCheck(142);
      RecordCheckpoint(130);
      ReadLine(kTableFile, currentLine_);                                      StepCheck(143);
      Text field = TotDbField(currentLine_);                                   StepCheck(144);
      std::int32_t slot = ValueTable::SlotOf(azimuth, theta);                  StepCheck(145);
      values_.Store(slot, field);                                              StepCheck(146);
    }
  }
  StepCheck(150);
  // After the loops currentLine_ holds the row for theta 0 and azimuth 360. A table whose rows
  // fall elsewhere fails IsLastDataLine, and the program stops.
  if (!IsLastDataLine(currentLine_)) {
    StopNotice(151, {{" The FF Table file is not in accordance with the right format"},
                     {" (number of lines and/or content of lines)."}});
  }
  CloseFile(kTableFile);                                                       StepCheck(163);
}

// Asks for the result file's name until an acceptable one is given, then creates or empties
// that name with ".txt" appended as file 2.
void ConversionDriver::OutputFileDialogue() {
  TextScreen& screen = Screen();
  // Repeats until a name is not empty and has no dot, colon or slash. Each refusal shows a
  // continue notice and clears the screen before asking again.
  for (;;) {
    StepCheck(169);
    screen.ClearScreen();                                                      StepCheck(170);
    screen.PrintText(" Please type name of file name for saving results to", true);
    StepCheck(171);
    PrintPieces({" Enter name without extension: ", quoteText_, ".txt", quoteText_,
                 " will be added."});
    screen.NewLine();                                                          StepCheck(172);
    screen.PrintText(" Be careful if this file name + extension is already in use in your directory",
                     true);
    StepCheck(173);
    screen.PrintText(" as it will be erased !", true);                         StepCheck(174);
    screen.NewLine();                                                          StepCheck(175);
    screen.PrintText(" Enter file name for Output", false);                    StepCheck(176);
    PromptInput(outputName_);
    StopIfClosed();                                                            StepCheck(177);
    nameLength_ = static_cast<std::int16_t>(outputName_.size());               StepCheck(179);
    StepCheck(180);
    if (nameLength_ == 0) {
      ContinueNotice(181, true, {" You did not set any file name"}, true);
      continue;
    }
    bool refused = false;
    const auto lastPosition = static_cast<std::int16_t>(outputName_.size());
    // Positions are 1-based for CharacterAt, and the scan stops at the first refused character:
    // for "run.1" it stops at position 4.
    for (std::int16_t position = 1; position <= lastPosition && !refused; ++position) {
      StepCheck(195);
      Text current = CharacterAt(outputName_, position);                       StepCheck(196);
      StepCheck(197);
      refused = current == "." || current == ":" || current == "/";
    }
    if (!refused) break;
    ContinueNotice(198, true, {" No special characters like  .  :  /  allowed in file name!"},
                   true);
  }
  screen.NewLine();                                                            StepCheck(212);
  // The extension is added only after the check, so the result name holds exactly one dot.
  outputName_ += ".txt";                                                       StepCheck(214);
  CloseFile(kResultFile);                                                      StepCheck(215);
  // Checkpoint 10 lets ErrorTrap answer errors 53, 70 and 76 from this open with a notice and a
  // return to the output prompt.
  RecordCheckpoint(10);
  OpenFile(outputName_, FileMode::kWrite, kResultFile);                        StepCheck(216);
}

// Lets the user choose the decimal mark, finds the mark slot 1 uses and writes the result,
// rewriting the marks first when the two differ.
void ConversionDriver::DecimalMarkMenu() {
  TextScreen& screen = Screen();
  for (;;) {
    StepCheck(219);
    screen.ClearScreen();                                                      StepCheck(220);
    screen.SetColor(7);                                                        StepCheck(221);
    screen.PrintText(" Now choose the Tot_dB decimal mark in the output file:", true);
    StepCheck(222);
    PrintPieces({"  ", "- for a dot  : type ", quoteText_, "1", quoteText_});
    screen.NewLine();                                                          StepCheck(223);
    PrintPieces({"  ", "- for a comma: type ", quoteText_, "2", quoteText_});
    screen.NewLine();                                                          StepCheck(224);
    screen.NewLine();                                                          StepCheck(225);
    screen.PrintText(" Enter # =>", false);                                    StepCheck(226);
    PromptInput(markChoice_);
    StopIfClosed();                                                            StepCheck(227);
    StepCheck(228);
    // Only 1 or 2 leaves the loop; any other number shows notice 229 and the menu again.
    if (markChoice_ == 1 || markChoice_ == 2) break;
    ContinueNotice(229, true, {" Enter only 1 or 2 for your choice!"}, false);
  }

  // The mark is detected from slot 1 alone, and the result goes into marks_. A missing slot gives
  // DetectMark an empty view.
  const ShortText* first = values_.Slot(1);                                    StepCheck(242);
  DetectMark(first ? first->View() : std::string_view(), marks_);              StepCheck(251);

  StepCheck(254);
  // SaveResults and RewriteMarks never return, so choice 1 ends inside this branch, and the code
  // after it runs only for choice 2. When the detected mark already matches, the slots are written
  // as they are; otherwise every mark is rewritten first.
  if (markChoice_ == 1) {
    StepCheck(255);
    screen.ClearScreen();                                                      StepCheck(256);
    wantedMark_ = ".";                                                         StepCheck(257);
    if (marks_.detectedMark == wantedMark_) SaveResults();
    StepCheck(258);
    RewriteMarks();
  }
  StepCheck(260);
  screen.ClearScreen();                                                        StepCheck(261);
  wantedMark_ = ",";                                                           StepCheck(262);
  if (marks_.detectedMark == wantedMark_) SaveResults();
  StepCheck(263);
  RewriteMarks();
}

// Replaces every decimal mark inside every slot by the wanted one where it stands; no character
// is added, dropped or moved, so fields of any width keep their digits.
void ConversionDriver::RewriteMarks() {
  StepCheck(281);
  // Only the first character of wantedMark_ is used; DecimalMarkMenu sets it to "." or "," before
  // calling here.
  const char wanted = wantedMark_[0];
  for (std::int32_t i = ValueTable::kFirstValue; i <= ValueTable::kLastValue; ++i) {
    StepCheck(282);
    // Slots for which Slot returns null are passed over.
    if (ShortText* slot = values_.Slot(i)) {
      ReplaceMarks(*slot, wanted);
    }
    StepCheck(293);
  }
  StepCheck(296);
  SaveResults();
}

// Writes slots 1 to 65,341, one per line, closes the result and ends the run.
void ConversionDriver::SaveResults() {
  TextScreen& screen = Screen();
  StepCheck(301);
  screen.PrintText(" Saving and closing ...", true);                          StepCheck(302);
  for (std::int32_t i = ValueTable::kFirstValue; i <= ValueTable::kLastValue; ++i) {
    StepCheck(304);
    // A slot for which Slot returns null gives no line, so the result then has fewer than 65,341
    // lines.
    if (const ShortText* slot = values_.Slot(i)) WriteLine(kResultFile, Text(slot->View()));
    StepCheck(305);
  }
  CloseFile(kResultFile);                                                      StepCheck(308);
  ExitProgram();
}

void ConversionDriver::PauseForKey() {
  StepCheck(271);
  // Cleared first, so a key from an earlier pause does not end this one; the loop then asks
  // PollKey again until it returns a non-empty text.
  keyText_.clear();                                                            StepCheck(273);
  while (keyText_.empty()) {
    StepCheck(274);
    keyText_ = PollKey();                                                      StepCheck(275);
  }
  StepCheck(278);
}

void ConversionDriver::PrintPieces(const MessageLine& pieces) {
  for (const Text& piece : pieces) Screen().PrintText(piece, false);
}

void ConversionDriver::ContinueNotice(std::int32_t firstStep, bool blankLineFirst,
                                      const MessageLine& message, bool clearAfter) {
  TextScreen& screen = Screen();
  std::int32_t step = firstStep;
  Allocating(MemoryStore::kSoundBlocks, Beep);                                 StepCheck(step++);
  if (blankLineFirst) {
    screen.NewLine();                                                          StepCheck(step++);
  }
  screen.SetColor(12);                                                         StepCheck(step++);
  PrintPieces(message);
  screen.NewLine();                                                            StepCheck(step++);
  screen.SetColor(7);                                                          StepCheck(step++);
  screen.NewLine();                                                            StepCheck(step++);
  screen.SetColor(9);                                                          StepCheck(step++);
  screen.PrintText(" Press any key to continue!", false);                      StepCheck(step++);
  screen.SetColor(7);                                                          StepCheck(step++);
  PauseForKey();                                                               StepCheck(step++);
  if (clearAfter) {
    screen.ClearScreen();                                                      StepCheck(step++);
  }
}

// Numbered like ContinueNotice, with one step per message line. Nothing waits for a key;
// EndProgram ends the run.
void ConversionDriver::StopNotice(std::int32_t firstStep, const std::vector<MessageLine>& lines) {
  TextScreen& screen = Screen();
  std::int32_t step = firstStep;
  Allocating(MemoryStore::kSoundBlocks, Beep);                                 StepCheck(step++);
  screen.NewLine();                                                            StepCheck(step++);
  screen.SetColor(12);                                                         StepCheck(step++);
  for (const MessageLine& line : lines) {
    PrintPieces(line);
    screen.NewLine();                                                          StepCheck(step++);
  }
  screen.NewLine();                                                            StepCheck(step++);
  screen.SetColor(9);                                                          StepCheck(step++);
  screen.PrintText(" Please close the program window ...", true);              StepCheck(step++);
  screen.SetColor(7);                                                          StepCheck(step++);
  EndProgram();
}

// Explains an expected failure and resumes at a restart point, or ends the run.
void ConversionDriver::ErrorTrap() {
  // Checks are tried in order, and the first match shows its notice and resumes at a prompt; an
  // error matching none goes to GenericErrorMessage. The checkpoint is the last value given to
  // RecordCheckpoint: 10 for the result's open, 20 for the table's, and 100 to 130 for the reads
  // of table data.
  const TrapState& trap = TheTrapState();
  const std::int32_t number = trap.errorNumber;
  const double checkpoint = trap.trapCheckpoint;
  const bool tableRead =
      checkpoint == 100 || checkpoint == 110 || checkpoint == 120 || checkpoint == 130;
  StepCheck(315);

  StepCheck(316);
  if (number == 53 && checkpoint == 10) {
    ContinueNotice(318, false,
                   {" No  <  >  ?  *  ", quoteText_, "  <ESC>  in the file name!"}, true);
    ResumeAt(kOutputNamePrompt);                                               StepCheck(328);
  }
  StepCheck(331);
  if (number == 70 && checkpoint == 10) {
    ContinueNotice(333, false,
                   {" A file with the same name is already opened in another application!"},
                   true);
    ResumeAt(kOutputNamePrompt);                                               StepCheck(343);
  }
  StepCheck(346);
  if (number == 76 && checkpoint == 10) {
    ContinueNotice(348, false, {" Filename exceeds 222 characters!"}, true);
    ResumeAt(kOutputNamePrompt);                                               StepCheck(358);
  }
  StepCheck(361);
  if (number == 53 && checkpoint == 20) {
    ContinueNotice(362, true, {" The FF Table file has not been found!"}, true);
    ResumeAt(kInputNamePrompt);                                                StepCheck(373);
  }
  StepCheck(376);
  if ((number == 70 || number == 76) && checkpoint == 20) {
    ContinueNotice(377, true, {" The FF Table file has not been found!"}, true);
    ResumeAt(kInputNamePrompt);                                                StepCheck(388);
  }
  StepCheck(391);
  // Error 62 during the data reads stops the program with the same format notice as a table that
  // ends on the wrong line.
  if (number == 62 && tableRead) {
    StopNotice(392, {{" The FF Table file is not in accordance with the right format"},
                     {" (number of lines and/or content of lines)."}});
  }
  GenericErrorMessage();
}

// Shows the trapped error's number and failingStatement in red, waits for a key and exits.
// ErrorTrap ends here for any error it does not match.
void ConversionDriver::GenericErrorMessage() {
  TextScreen& screen = Screen();
  const TrapState& trap = TheTrapState();
  screen.SetColor(12);                                                         StepCheck(404);
  PrintPieces({"Error",
               IntegerToText(static_cast<std::int32_t>(trap.errorNumber), IntegerForm::kUnsigned) +
                   " ",
               "at line", IntegerToText(trap.failingStatement, IntegerForm::kSigned) + " "});
  screen.NewLine();                                                            StepCheck(405);
  screen.NewLine();                                                            StepCheck(406);
  screen.SetColor(9);                                                          StepCheck(407);
  screen.PrintText(" Press any key to close the windows!", false);             StepCheck(408);
  screen.SetColor(7);                                                          StepCheck(409);
  PauseForKey();                                                               StepCheck(410);
  ExitProgram();
}

// Sets up the arithmetic fault handler and the precision check before any driver code runs. It
// then builds the driver on the heap, charged to the program-variables store, and runs it.
void RunConversionDriver() {
  InstallArithmeticFaultHandler();
  CheckExtendedPrecision();
  auto driver =
      Allocating(MemoryStore::kProgramVariables, [] { return std::make_unique<ConversionDriver>(); });
  driver->Run();
}

}  // namespace orvane

// clang-format on
