// The dialogue's screen as rows of text and the scripted keyboard, the same on every system; the
// real terminal (terminal_device.h) only shows the rows and brings the keys.
#include "platform/terminal.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/console.h"
#include "platform/terminal_device.h"

namespace quillmere::platform {

namespace {

// On row 25 the top row is dropped and a blank one added, so rows keeps its 25 entries and the
// cursor stays on the last.
void lineDown(Terminal* terminal) {
  terminal->cursorColumn = 1;
  if (terminal->cursorRow < screenRows) {
    ++terminal->cursorRow;
    return;
  }
  terminal->rows.erase(terminal->rows.begin());
  terminal->rows.push_back(std::string(screenColumns, ' '));
}

void putText(Terminal* terminal, const std::string& text) {
  for (char c : text) {
    // The wrap waits for the next character: 80 characters from column 1 leave the cursor at
    // column 81 of the same row, and the 81st starts the row below.
    if (terminal->cursorColumn > screenColumns) lineDown(terminal);
    terminal->rows[terminal->cursorRow - 1][terminal->cursorColumn - 1] = c;
    ++terminal->cursorColumn;
  }
}

}  // namespace

// The caller checks first that pendingBytes is not empty: front and erase need an element.
int takePendingByte(Terminal* terminal) {
  int byte = terminal->pendingBytes.front();
  terminal->pendingBytes.erase(terminal->pendingBytes.begin());
  return byte;
}

std::string transcriptOf(const Terminal& terminal) {
  std::string text;
  // Blank rows above the cursor are kept as empty lines, while the cursor's own row is added only
  // when it holds text.
  for (int r = 1; r < terminal.cursorRow; ++r) text += screenRow(terminal, r) + "\r\n";
  std::string last = screenRow(terminal, terminal.cursorRow);
  if (!last.empty()) text += last + "\r\n";
  return text;
}

Terminal scriptedTerminal(std::vector<int> keys, size_t typedAhead) {
  Terminal terminal;
  terminal.script = std::move(keys);
  terminal.scriptTyped = std::min(typedAhead, terminal.script.size());
  return terminal;
}

Terminal::~Terminal() { closeTerminal(this); }

bool openTerminal(Terminal* terminal, std::string* err) {
  if (!openDevice(err)) return false;
  // Both are set before clearScreen, because renderScreen draws nothing until the terminal is open
  // in screen mode.
  terminal->mode = TerminalMode::screen;
  terminal->open = true;
  terminal->pendingBytes.clear();
  clearScreen(terminal);
  return true;
}

void closeTerminal(Terminal* terminal) {
  // After an explicit close the destructor calls this again; open is false by then, so the device
  // is closed once.
  if (terminal->mode != TerminalMode::screen || !terminal->open) return;
  bool screenGone = closeDevice();
  terminal->open = false;
  // The dialogue's last words would go with its screen: they are shown again on the shell's.
  if (screenGone) writeStandardOutput(transcriptOf(*terminal));
}

void clearScreen(Terminal* terminal) {
  for (auto& row : terminal->rows) row.assign(screenColumns, ' ');
  terminal->cursorRow = 1;
  terminal->cursorColumn = 1;
  renderScreen(terminal);
}

void moveCursor(Terminal* terminal, int row, int column) {
  terminal->cursorRow = std::clamp(row, 1, screenRows);
  terminal->cursorColumn = std::clamp(column, 1, screenColumns);
  renderScreen(terminal);
}

void writeText(Terminal* terminal, const std::string& text) {
  putText(terminal, text);
  renderScreen(terminal);
}

void writeLine(Terminal* terminal, const std::string& text) {
  // Text that exactly fills the row has not wrapped yet, so the line end moves down one row, not
  // two.
  putText(terminal, text);
  lineDown(terminal);
  renderScreen(terminal);
}

void soundBell(Terminal* terminal) {
  ++terminal->bells;
  if (terminal->mode == TerminalMode::screen && terminal->open) ringBell(terminal);
}

int readWaitingByte(Terminal* terminal) {
  if (!terminal->pendingBytes.empty()) return takePendingByte(terminal);
  if (terminal->mode == TerminalMode::scripted) {
    if (terminal->scriptRead < terminal->scriptTyped) return terminal->script[terminal->scriptRead++];
    // Once an idle has found the script used up, every further read gives Esc, so a dialogue that
    // keeps polling is not left without a key.
    return terminal->scriptRanOut ? 27 : -1;
  }
  if (!terminal->open) return -1;
  return readDeviceByte(terminal);
}

void idleForKey(Terminal* terminal) {
  if (terminal->mode == TerminalMode::scripted) {
    // The sysop types the next key (both bytes of an extended one) while the program waits.
    if (terminal->scriptTyped >= terminal->script.size()) {
      terminal->scriptRanOut = true;
      return;
    }
    // For the script 0, 72, 13 the first idle raises scriptTyped from 0 to 2 and the second to 3.
    // The limit matters when a script ends in a lone 0.
    bool extended = terminal->script[terminal->scriptTyped] == 0;
    terminal->scriptTyped = std::min(terminal->scriptTyped + (extended ? 2 : 1), terminal->script.size());
    return;
  }
  if (!terminal->pendingBytes.empty() || !terminal->open) return;
  idleOnDevice(terminal);
}

void waitTwoSecondsOrKey(Terminal* terminal) {
  if (terminal->mode == TerminalMode::scripted) {
    terminal->screensAtPause.push_back(terminal->rows);
    return;
  }
  if (!terminal->open) return;
  if (!terminal->pendingBytes.empty()) {
    // The rest of a key already taken ends the wait at once. It is dropped whole, or its scan code
    // would later be read as a key of its own.
    terminal->pendingBytes.clear();
    return;
  }
  waitOnDevice(terminal);
}

std::string screenRow(const Terminal& terminal, int row) {
  if (row < 1 || row > static_cast<int>(terminal.rows.size())) return "";
  const std::string& text = terminal.rows[row - 1];
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string screenText(const std::vector<std::string>& rows) {
  std::string text;
  // Blank rows are held back until a row with text follows: A, blank, B, blank gives "A\n\nB\n".
  std::string blankRun;
  for (const auto& row : rows) {
    size_t end = row.find_last_not_of(' ');
    if (end == std::string::npos) {
      blankRun += "\n";
      continue;
    }
    text += blankRun + row.substr(0, end + 1) + "\n";
    blankRun.clear();
  }
  return text;
}

int altScanCodeOf(int c) {
  // Each string is a run of consecutive scan codes starting at its firstScan entry: 's' is at
  // offset 1 of the second, so it gives 30 + 1 = 31.
  static const char* const keyRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm", "1234567890-="};
  static const int firstScan[] = {16, 30, 44, 120};
  if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  for (size_t i = 0; i < std::size(keyRows); ++i) {
    // strchr also matches the closing zero of a string, so without the lower bound a c of 0 would
    // give 16 + 10 = 26 instead of 0.
    const char* at = c > 0 && c < 128 ? std::strchr(keyRows[i], c) : nullptr;
    if (at != nullptr) return firstScan[i] + static_cast<int>(at - keyRows[i]);
  }
  return 0;
}

void queueExtended(Terminal* terminal, int scan) {
  terminal->pendingBytes.push_back(0);
  terminal->pendingBytes.push_back(scan);
}

}  // namespace quillmere::platform
