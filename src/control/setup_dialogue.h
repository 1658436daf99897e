// The set-up dialogue: asks the sysop for the local area code and the lowest and highest local
// node number, on fixed rows of the text screen, and gives the text of NETLOG.CFG for them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal.h"

namespace quillmere {

/// What the sysop typed: the area code exactly as typed, and the two node numbers.
struct SetupAnswers {
  std::string areaCode;
  int16_t lowNode = 0;
  int16_t highNode = 0;
};

/// 0 when all three fields were accepted (the caller then writes NETLOG.CFG), -1 after Esc.
/// Fields completed before Esc keep their new values in *answers.
int16_t setupDialogue(platform::Terminal* terminal, SetupAnswers* answers);
/// The three CR LF lines of NETLOG.CFG for the answers: area code, decimal low node, decimal high node.
std::string configFileText(const SetupAnswers& answers);

/// Reads and discards every key that is waiting; returns when none is left.
void flushKeyboard(platform::Terminal* terminal);
/// Waits, polling, for a key: its character code, or for an extended key its scan code times 256
/// (scan codes from 128 up wrap to negative codes).
int16_t waitKey(platform::Terminal* terminal);

}  // namespace quillmere
