#include "console/input/x_keys.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/input/keyboard.h"
#include "support/error_state.h"
#include "support/run_flags.h"

// Last: Xlib defines None and other short names as macros.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace orvane {
namespace {

// One line of the recorded table (tests/console/input/x_key_cases.txt).
struct RecordedCase {
  int line = 0;
  std::string keys;
  std::string expected;
  std::string events;
};

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<RecordedCase> ReadCases() {
  std::ifstream file(ORVANE_X_KEY_CASES);
  std::vector<RecordedCase> cases;
  std::string text;
  for (int line = 1; std::getline(file, text); ++line) {
    if (text.empty() || text[0] == '#') continue;
    const auto first = text.find(" | ");
    const auto second = text.find(" | ", first + 3);
    if (second == std::string::npos) {
      ADD_FAILURE() << "line " << line << " has not three columns: " << text;
      continue;
    }
    cases.push_back({line, text.substr(0, first), Trim(text.substr(first + 3, second - first - 3)),
                     Trim(text.substr(second + 3))});
  }
  return cases;
}

class XKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  void Reset() {
    ResetKeyboard();
    TheRunFlags().Reset();
    TheErrorState().Reset();
    modeSteps_ = 0;
    SetDisplayModeStepper([this] { ++modeSteps_; });
  }

  // Feeds "P:38:a:0x4 R:38:a:0x0 F ..." to a fresh XKeyboard, as the window does.
  void Feed(const std::string& events) {
    XKeyboard keyboard;
    std::istringstream stream(events);
    std::string event;
    while (stream >> event) {
      if (event == "F") {
        keyboard.FocusLost();
        continue;
      }
      std::istringstream fields(event);
      std::string kind;
      std::string keycode;
      std::string name;
      std::string state;
      std::getline(fields, kind, ':');
      std::getline(fields, keycode, ':');
      std::getline(fields, name, ':');
      std::getline(fields, state, ':');
      const KeySym keysym = XStringToKeysym(name.c_str());
      ASSERT_NE(keysym, static_cast<KeySym>(NoSymbol)) << "unknown keysym in " << event;
      keyboard.Deliver({.press = kind == "P",
                        .keycode = static_cast<unsigned>(std::stoul(keycode)),
                        .keysym = keysym,
                        .state = static_cast<unsigned>(std::stoul(state, nullptr, 16))});
    }
  }

  // What the console made of the keys, written as in the table's second column.
  std::string Outcome() {
    std::string outcome;
    const auto add = [&](const std::string& word) {
      outcome += (outcome.empty() ? "" : " ") + word;
    };
    for (Text text = PollKey(); !text.empty(); text = PollKey()) {
      const auto code = [&](std::size_t i) { return std::to_string(static_cast<unsigned char>(text[i])); };
      add(text.size() == 1 ? code(0) : code(0) + "+" + code(1));
    }
    for (int i = 0; i < modeSteps_; ++i) add("mode");
    if (TheRunFlags().paused.load()) add("pause");
    if (TheRunFlags().exitRequest.load()) add("break");
    return outcome.empty() ? "-" : outcome;
  }

  int modeSteps_ = 0;
};

TEST_F(XKeysTest, RecordedCombinationsGiveTheKeyTableCodes) {
  const std::vector<RecordedCase> cases = ReadCases();
  ASSERT_GT(cases.size(), 0u) << "no cases read from " << ORVANE_X_KEY_CASES;
  for (const RecordedCase& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.keys + " | " + c.events);
    Reset();
    Feed(c.events);
    EXPECT_EQ(Outcome(), c.expected);
  }
}

