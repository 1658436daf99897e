/*
 * Drives the set-up dialogue, and the two keyboard routines tested beside it, on a scripted
 * terminal instead of a real keyboard. A script of typed bytes becomes a Terminal that records the
 * screen, the cursor, the bells and the screen as it stood at each pause. Most tests go through
 * run, which also checks that the script was consumed exactly, then compare the result code, the
 * screen and the stored answers. Each case builds its own terminal and answers, so no state passes
 * from one to the next.
 */
#include "control/setup_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

using platform::Terminal;

// Keys as the keyboard's bytes; an extended key is 0 and its scan code.
const std::string esc = "\x1b";
// The length is given because the first byte is zero: built from the bare literal, the string
// would end there and be empty.
const std::string up("\0H", 2);
const std::string f1("\0;", 2);
const std::string home("\0G", 2);

std::vector<int> keys(const std::string& typed) {
  std::vector<int> bytes;
  // Going through unsigned char keeps a byte above 127 from turning negative where char is signed.
  for (char c : typed) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

// Runs the dialogue on a scripted keyboard; every key of the script must have been used.
Terminal run(const std::string& typed, SetupAnswers* answers, int16_t* result, size_t typedAhead = 0) {
  Terminal terminal = platform::scriptedTerminal(keys(typed), typedAhead);
  *result = setupDialogue(&terminal, answers);
  // The two checks catch opposite errors: a dialogue that ends too early leaves keys unread, one
  // that asks too much runs the script out.
  EXPECT_EQ(terminal.scriptRead, terminal.script.size()) << "keys left over";
  EXPECT_FALSE(terminal.scriptRanOut) << "the dialogue wanted more keys";
  return terminal;
}

// Rows count from 1, so the fields stand on rows 4, 7 and 10; the row numbers in the tests below
// rely on this.
const std::string completedScreen =
    "\n"
    "\n"
    "Please enter your local area code (ex: 303)\n"
    ": 303\n"
    "\n"
    "Please enter the lowest available WWIVNet Node Number in your area\n"
    ": 3000\n"
    "\n"
    "Please enter the highest available WWIVNet Node Number in your area\n"
    ": 3001\n";

TEST(SetupDialogue, CompletedSetUpShowsEachQuestionAboveItsField) {
  SetupAnswers answers;
  // 99 is neither result the tests expect (0 or -1), so a result left unset shows.
  int16_t result = 99;
  Terminal terminal = run("303\r3000\r3001\r", &answers, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(platform::screenText(terminal.rows), completedScreen);
  // The empty line after the last field leaves the cursor at the start of row 11.
  EXPECT_EQ(terminal.cursorRow, 11);
  EXPECT_EQ(terminal.cursorColumn, 1);
  EXPECT_EQ(terminal.bells, 0);
  EXPECT_TRUE(terminal.screensAtPause.empty());
  EXPECT_EQ(configFileText(answers), "303\r\n3000\r\n3001\r\n");
}

TEST(SetupDialogue, EscWritesTheMessageRightAfterTheDigitsAndKeepsFinishedFields) {
  // The preset values show which fields were written: 303 was ended with Enter and replaces 999,
  // while the unfinished 30 leaves 7, and 8 was never reached.
  SetupAnswers answers{"999", 7, 8};
  int16_t result = 99;
  Terminal terminal = run("303\r30" + esc, &answers, &result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(platform::screenText(terminal.rows),
            "\n"
            "\n"
            "Please enter your local area code (ex: 303)\n"
            ": 303\n"
            "\n"
            "Please enter the lowest available WWIVNet Node Number in your area\n"
            ": 30Program ABORTED!!\n");
  EXPECT_EQ(terminal.cursorRow, 7);
  // Two columns for the prompt, two digits and the 17 characters of the message fill columns 1 to
  // 21.
  EXPECT_EQ(terminal.cursorColumn, 22);
  EXPECT_EQ(answers.areaCode, "303");
  EXPECT_EQ(answers.lowNode, 7);
  EXPECT_EQ(answers.highNode, 8);
}

TEST(SetupDialogue, AnEmptyNodeRangeIsRefusedAndAllThreeQuestionsAskedAgain) {
  struct Case {
    std::string low;
    std::string high;
  };
  // The bounds are compared as numbers: two empty fields are both 0, and 0999 equals 999, so
  // neither makes a range.
  const Case cases[] = {{"3000", "3000"}, {"", ""}, {"3001", "3000"}, {"0999", "999"}};
  // An input row as the trimmed screen shows it.
  auto inputRow = [](const std::string& digits) { return digits.empty() ? std::string(":") : ": " + digits; };
  for (const auto& c : cases) {
    SCOPED_TRACE("low [" + c.low + "] high [" + c.high + "]");
    SetupAnswers answers;
    int16_t result = 99;
    // The script holds no key for the pause; if the pause took one, the second area code would
    // lose its first digit.
    Terminal terminal = run("303\r" + c.low + "\r" + c.high + "\r" + "212\r100\r200\r", &answers, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(terminal.bells, 3);
    // Must stop the test on failure, since the first saved screen is read below.
    ASSERT_EQ(terminal.screensAtPause.size(), 1u);
    // The screen the sysop reads during the pause: the message stands on row 12.
    const std::string refused = std::string("\n") +
                                "\n"
                                "Please enter your local area code (ex: 303)\n"
                                ": 303\n"
                                "\n"
                                "Please enter the lowest available WWIVNet Node Number in your area\n" +
                                inputRow(c.low) + "\n" +
                                "\n"
                                "Please enter the highest available WWIVNet Node Number in your area\n" +
                                inputRow(c.high) + "\n" +
                                "\n"
                                "The Highest Node Number must be higher than the Lowest Node number!!??\n";
    EXPECT_EQ(platform::screenText(terminal.screensAtPause[0]), refused);
    // Then everything is asked again on a cleared screen.
    EXPECT_EQ(platform::screenRow(terminal, 4), ": 212");
    // Row 12 held the refusal, so an empty row here proves the screen was cleared.
    EXPECT_EQ(platform::screenRow(terminal, 12), "");
    EXPECT_EQ(configFileText(answers), "212\r\n100\r\n200\r\n");
  }
}

// Each script ends with Esc, whose message marks where the cursor stood.
TEST(SetupDialogue, FieldKeys) {
  struct Case {
    const char* what;
    std::string typed;
    int row;
    std::string rowText;
    int bells;
  };
  // A refused key rings once and leaves the field as it was; Backspace on an empty field is
  // silent. An extended key also rings once, not twice, so its scan code is taken together with
  // the zero. A full field still waits for Enter: after 303 the cursor stays on row 4.
  const Case cases[] = {
      {"three digits", "303", 4, ": 303", 0},
      {"a fourth digit in the area code", "3034", 4, ": 303", 1},
      {"a fifth digit in a node field", "303\r30015", 7, ": 3001", 1},
      {"Backspace after two digits", "12\b", 4, ": 1", 0},
      {"Backspace until empty and once more", "12\b\b\b", 4, ": ", 0},
      {"Backspace then a digit", "303\r4\b5", 7, ": 5", 0},
      {"an arrow key", "3" + up + "0", 4, ": 30", 1},
      {"a function key and Home", f1 + "3" + home, 4, ": 3", 2},
      {"a letter, a blank, punctuation and Delete (127)", "a -\x7f", 4, ": ", 4},
      {"Enter on an empty field", "\r", 7, ": ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetupAnswers answers;
    int16_t result = 99;
    Terminal terminal = run(c.typed + esc, &answers, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(platform::screenRow(terminal, c.row), c.rowText + "Program ABORTED!!");
    EXPECT_EQ(terminal.bells, c.bells);
  }
}

TEST(SetupDialogue, FieldsAreStoredAsTyped) {
  struct Case {
    std::string typed;
    std::string areaRow;  // row 4 as the sysop leaves it
    std::string file;
  };
  // The area code is kept as text, so empty and 0 stay distinct, while node numbers are stored as
  // numbers: an empty one becomes 0, and 0 to 1 is a valid range. In 30001 the fifth digit is
  // dropped, giving 3000.
  const Case cases[] = {
      {"\r0999\r1000\r", ":", "\r\n999\r\n1000\r\n"},             // no area code; a leading zero is not kept
      {"123\b\b\r3000\r3001\r", ": 1", "1\r\n3000\r\n3001\r\n"},  // the removed digits are blanked
      {"30\b03\r30001\r30012\r", ": 303", "303\r\n3000\r\n3001\r\n"},
      {"0\r\r1\r", ": 0", "0\r\n0\r\n1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    SetupAnswers answers;
    int16_t result = 99;
    Terminal terminal = run(c.typed, &answers, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(platform::screenRow(terminal, 4), c.areaRow);
    EXPECT_EQ(configFileText(answers), c.file);
  }
}

TEST(SetupDialogue, KeysTypedBeforeTheQuestionsAreDiscarded) {
  SetupAnswers answers;
  int16_t result = 99;
  // The first three keys count as typed ahead; were they kept, the Esc among them would abort the
  // dialogue with -1.
  Terminal terminal = run("99" + esc + "303\r3000\r3001\r", &answers, &result, 3);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(platform::screenText(terminal.rows), completedScreen);
}

TEST(WaitKey, ExtendedKeysGiveTheirScanCodeTimes256) {
  struct Case {
    std::vector<int> bytes;
    int16_t code;
  };
  // 133 * 256 is 34048, too large for 16 signed bits, and less 65536 that gives -31488.
  const Case cases[] = {
      {{'7'}, '7'},     {{13}, 13},       {{27}, 27},         {{0, 72}, 72 * 256},
      {{0, 59}, 15104}, {{0, 83}, 21248}, {{0, 133}, -31488},  // F11's code wraps
  };
  for (const auto& c : cases) {
    Terminal terminal = platform::scriptedTerminal(c.bytes);
    EXPECT_EQ(waitKey(&terminal), c.code);
    // One call must take both bytes of an extended key, or the scan code would be read as the next
    // key.
    EXPECT_EQ(terminal.scriptRead, c.bytes.size());
  }
}

TEST(FlushKeyboard, DiscardsOnlyWhatIsWaiting) {
  // The count is in bytes, not keys: 1, 2 and the two bytes of the arrow make four, so only the 3
  // is still to come.
  Terminal terminal = platform::scriptedTerminal(keys("12" + up + "3"), 4);
  flushKeyboard(&terminal);
  EXPECT_EQ(terminal.scriptRead, 4u);
  EXPECT_EQ(waitKey(&terminal), '3');
}

}  // namespace
}  // namespace quillmere
