/*
 * Turns the typed command tail into run settings: settingsForTail normalizes it, readSwitches
 * searches the upper-cased text for each switch, and switchValue collects the characters that
 * follow one. Positions passed between these functions are 1-based, so that 0 can mean absent. The
 * searches know no word boundaries, so a switch is also found inside another word.
 */
#include "control/command_line.h"

namespace quillmere {

namespace {

// Every character a DOS path may hold; "/" separates directories like "\".
bool pathCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view(".\\:/!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

}  // namespace

std::string normalizedTail(std::string_view rawTail) {
  size_t start = rawTail.find_first_not_of(' ');
  std::string tail(start == std::string_view::npos ? std::string_view() : rawTail.substr(start));
  for (char& c : tail) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return tail;
}

size_t switchPosition(std::string_view tail, std::string_view name) {
  size_t found = tail.find(name);
  return found == std::string_view::npos ? 0 : found + 1;
}

std::string switchValue(std::string_view tail, size_t position, SwitchRule rule) {
  std::string value;
  // The 1-based position, used as an index, already points at the switch letter, so the value
  // starts one further: "/N1x02 /L" with position 1 is read from index 2 and gives 102.
  for (size_t i = position + 1; i < tail.size(); ++i) {
    char c = tail[i];
    if (c == ' ') break;
    if (rule == SwitchRule::digits ? (c >= '0' && c <= '9') : pathCharacter(c)) value.push_back(c);
  }
  // A bare /P yields "\" alone, so a path value is never empty.
  if (rule == SwitchRule::path && (value.empty() || (value.back() != '\\' && value.back() != '/'))) {
    value.push_back('\\');
  }
  return value;
}

RunSwitches readSwitches(std::string_view tail) {
  RunSwitches switches;
  switches.config = switchPosition(tail, "CONFIG") > 0;
  if (size_t at = switchPosition(tail, "/P")) {
    switches.path = true;
    switches.pathValue = switchValue(tail, at, SwitchRule::path);
  }
  if (size_t at = switchPosition(tail, "/Y")) {
    switches.yearly = true;
    switches.yearDigits = switchValue(tail, at, SwitchRule::digits);
  }
  if (size_t at = switchPosition(tail, "/N")) {
    switches.node = true;
    switches.nodeDigits = switchValue(tail, at, SwitchRule::digits);
  }
  switches.local = switchPosition(tail, "/L") > 0;
  return switches;
}

std::string_view wordAt(std::string_view tail, size_t position) {
  // position must be at least 1: both searches start from the index position - 1.
  size_t blankBefore = tail.rfind(' ', position - 1);
  size_t start = blankBefore == std::string_view::npos ? 0 : blankBefore + 1;
  size_t end = tail.find(' ', position - 1);
  return tail.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

RunSettings settingsForTail(std::string_view rawTail) {
  RunSettings settings;
  settings.commandTail = normalizedTail(rawTail);
  settings.switches = readSwitches(settings.commandTail);
  // CONFIG may stand inside another word, a /P directory's say; a run that cannot ask quotes that
  // word as the sysop typed it. The tail holds the typed bytes in their places, but for the case.
  if (size_t at = switchPosition(settings.commandTail, "CONFIG")) {
    // Only leading blanks were dropped, so the last commandTail.size() bytes line up with it: "
    // /Pc:\config" loses two bytes, and position 6 gives "/Pc:\config".
    std::string_view typed = rawTail.substr(rawTail.size() - settings.commandTail.size());
    settings.switches.configWord = std::string(wordAt(typed, at));
  }
  return settings;
}

}  // namespace quillmere
