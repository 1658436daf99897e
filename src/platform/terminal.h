// The text screen and keyboard of the set-up dialogue: an 80 by 25 character screen with a cursor,
// the bell, and a keyboard polled byte by byte, where extended keys arrive as 0 and a PC scan code.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillmere::platform {

/// The size of the dialogue's screen, as on a PC's text screen.
inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

/// Where a terminal's keys come from and where its screen goes.
enum class TerminalMode {
  scripted,  // keys from a given sequence, the screen only in memory
  screen,    // the real terminal, through ncurses
};

/// One text screen and its keyboard. Both modes keep the screen in `rows`, so what the dialogue
/// wrote can be read back; the real terminal is redrawn from it after every operation.
struct Terminal {
  TerminalMode mode = TerminalMode::scripted;
  std::vector<std::string> rows = std::vector<std::string>(screenRows, std::string(screenColumns, ' '));
  int cursorRow = 1;     // 1 to 25, row 1 at the top
  int cursorColumn = 1;  // 1 to 80 (81 after text that filled the row), column 1 at the left
  int bells = 0;         // how often the bell sounded
  bool open = false;     // the real terminal is in screen mode until closeTerminal

  // Bytes of a key already taken from ncurses but not yet read (the scan code after a 0).
  std::vector<int> pendingBytes;

  // Scripted mode: the sysop types the next key while the program idles waiting for one, so a
  // flush discards only the keys typed ahead. When the script is used up the sysop presses Esc.
  std::vector<int> script;
  size_t scriptRead = 0;                                 // bytes of the script read so far
  size_t scriptTyped = 0;                                // bytes of the script typed so far (read or waiting)
  bool scriptRanOut = false;                             // the program waited for a key after the last one
  std::vector<std::vector<std::string>> screensAtPause;  // the screen at each two-second wait

  // The real terminal is given back when its Terminal goes out of scope.
  ~Terminal();
};

/// A terminal in scripted mode: `keys` are the bytes the keyboard produces (0 then 72 for Up,
/// 27 for Esc, 13 for Enter), of which the first `typedAhead` are waiting before the program starts.
Terminal scriptedTerminal(std::vector<int> keys, size_t typedAhead = 0);
/// Puts the real terminal (standard input and output) into screen mode: no echo, keys one by one,
/// screen cleared. False with *err when either is not a terminal or the terminal type is unknown.
/// An interrupt, hang-up or termination signal while it is open arrives as the key Esc.
bool openTerminal(Terminal* terminal, std::string* err);
/// Gives the real terminal back as it was before openTerminal, discarding keys not yet read, and
/// prints the rows written so far again on the shell's screen so the last message stays in view.
/// No-op in scripted mode.
void closeTerminal(Terminal* terminal);

/// Blanks the screen and puts the cursor on row 1, column 1.
void clearScreen(Terminal* terminal);
/// Puts the cursor on a row and column, each held inside the screen.
void moveCursor(Terminal* terminal, int row, int column);
/// Writes text at the cursor and moves the cursor past it, to the next row after column 80.
void writeText(Terminal* terminal, const std::string& text);
/// writeText, then a line end: the cursor goes to column 1 of the next row; below the last row
/// the screen scrolls up one row. Nothing on the rows is erased.
void writeLine(Terminal* terminal, const std::string& text);
/// Sounds the bell once.
void soundBell(Terminal* terminal);

/// The next byte of a waiting key, or -1 at once when none is waiting.
int readWaitingByte(Terminal* terminal);
/// Idles a moment (about 10 ms) or until a key arrives; the pause between two polls.
void idleForKey(Terminal* terminal);
/// Waits two seconds, less when a key is pressed meanwhile (the key is used up). Scripted, no key
/// is typed during the wait and the screen is kept in screensAtPause.
void waitTwoSecondsOrKey(Terminal* terminal);

/// Row 1 to 25 of the screen with trailing blanks removed.
std::string screenRow(const Terminal& terminal, int row);
/// Screen rows (terminal.rows, or one of screensAtPause) up to the last one that is not blank,
/// each with trailing blanks removed and ended by "\n".
std::string screenText(const std::vector<std::string>& rows);

}  // namespace quillmere::platform
