// The command line: the switches CONFIG, /P, /Y, /N and /L, found anywhere in the upper-cased
// command tail, and the collection of a switch's value character by character.
#pragma once

#include <string>
#include <string_view>

#include "control/run_settings.h"

namespace quillmere {

enum class SwitchRule {
  path,    // /P: the characters a DOS path may hold; a "\" is added when it ends with none
  digits,  // /Y and /N: the digits
};

/// The command tail as the run uses it: leading blanks removed, a-z changed to A-Z.
std::string normalizedTail(std::string_view rawTail);
/// The 1-based position of the first occurrence of the switch, 0 when absent.
size_t switchPosition(std::string_view tail, std::string_view name);
/// The value of the switch whose "/" stands at the 1-based position, collected by the rule: a blank
/// ends it, characters the rule does not take are skipped.
std::string switchValue(std::string_view tail, size_t position, SwitchRule rule);
/// Every switch of the normalized command tail, with its value.
RunSwitches readSwitches(std::string_view tail);
/// The word (up to the blanks around it) of the tail that holds the 1-based position.
std::string_view wordAt(std::string_view tail, size_t position);
/// The settings a run starts from: the command tail as typed, normalized, and its switches.
RunSettings settingsForTail(std::string_view rawTail);

}  // namespace quillmere
