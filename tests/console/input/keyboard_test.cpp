/*
 * Drives the console keyboard the way the window thread would, through KeyDown and KeyUp calls
 * built from small event lists, and checks the texts that PollKey hands out on the driver side.
 * Press, With and Then build the sequences, Send replays them in order, and Drain collects texts
 * until PollKey returns an empty one. The keyboard, run flags, error state and display-mode
 * stepper are process-wide, so the fixture resets all four before and after each test, and each
 * table case resets them again before its own events. Other tests cover the key table directly,
 * the 15-key queue and its room listener, Pause, Break, Alt+Enter, pending errors, counting of
 * empty polls and the order of keys across threads.
 */
#include "console/input/keyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/input/key_table.h"
#include "support/error_state.h"
#include "support/run_flags.h"

namespace orvane {
namespace {

// Extended keys are built from their scan code. These four are the ones the cases below press by
// name.
constexpr KeyCode kF1 = ExtendedKey(59);
constexpr KeyCode kUp = ExtendedKey(72);
constexpr KeyCode kLeft = ExtendedKey(75);
constexpr KeyCode kDelete = ExtendedKey(83);

// One window event: a press (down) or a release.
struct KeyEvent {
  bool down;
  KeyCode code;
};
using Events = std::vector<KeyEvent>;

// A full keystroke: a press followed by a release of the same code.
Events Press(KeyCode code) { return {{true, code}, {false, code}}; }
// Places inner between a press and a release of modifier, so the modifier is held for all of
// inner. Nested calls press the outer modifier first and release it last. For example, With(Shift,
// With(Ctrl, Press('A'))) sends Shift down, Ctrl down, A down, A up, Ctrl up, Shift up.
Events With(KeyCode modifier, Events inner) {
  Events events{{true, modifier}};
  events.insert(events.end(), inner.begin(), inner.end());
  events.push_back({false, modifier});
  return events;
}
// first is taken by value, so it can be extended in place and returned.
Events Then(Events first, const Events& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Replays the events in order on the calling thread. KeyDown's result is ignored here, so the
// queue tests call KeyDown directly wherever a refusal matters.
void Send(const Events& events) {
  for (const KeyEvent& event : events) {
    if (event.down) {
      KeyDown(event.code);
    } else {
      KeyUp(event.code);
    }
  }
}

// The texts PollKey hands out until the queue is empty.
std::vector<Text> Drain() {
  std::vector<Text> texts;
  // Stops at the first empty text. PollKey returns an empty text when nothing is queued, and also
  // while an error is pending, as a later test shows.
  for (Text text = PollKey(); !text.empty(); text = PollKey()) texts.push_back(text);
  return texts;
}

// Two-byte text of an extended key: a 0 byte, then the scan code. For example, Extended(59) is {0,
// 59}.
Text Extended(int scan) { return Text{'\0', static_cast<char>(scan)}; }
// One-byte text of a code. For example, Char(1) is what Ctrl+A gives.
Text Char(int code) { return Text(1, static_cast<char>(code)); }

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { ResetAll(); }
  // Static so the table loops can also reset between cases. The stepper is cleared so that no
  // Alt+Enter callback outlives the test that set it.
  static void ResetAll() {
    ResetKeyboard();
    TheRunFlags().Reset();
    TheErrorState().Reset();
    SetDisplayModeStepper(nullptr);
  }
};

// One table case: a name for the failure trace, the events to send, and every text expected from
// the queue, in order.
struct SequenceCase {
  const char* name;
  Events events;
  std::vector<Text> texts;
};

TEST_F(KeyboardTest, KeySequencesGiveTheKeyboardServiceTexts) {
  // Modifiers alone queue nothing. Ctrl with a letter gives its control code (a gives 1), and Ctrl
  // with a digit gives a key only for 2 and 6. The row column is picked by Alt first, then Ctrl,
  // then Shift, so Ctrl+Alt+F1 gives Alt's 104, not Ctrl's 94.
  const std::vector<SequenceCase> cases = {
      {"F1", Press(kF1), {Extended(59)}},
      {"Shift alone", With(kKeyLeftShift, {}), {}},
      {"Ctrl and Alt alone", Then(With(kKeyRightCtrl, {}), With(kKeyLeftAlt, {})), {}},
      {"Alt+A", With(kKeyLeftAlt, Press('a')), {Extended(30)}},
      {"Ctrl+A", With(kKeyLeftCtrl, Press('a')), {Char(1)}},
      {"Ctrl+Shift+A as the window reports it", With(kKeyLeftShift, With(kKeyLeftCtrl, Press('A'))),
       {Char(1)}},
      {"Ctrl+2", With(kKeyRightCtrl, Press('2')), {Extended(3)}},
      {"Ctrl+6", With(kKeyLeftCtrl, Press('6')), {Char(30)}},
      {"Ctrl+1 gives no key", With(kKeyLeftCtrl, Press('1')), {}},
      {"Shift+Tab", With(kKeyRightShift, Press(9)), {Extended(15)}},
      {"Shift+a arrives as A and stays A", With(kKeyLeftShift, Press('A')), {Char('A')}},
      {"Shift+1 arrives as !", With(kKeyLeftShift, Press('!')), {Char('!')}},
      {"Alt+Shift+1", With(kKeyLeftShift, With(kKeyLeftAlt, Press('!'))), {Extended(120)}},
      {"Alt wins over Ctrl", With(kKeyLeftCtrl, With(kKeyRightAlt, Press(kF1))), {Extended(104)}},
      {"Ctrl wins over Shift", With(kKeyLeftShift, With(kKeyLeftCtrl, Press(kF1))),
       {Extended(94)}},
      {"a released modifier no longer counts", Then(With(kKeyLeftShift, {}), Press(kF1)),
       {Extended(59)}},
      {"a repeated modifier is released by one release",
       Then({{true, kKeyLeftShift}, {true, kKeyLeftShift}, {false, kKeyLeftShift}}, Press(kF1)),
       {Extended(59)}},
      {"Alt+Tab and Alt+Space give no key", With(kKeyLeftAlt, Then(Press(9), Press(32))), {}},
      {"Ctrl+Backspace", With(kKeyLeftCtrl, Press(8)), {Char(127)}},
      {"Ctrl+Left", With(kKeyLeftCtrl, Press(kLeft)), {Extended(115)}},
      {"extended key without a row", Press(ExtendedKey(0x4C)), {Extended(0x4C)}},
      {"Latin-1 character is queued in UTF-8", Press(0xC8), {"\xC3\x88"}},
      {"character 0 gives no key", Press(0), {}},
      {"Pause and Break queue nothing", Then(Press(kKeyBreak), Press('z')), {Char('z')}},
      {"keys keep their order", Then(Press('x'), Then(Press(kUp), Press(13))),
       {Char('x'), Extended(72), Char(13)}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table, so each case resets here so that no modifier or queued
    // text carries over.
    ResetAll();
    Send(c.events);
    EXPECT_EQ(Drain(), c.texts);
  }
}

// The window system's word on the modifiers wins over the held keys: releases that went to
// another window never arrive.
TEST_F(KeyboardTest, HeldModifiersFollowTheWindowSystem) {
  struct Case {
    const char* name;
    std::function<void()> steps;
    std::vector<Text> texts;
  };
  const std::vector<Case> cases = {
      {"focus lost while Alt is held",
       [] {
         KeyDown(kKeyLeftAlt);
         // ReleaseHeldKeys forgets the held Alt, so the following a comes out plain instead of as
         // Alt+A.
         ReleaseHeldKeys();
         Send(Press('a'));
       },
       {Char('a')}},
      {"Alt reported up",
       [] {
         KeyDown(kKeyRightAlt);
         // A report with every field false drops the right Alt that KeyDown made held.
         MatchHeldModifiers({});
         Send(Press(13));
       },
       {Char(13)}},
      {"Ctrl reported down though pressed elsewhere; its release in the window ends it",
       [] {
         // Ctrl is reported held with no KeyDown, so the first a gives 1. After the KeyUp of left
         // Ctrl, the second a is plain again.
         MatchHeldModifiers({.ctrl = true});
         Send(Press('a'));
         KeyUp(kKeyLeftCtrl);
         Send(Press('a'));
       },
       {Char(1), Char('a')}},
      {"a held right Ctrl is kept, and no left one is added beside it",
       [] {
         KeyDown(kKeyRightCtrl);
         // The right Ctrl already held matches the report, so one release of it returns b to
         // plain; no extra left Ctrl is left behind.
         MatchHeldModifiers({.ctrl = true});
         Send(Press('b'));
         KeyUp(kKeyRightCtrl);
         Send(Press('b'));
       },
       {Char(2), Char('b')}},
      {"Shift reported down stays held", [] {
         KeyDown(kKeyLeftShift);
         // Shift that is both held and reported stays held, so Tab gives Shift+Tab's extended 15.
         MatchHeldModifiers({.shift = true});
         Send(Press(9));
       },
       {Extended(15)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAll();
    c.steps();
    EXPECT_EQ(Drain(), c.texts);
  }
}

// The rows the program relies on, in the states normal, Shift, Ctrl and Alt. Each code is a
// character (reported with the row's scan code), y x 256 for the pair (0, y), or 0 for no key.
struct RowCase {
  KeyCode key;
  int scan;
  // Indexed by the int value of KeyState, from 0 to 3.
  int codes[4];
};

// Converts a table code into the pair that TranslateKey must return. Code 0 gives no pair. Codes
// of 256 or more give (0, code / 256), so ExtendedKey(141) gives (0, 141). Anything else gives
// (code, scan), so Ctrl+Enter's 10 gives (10, 28).
std::optional<KeyPair> ExpectedPair(int code, int scan) {
  if (code == 0) return std::nullopt;
  if (code >= 256) return KeyPair{0, static_cast<std::uint8_t>(code / 256)};
  return KeyPair{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(scan)};
}

TEST(KeyTableTest, RowsInEveryModifierState) {
  std::vector<RowCase> rows = {
      {13, 28, {13, 13, 10, 0}},
      {8, 14, {8, 8, 127, ExtendedKey(14)}},
      {9, 15, {9, ExtendedKey(15), ExtendedKey(148), 0}},
      {27, 1, {27, 27, 27, 0}},
      {32, 57, {32, 32, 32, 0}},
      {ExtendedKey(72), 72, {ExtendedKey(72), ExtendedKey(72), ExtendedKey(141), ExtendedKey(152)}},
      {ExtendedKey(80), 80, {ExtendedKey(80), ExtendedKey(80), ExtendedKey(145), ExtendedKey(160)}},
      {ExtendedKey(75), 75, {ExtendedKey(75), ExtendedKey(75), ExtendedKey(115), ExtendedKey(155)}},
      {ExtendedKey(77), 77, {ExtendedKey(77), ExtendedKey(77), ExtendedKey(116), ExtendedKey(157)}},
      {kDelete, 83, {kDelete, kDelete, ExtendedKey(147), ExtendedKey(163)}},
  };
  const char* const letterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // Letter scan codes run consecutively along each row from its start, so a is 30 and s is 31.
  const int letterRowScan[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; letterRows[r][i] != 0; ++i) {
      const int small = letterRows[r][i];
      const int scan = letterRowScan[r] + i;
      // Both cases of a letter share a row. Normal and Shift give the letter as sent, Ctrl gives
      // the lowercase code minus 96 (a gives 1), and Alt gives the extended scan code.
      for (int letter : {small, small - 32}) {
        rows.push_back({letter, scan, {letter, letter, small - 96, ExtendedKey(scan)}});
      }
    }
  }
  for (int digit = 0; digit <= 9; ++digit) {
    // Ctrl gives a key only for 2 (extended 3) and 6 (30). Alt+1 to Alt+9 give extended 120 to
    // 128, and Alt+0 gives 129. Digit 0 has scan code 11; every other digit has digit + 1.
    const int ctrl = digit == 2 ? ExtendedKey(3) : digit == 6 ? 30 : 0;
    const int alt = ExtendedKey(digit == 0 ? 129 : 119 + digit);
    rows.push_back(
        {'0' + digit, digit == 0 ? 11 : digit + 1, {'0' + digit, '0' + digit, ctrl, alt}});
  }
  // F1 to F10 have scan codes 59 to 68. Shift adds 25, Ctrl 35 and Alt 45, so F1 gives 84, 94 and
  // 104.
  for (int f = 0; f < 10; ++f) {
    rows.push_back({ExtendedKey(59 + f), 59 + f,
                    {ExtendedKey(59 + f), ExtendedKey(84 + f), ExtendedKey(94 + f),
                     ExtendedKey(104 + f)}});
  }

  for (const RowCase& row : rows) {
    for (int state = 0; state < 4; ++state) {
      SCOPED_TRACE("key " + std::to_string(row.key) + " state " + std::to_string(state));
      EXPECT_EQ(TranslateKey(row.key, static_cast<KeyState>(state)),
                ExpectedPair(row.codes[state], row.scan));
    }
  }
}

TEST(KeyTableTest, EveryCharacterKeyHasARowThatGivesItBackUnmodified) {
  for (KeyCode c : {8, 9, 13, 27}) EXPECT_NE(FindKeyRow(c), nullptr) << c;
  // Every printable ASCII code needs a row with a nonzero scan code, and unmodified it gives
  // (character, scan).
  for (KeyCode c = 32; c <= 126; ++c) {
    SCOPED_TRACE(c);
    const KeyRow* row = FindKeyRow(c);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->scan, 0);
    EXPECT_EQ(TranslateKey(c, KeyState::kNormal),
              (KeyPair{static_cast<std::uint8_t>(c), row->scan}));
  }
  EXPECT_EQ(FindKeyRow(127), nullptr);
  EXPECT_EQ(FindKeyRow(7), nullptr);
}

// Counts calls of the room listener. The test that installs the listener zeroes it first.
std::atomic<int> roomCalls{0};
void CountRoomCall() { roomCalls.fetch_add(1); }

// A sixteenth key is refused, not dropped: the window keeps it until the driver's taking a key
// calls the room listener. Keys that need no place (Pause, releases) are still taken.
TEST_F(KeyboardTest, AFullQueueRefusesTheKeyUntilTheDriverMakesRoom) {
  roomCalls = 0;
  SetKeyRoomListener(CountRoomCall);
  // Fifteen keys fill the queue, and KeyDown returns true for each key it takes.
  for (char c = 'a'; c < 'a' + 15; ++c) EXPECT_TRUE(KeyDown(c)) << c;
  // The sixteenth key is refused, it is still refused after its release, and the listener has not
  // been called yet.
  EXPECT_FALSE(KeyDown('p'));
  KeyUp('p');
  EXPECT_FALSE(KeyDown('p'));
  EXPECT_EQ(roomCalls, 0);
  // Taking a frees a place while a refused key waits, so the listener runs exactly once.
  EXPECT_EQ(PollKey(), Char('a'));
  EXPECT_EQ(roomCalls, 1);
  EXPECT_TRUE(KeyDown('p'));
  // p took the freed place. Taking b while no key is refused calls no listener.
  EXPECT_EQ(PollKey(), Char('b'));
  EXPECT_EQ(roomCalls, 1) << "no key was waiting";
  // 14 keys are waiting (c to o, then p). Pause takes no place, and q only resumes, so q never
  // shows up in the drain below.
  EXPECT_TRUE(KeyDown(kKeyPause));
  EXPECT_TRUE(KeyDown('q')) << "the key after Pause only resumes";
  std::vector<Text> expected;
  for (char c = 'c'; c < 'a' + 15; ++c) expected.push_back(Char(c));
  expected.push_back(Char('p'));
  EXPECT_EQ(Drain(), expected);
  // Cleared so the listener does not run during the wrap check that follows.
  SetKeyRoomListener(nullptr);

  // After a partial take the ring wraps and again holds 15 keys.
  for (char c = 'A'; c < 'A' + 10; ++c) Send(Press(c));
  // Ten keys in and two out leave 8. Seven more make 15, so 7 is refused even though the ring has
  // wrapped.
  EXPECT_EQ(PollKey(), Char('A'));
  EXPECT_EQ(PollKey(), Char('B'));
  for (char c = '0'; c < '0' + 7; ++c) Send(Press(c));
  EXPECT_FALSE(KeyDown('7'));
  expected.clear();
  for (char c = 'C'; c < 'A' + 10; ++c) expected.push_back(Char(c));
  for (char c = '0'; c < '0' + 7; ++c) expected.push_back(Char(c));
  EXPECT_EQ(Drain(), expected);
}

// Characters beyond ASCII come out of PollKey as their UTF-8 sequence, in every state.
TEST_F(KeyboardTest, CharactersBeyondAsciiArriveInUtf8) {
  Send(Press(CharacterKey(U'\u00E9')));
  Send(Press(CharacterKey(U'\u00DF')));
  Send(With(kKeyLeftShift, Press(CharacterKey(U'\u00DC'))));
  Send(Press(CharacterKey(U'\u20AC')));
  // Ctrl leaves a character beyond ASCII unchanged, so the euro sign comes out the same as
  // unmodified.
  Send(With(kKeyLeftCtrl, Press(CharacterKey(U'\u20AC'))));
  // A code point above U+FFFF gives a four-byte sequence.
  Send(Press(CharacterKey(U'\U0001F600')));
  EXPECT_EQ(Drain(), (std::vector<Text>{"\xC3\xA9", "\xC3\x9F", "\xC3\x9C", "\xE2\x82\xAC",
                                        "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}));
  // The codes of extended keys and modifiers are no characters.
  EXPECT_NE(CharacterKey(U'\u3B00'), ExtendedKey(0x3B));
}

TEST_F(KeyboardTest, PauseSuspendsAndTheNextKeyOnlyResumes) {
  KeyDown(kKeyPause);
  EXPECT_TRUE(TheRunFlags().paused.load());
  // Pause sets both the paused run flag and the error state's checkNeeded flag.
  EXPECT_TRUE(TheErrorState().checkNeeded.load());
  KeyUp(kKeyPause);
  EXPECT_TRUE(TheRunFlags().paused.load()) << "releasing Pause must not resume";

  // The full press and release of x resumes the run. x itself is consumed and not queued.
  Send(Press('x'));
  EXPECT_FALSE(TheRunFlags().paused.load());
  EXPECT_EQ(PollKey(), "") << "the key that resumes is not queued";

  // Only keys after the one that resumes are queued again.
  Send(Press('y'));
  EXPECT_EQ(Drain(), std::vector<Text>{Char('y')});
}

TEST_F(KeyboardTest, BreakRequestsTheEndOfTheRun) {
  // Break sets exitRequest without pausing and queues nothing.
  Send(Press(kKeyBreak));
  EXPECT_TRUE(TheRunFlags().exitRequest.load());
  EXPECT_FALSE(TheRunFlags().paused.load());
  EXPECT_EQ(PollKey(), "");
}

TEST_F(KeyboardTest, AltEnterStepsTheDisplayModeAndQueuesNothing) {
  int steps = 0;
  // The stepper counts its calls. Alt+Enter calls it once and queues nothing, while Enter alone
  // queues 13 and leaves the count unchanged.
  SetDisplayModeStepper([&] { ++steps; });
  Send(With(kKeyRightAlt, Press(13)));
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(PollKey(), "");

  Send(Press(13));
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(Drain(), std::vector<Text>{Char(13)});

  // While paused the key only resumes (Alt is held from before the Pause).
  KeyDown(kKeyLeftAlt);
  KeyDown(kKeyPause);
  Send(Press(13));
  KeyUp(kKeyLeftAlt);
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(TheRunFlags().paused.load());
}

TEST_F(KeyboardTest, PendingErrorHidesTheQueueWithoutEmptyingIt) {
  Send(Press('k'));
  // A nonzero pendingError makes PollKey return empty while k stays queued. Clearing the error
  // brings k back.
  TheErrorState().pendingError.store(62);
  EXPECT_EQ(PollKey(), "");
  TheErrorState().pendingError.store(0);
  EXPECT_EQ(PollKey(), Char('k'));
}

TEST_F(KeyboardTest, EmptyPollsAreCounted) {
  // Compared against its value at the start. A successful poll leaves the count unchanged, and
  // each empty poll adds one.
  const std::uint64_t before = EmptyPollCount();
  Send(Press('k'));
  EXPECT_EQ(PollKey(), Char('k'));
  EXPECT_EQ(EmptyPollCount(), before);
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(EmptyPollCount(), before + 2);
}

// The window thread presses keys while the driver thread polls; every key arrives once, in
// order. The producer never lets more than 15 wait, so nothing may be dropped.
TEST_F(KeyboardTest, KeysCrossThreadsIntactAndInOrder) {
  constexpr int kKeys = 3000;
  std::atomic<int> taken{0};
  std::thread window([&] {
    for (int i = 0; i < kKeys; ++i) {
      while (i - taken.load(std::memory_order_acquire) >= 15) std::this_thread::yield();
      // Every third key is F1 and the others cycle through a to z, so both one-byte and two-byte
      // texts cross threads. The consumer computes the same sequence from i.
      const KeyCode code = i % 3 == 2 ? kF1 : 'a' + i % 26;
      KeyDown(code);
      KeyUp(code);
    }
  });
  int mismatches = 0;
  for (int i = 0; i < kKeys;) {
    const Text text = PollKey();
    // An empty poll retries without advancing i, spinning until the window thread catches up.
    if (text.empty()) continue;
    const Text expected = i % 3 == 2 ? Extended(59) : Char('a' + i % 26);
    if (text != expected) ++mismatches;
    // The release store pairs with the producer's acquire load, which keeps at most 15 keys
    // waiting so KeyDown is never refused.
    taken.store(++i, std::memory_order_release);
  }
  window.join();
  EXPECT_EQ(mismatches, 0);
  // No extra key arrived: each key came exactly once.
  EXPECT_EQ(PollKey(), "");
}

}  // namespace
}  // namespace orvane
