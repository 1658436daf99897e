#include "control/setup_dialogue.h"

#include "records/number_reading.h"
#include "records/number_text.h"

namespace quillmere {

namespace {

constexpr int16_t keyBackspace = 8;
constexpr int16_t keyEnter = 13;
constexpr int16_t keyEsc = 27;

// Each input row starts with ": "; the typed digits follow from column 3.
constexpr int firstDigitColumn = 3;

const char* const areaCodeQuestion = "Please enter your local area code (ex: 303)";
const char* const lowNodeQuestion = "Please enter the lowest available WWIVNet Node Number in your area";
const char* const highNodeQuestion = "Please enter the highest available WWIVNet Node Number in your area";
const char* const rangeRefused = "The Highest Node Number must be higher than the Lowest Node number!!??";
const char* const aborted = "Program ABORTED!!";

int digitColumn(const std::string& typed) { return static_cast<int>(typed.size()) + firstDigitColumn; }

// Reads the digits of one field on its row, at most maxDigits of them. False after Esc, with
// "Program ABORTED!!" written right after the digits typed so far.
bool readField(platform::Terminal* terminal, int row, size_t maxDigits, std::string* typed) {
  typed->clear();
  for (;;) {
    int16_t key = waitKey(terminal);
    if (key == keyBackspace) {
      if (!typed->empty()) {
        typed->pop_back();
        // The blanks run to the field's full width, so the removed digit disappears.
        platform::moveCursor(terminal, row, digitColumn(*typed));
        platform::writeText(terminal, std::string(maxDigits - typed->size(), ' '));
      }
    } else if (key == keyEsc) {
      platform::writeText(terminal, aborted);
      return false;
    } else if (key == keyEnter) {
      return true;  // the cursor stays right after the digits
    } else if (key >= '0' && key <= '9') {
      if (typed->size() < maxDigits) {
        typed->push_back(static_cast<char>(key));
      } else {
        platform::soundBell(terminal);
      }
      platform::moveCursor(terminal, row, firstDigitColumn);
      platform::writeLine(terminal, *typed);
    } else {
      platform::soundBell(terminal);
    }
    platform::moveCursor(terminal, row, digitColumn(*typed));
  }
}

// Two empty lines, the question, and the ": " the digits follow.
void askQuestion(platform::Terminal* terminal, const char* question) {
  platform::writeLine(terminal, "");
  platform::writeLine(terminal, "");
  platform::writeLine(terminal, question);
  platform::writeText(terminal, ": ");
}

// A field of at most four digits always fits 16 bits; no digits read as 0.
int16_t nodeNumber(const std::string& typed) {
  int16_t number = 0;
  toInt16(textToNumber(typed), &number);
  return number;
}

}  // namespace

void flushKeyboard(platform::Terminal* terminal) {
  while (platform::readWaitingByte(terminal) >= 0) {
  }
}

int16_t waitKey(platform::Terminal* terminal) {
  int byte;
  while ((byte = platform::readWaitingByte(terminal)) < 0) platform::idleForKey(terminal);
  if (byte != 0) return static_cast<int16_t>(byte);
  // The scan code of an extended key follows its 0.
  int scan;
  while ((scan = platform::readWaitingByte(terminal)) < 0) platform::idleForKey(terminal);
  return static_cast<int16_t>(scan * 256);
}

int16_t setupDialogue(platform::Terminal* terminal, SetupAnswers* answers) {
  for (;;) {
    flushKeyboard(terminal);
    platform::clearScreen(terminal);
    std::string typed;

    askQuestion(terminal, areaCodeQuestion);
    if (!readField(terminal, 4, 3, &typed)) return -1;
    answers->areaCode = typed;

    askQuestion(terminal, lowNodeQuestion);
    if (!readField(terminal, 7, 4, &typed)) return -1;
    answers->lowNode = nodeNumber(typed);

    askQuestion(terminal, highNodeQuestion);
    if (!readField(terminal, 10, 4, &typed)) return -1;
    answers->highNode = nodeNumber(typed);

    if (answers->lowNode < answers->highNode) break;
    // An empty range: say so on row 12, give the sysop time to read it, and ask everything again.
    platform::writeLine(terminal, "");
    platform::writeLine(terminal, "");
    for (int i = 0; i < 3; ++i) platform::soundBell(terminal);
    platform::writeLine(terminal, rangeRefused);
    flushKeyboard(terminal);
    platform::waitTwoSecondsOrKey(terminal);
    platform::clearScreen(terminal);
  }
  platform::writeLine(terminal, "");
  return 0;
}

std::string configFileText(const SetupAnswers& answers) {
  return answers.areaCode + "\r\n" + decimalText(answers.lowNode) + "\r\n" + decimalText(answers.highNode) + "\r\n";
}

}  // namespace quillmere
