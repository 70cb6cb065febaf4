// The output dialogue against the result's name on disk: a name another writer holds gives the
// file-in-use notice and the dialogue again, and an existing result keeps its bytes from the name
// prompt to the end of the conversion, when the whole result replaces it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "orvane/conversion_driver.h"
#include "support/error_trap.h"
#include "support/file_service.h"
#include "tests/harness/expected_result.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/headless_console.h"
#include "tests/harness/program_texts.h"
#include "tests/harness/screen_text.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

using testing::HeadlessConsole;
using testing::Padded;
using testing::ReadFile;

const testing::ResetStep kResetDriverState{[] {
  ResetFileService();
  TheTrapState().Reset();
}};

// The bytes of a prior result; the tests compare against them to show that out.txt stays untouched
// until the conversion completes.
constexpr char kOld[] = "an older result\r\n";

class ResultDialogueTest : public ::testing::Test {
 protected:
  // The folder is changed before the driver starts so that the bare names resolve in the temporary
  // folder. SetUp ends at the output-name prompt.
  void SetUp() override {
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    testing::WriteTable(dir_ / "table.txt", testing::TableOptions{});
    testing::WriteFile(dir_ / "out.txt", kOld);
    console_.Start([] { RunConversionDriver(); });
    ASSERT_TRUE(console_.WaitUntilBlocked());
    Answer("table.txt");
  }
  void TearDown() override { std::filesystem::current_path(previousFolder_); }

  void Answer(const std::string& line) {
    console_.Type(line + "\r");
    ASSERT_TRUE(console_.WaitUntilBlocked()) << "after typing " << line;
  }
  void PressAnyKey() {
    console_.Type("x");
    ASSERT_TRUE(console_.WaitUntilBlocked());
  }
  std::string Row(int row) const { return console_.Row(row); }
  // Keeps the low four bits of the attribute at column 2, the part the tests compare with 12 and
  // 9.
  int Colour(int row) const { return console_.Attribute(row, 2) & 15; }

  void ExpectWholeResult() {
    ASSERT_TRUE(console_.WaitUntilEnded());
    EXPECT_EQ(console_.DriverOutcome(), HeadlessConsole::Outcome::kExited);
    EXPECT_TRUE(ReadFile(dir_ / "out.txt") ==
                testing::ExpectedResultBytes(testing::TableLines(testing::TableOptions{}), '.'))
        << "out.txt is not the whole result";
    // The sorted listing shows that only the table and the result remain in the folder.
    EXPECT_EQ(testing::FolderEntries(dir_.path()),
              (std::vector<std::string>{"out.txt", "table.txt"}))
        << "no temporary file stays";
  }

  testing::TempDir dir_;
  HeadlessConsole console_;
  std::filesystem::path previousFolder_;
};

// Another instance writing out.txt holds it locked, as this one does while it writes.
TEST_F(ResultDialogueTest, ANameAnotherWriterHoldsGivesTheFileInUseNotice) {
  // A separate descriptor holding an exclusive non-blocking flock plays the other writer;
  // ASSERT_EQ confirms that the lock was taken.
  const int other = ::open((dir_ / "out.txt").c_str(), O_WRONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  Answer("out");
  EXPECT_EQ(Row(6), Padded(" Enter file name for Output? out"));
  EXPECT_EQ(Row(7), Padded(""));
  EXPECT_EQ(Row(8),
            Padded(" A file with the same name is already opened in another application!"));
  EXPECT_EQ(Colour(8), 12);
  EXPECT_EQ(Row(10), Padded(testing::kPressToContinue));
  EXPECT_EQ(Colour(10), 9);
  // The refused open leaves nothing registered in slot 2.
  EXPECT_FALSE(DescribeFile(2).has_value());
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), kOld) << "the other writer's file is untouched";

  PressAnyKey();
  EXPECT_EQ(Row(1), Padded(" Please type name of file name for saving results to"));
  EXPECT_EQ(Row(6), Padded(" Enter file name for Output? "));
  ::close(other);
  Answer("out");
  EXPECT_EQ(Row(1), Padded(" Now choose the Tot_dB decimal mark in the output file:"));
  Answer("1");
  ExpectWholeResult();
}

TEST_F(ResultDialogueTest, AnExistingResultKeepsItsBytesUntilTheWholeResultReplacesIt) {
  Answer("out");
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), kOld) << "at the decimal-mark menu";
  // 7 is outside the 1-or-2 menu, so the bad-choice notice appears and out.txt must still hold the
  // old bytes.
  Answer("7");
  EXPECT_EQ(Row(7), Padded(" Enter only 1 or 2 for your choice!"));
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), kOld) << "at the bad-choice notice";
  PressAnyKey();
  Answer("1");
  ExpectWholeResult();
}

}  // namespace
}  // namespace orvane