// Dead keys and the compose key combine with the next keys (the locale's compose table; the C
// locale's here): what they make is queued in UTF-8. A key that ends no sequence counts as
// itself, so only the dead key is lost; a loss of the focus forgets a sequence begun.
TEST_F(XKeysTest, DeadKeysAndTheComposeKeyCombine) {
  ::setenv("LC_ALL", "C", 1);
  struct Case {
    const char* name;
    std::string events;
    std::string expected;
  };
  const Case cases[] = {
      {"acute e", "P:21:dead_acute:0x0 R:21:dead_acute:0x0 P:26:e:0x0 R:26:e:0x0", "195+169"},
      {"diaeresis Shift+u",
       "P:21:dead_diaeresis:0x0 R:21:dead_diaeresis:0x0 P:50:Shift_L:0x0 P:30:U:0x1 R:30:U:0x1 "
       "R:50:Shift_L:0x1",
       "195+156"},
      {"compose o c", "P:135:Multi_key:0x0 R:135:Multi_key:0x0 P:32:o:0x0 R:32:o:0x0 "
                      "P:54:c:0x0 R:54:c:0x0",
       "194+169"},
      {"acute x", "P:21:dead_acute:0x0 R:21:dead_acute:0x0 P:53:x:0x0 R:53:x:0x0", "120"},
      {"acute, focus lost, e", "P:21:dead_acute:0x0 R:21:dead_acute:0x0 F P:26:e:0x0 R:26:e:0x0",
       "101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Feed(c.events);
    EXPECT_EQ(Outcome(), c.expected);
  }
}

// A composed key the full queue refuses is offered again as the composed character, not as the
// key that completed it.
TEST_F(XKeysTest, AComposedKeyRefusedByTheFullQueueStaysComposed) {
  ::setenv("LC_ALL", "C", 1);
  XKeyboard keyboard;
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(KeyDown('a'));
  EXPECT_TRUE(keyboard.Deliver({.press = true, .keycode = 21, .keysym = XK_dead_acute}));
  EXPECT_TRUE(keyboard.Deliver({.press = false, .keycode = 21, .keysym = XK_dead_acute}));
  const XKeyInput e{.press = true, .keycode = 26, .keysym = XK_e};
  EXPECT_FALSE(keyboard.Deliver(e));
  EXPECT_EQ(PollKey(), "a");
  EXPECT_TRUE(keyboard.Deliver(e));
  Text last;
  for (Text text = PollKey(); !text.empty(); text = PollKey()) last = text;
  EXPECT_EQ(last, "\xC3\xA9");
}

// Whatever keysym X reports, in any combination of Shift, Caps Lock, Ctrl, Alt and Num Lock, the
// console never hands out the one-character text of code 0 nor an extended key of scan code 0:
// either reads as a 0 byte in a typed name.
TEST_F(XKeysTest, NoKeysymInAnyStateGivesAZeroCode) {
  constexpr unsigned kStateBits[] = {ShiftMask, LockMask, ControlMask, Mod1Mask, Mod2Mask};
  const Text sentinel{'\0', 59};  // F1 alone
  XKeyboard keyboard;
  int checked = 0;
  for (KeySym keysym = 0; keysym <= 0xFFFF; ++keysym) {
    if (keysym == 0x200) keysym = 0xFE00;  // Latin-1 and its neighbours, then the function keys
    if (keysym == XK_F1) continue;
    for (unsigned combination = 0; combination < 32; ++combination) {
      unsigned state = 0;
      for (int bit = 0; bit < 5; ++bit) {
        if ((combination & (1u << bit)) != 0) state |= kStateBits[bit];
      }
      // Pause would hold back the sentinel; Break only ends the run.
      if (keysym == XK_Pause && (state & ControlMask) == 0) continue;
      keyboard.Deliver({.press = true, .keycode = 10, .keysym = keysym, .state = state});
      keyboard.Deliver({.press = false, .keycode = 10, .keysym = keysym, .state = state});
      keyboard.Deliver({.press = true, .keycode = 67, .keysym = XK_F1, .state = 0});
      keyboard.Deliver({.press = false, .keycode = 67, .keysym = XK_F1, .state = 0});
      for (Text text = PollKey(); text != sentinel; text = PollKey()) {
        ASSERT_FALSE(text.empty()) << "the sentinel was lost after keysym " << keysym;
        ASSERT_TRUE(text[0] != 0 || (text.size() == 2 && text[1] != 0))
            << "keysym 0x" << std::hex << keysym << " state 0x" << state;
        ++checked;
      }
      TheRunFlags().Reset();
      SetDisplayModeStepper(nullptr);
    }
  }
  EXPECT_GT(checked, 1000);
}

// A character keysym gives the character it names, Latin-1 or not; dead keys, level shifts and
// the compose key give nothing.
TEST(KeyCodeFromKeysymTest, CharacterAndUnknownKeysyms) {
  struct Case {
    KeySym keysym;
    std::optional<KeyCode> code;
  };
  const Case cases[] = {
      {XK_eacute, 0xE9},       {XK_ydiaeresis, 0xFF}, {XK_nobreakspace, 0xA0},
      {XK_EuroSign, 0x01000000 + 0x20AC}, {XK_Cyrillic_a, 0x01000000 + 0x0430},
      {0x01000439, 0x01000000 + 0x0439}, {XK_dead_acute, std::nullopt},
      {XK_ISO_Level3_Shift, std::nullopt}, {XK_Multi_key, std::nullopt},
  };
  for (const Case& c : cases) {
    // By number: Xlib allocates the name of a Unicode keysym and never frees it.
    SCOPED_TRACE(::testing::Message() << "keysym 0x" << std::hex << c.keysym);
    EXPECT_EQ(KeyCodeFromKeysym(c.keysym, 0), c.code);
  }
}

}  // namespace
}  // namespace orvane
