// The real terminal of the set-up dialogue on POSIX systems, through ncurses.

// Functions, not macros: a macro named move would hide std::move.
#define NCURSES_NOMACROS
#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/terminal.h"
#include "platform/terminal_device.h"

namespace quillmere::platform {

namespace {

// Only one real terminal is ever open; the signal handlers and the exit hook need to find it.
SCREEN* activeScreen = nullptr;
bool usesAlternateScreen = false;
struct termios shellModes;
bool haveShellModes = false;
// What a crash writes to leave the alternate screen and show the cursor again, kept as plain
// bytes because a signal handler must not build strings.
char crashRestore[128];
size_t crashRestoreLength = 0;

volatile sig_atomic_t stopRequested = 0;
const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction stopSaved[std::size(stopSignals)];
struct sigaction crashSaved[std::size(crashSignals)];
bool exitHookInstalled = false;

// A lone Esc is told from the start of a key's escape sequence by this many milliseconds of quiet.
constexpr int escapeDelayMs = 25;
constexpr int idleMs = 10;

void onStopSignal(int) { stopRequested = 1; }

void onCrashSignal(int signalNumber) {
  if (haveShellModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
  if (crashRestoreLength > 0) (void)!::write(STDOUT_FILENO, crashRestore, crashRestoreLength);
  for (size_t i = 0; i < std::size(crashSignals); ++i) {
    if (crashSignals[i] == signalNumber) ::sigaction(signalNumber, &crashSaved[i], nullptr);
  }
  ::raise(signalNumber);
}

// A program that ends without closing the terminal still leaves the shell a usable one.
void restoreAtExit() {
  if (activeScreen == nullptr) return;
  ::endwin();
  if (haveShellModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
}

void installSignals() {
  stopRequested = 0;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = onStopSignal;  // no SA_RESTART: a pending wait returns at once
  for (size_t i = 0; i < std::size(stopSignals); ++i) ::sigaction(stopSignals[i], &action, &stopSaved[i]);
  action.sa_handler = onCrashSignal;
  for (size_t i = 0; i < std::size(crashSignals); ++i) ::sigaction(crashSignals[i], &action, &crashSaved[i]);
}

void restoreSignals() {
  for (size_t i = 0; i < std::size(stopSignals); ++i) ::sigaction(stopSignals[i], &stopSaved[i], nullptr);
  for (size_t i = 0; i < std::size(crashSignals); ++i) ::sigaction(crashSignals[i], &crashSaved[i], nullptr);
}

// A terminfo string capability, or nothing when the terminal lacks it.
const char* capability(const char* name) {
  char* value = ::tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

void appendCrashRestore(const char* bytes) {
  if (bytes == nullptr) return;
  size_t length = std::strlen(bytes);
  if (crashRestoreLength + length > sizeof crashRestore) return;
  std::memcpy(crashRestore + crashRestoreLength, bytes, length);
  crashRestoreLength += length;
}

// PC scan codes of the keys ncurses names.
int scanCodeOf(int key) {
  struct Scan {
    int key;
    int scan;
  };
  static const Scan table[] = {
      {KEY_UP, 72},    {KEY_DOWN, 80},  {KEY_LEFT, 75}, {KEY_RIGHT, 77}, {KEY_HOME, 71}, {KEY_END, 79},
      {KEY_PPAGE, 73}, {KEY_NPAGE, 81}, {KEY_IC, 82},   {KEY_DC, 83},    {KEY_A1, 71},   {KEY_A3, 73},
      {KEY_B2, 76},    {KEY_C1, 79},    {KEY_C3, 81},   {KEY_BTAB, 15},
  };
  for (const auto& entry : table) {
    if (entry.key == key) return entry.scan;
  }
  // F1-F10, F11-F12, then the same with Shift, Ctrl and (after Ctrl+Shift) Alt, as xterm numbers them.
  if (key >= KEY_F(1) && key <= KEY_F(60)) {
    int n = key - KEY_F(0);
    int group = (n - 1) / 12;
    int index = (n - 1) % 12;
    static const int tens[] = {59, 84, 94, 0, 104};
    static const int elevens[] = {133, 135, 137, 0, 139};
    if (tens[group] == 0) return 0;
    return index < 10 ? tens[group] + index : elevens[group] + index - 10;
  }
  return 0;
}

// Turns one key from ncurses into the bytes a PC keyboard would give.
void queueKey(Terminal* terminal, int key) {
  if (key == 27) {
    int next = ::getch();
    if (next == ERR) {
      terminal->pendingBytes.push_back(27);
    } else if (next == '[' || next == 'O') {
      // A key whose sequence the terminal type does not name is swallowed whole: after Esc [ come
      // parameter and intermediate bytes and a final byte, after Esc O one byte.
      int c = ::getch();
      while (next == '[' && c >= 0x20 && c <= 0x3F) c = ::getch();
      queueExtended(terminal, 0);
    } else if (next == 27) {
      terminal->pendingBytes.push_back(27);
      queueKey(terminal, next);
    } else {
      queueExtended(terminal, next < 256 ? altScanCodeOf(next) : 0);
    }
  } else if (key == 8 || key == 127 || key == KEY_BACKSPACE) {
    terminal->pendingBytes.push_back(8);
  } else if (key == '\r' || key == '\n' || key == KEY_ENTER) {
    terminal->pendingBytes.push_back(13);
  } else if (key == 0) {
    queueExtended(terminal, 3);  // Ctrl+@
  } else if (key > 0 && key < 256) {
    terminal->pendingBytes.push_back(key);
  } else {
    queueExtended(terminal, scanCodeOf(key));
  }
}

long long nowMs() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void pollInput(int ms) {
  struct pollfd in = {STDIN_FILENO, POLLIN, 0};
  ::poll(&in, 1, ms);
}

}  // namespace

bool openDevice(std::string* err) {
  if (activeScreen != nullptr) {
    *err = "the terminal is already open";
    return false;
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    *err = "standard input and output must be a terminal";
    return false;
  }
  haveShellModes = ::tcgetattr(STDIN_FILENO, &shellModes) == 0;
  // Our handlers go in first, so ncurses leaves interrupts to us.
  installSignals();
  SCREEN* screen = ::newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    restoreSignals();
    const char* type = ::getenv("TERM");
    *err = std::string("the terminal type \"") + (type != nullptr ? type : "") + "\" is not known";
    return false;
  }
  ::set_term(screen);
  activeScreen = screen;
  if (!exitHookInstalled) exitHookInstalled = ::atexit(restoreAtExit) == 0;
  usesAlternateScreen = capability("rmcup") != nullptr;
  crashRestoreLength = 0;
  appendCrashRestore(capability("rmcup"));
  appendCrashRestore(capability("cnorm"));
  appendCrashRestore("\r\n");

  ::set_escdelay(escapeDelayMs);
  ::cbreak();
  ::noecho();
  ::nonl();
  ::intrflush(stdscr, FALSE);
  ::keypad(stdscr, TRUE);
  ::nodelay(stdscr, TRUE);
  ::scrollok(stdscr, FALSE);
  return true;
}

bool closeDevice() {
  ::endwin();
  ::delscreen(activeScreen);
  activeScreen = nullptr;
  if (haveShellModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
  // Keys typed for the dialogue and never read must not become the shell's next command.
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  restoreSignals();
  // Leaving the alternate screen takes the dialogue's last words with it.
  return usesAlternateScreen;
}

// The real screen shows the recorded rows and cursor after every operation; ncurses sends only
// what changed.
void renderScreen(Terminal* terminal) {
  if (terminal->mode != TerminalMode::screen || !terminal->open) return;
  int height = std::min(LINES, screenRows);
  int width = std::min(COLS, screenColumns);
  if (height <= 0 || width <= 0) return;
  for (int r = 0; r < height; ++r) {
    ::mvaddnstr(r, 0, terminal->rows[r].c_str(), width);
    if (COLS > width) ::clrtoeol();
  }
  if (LINES > height) {
    ::move(height, 0);
    ::clrtobot();
  }
  ::move(std::min(terminal->cursorRow, height) - 1, std::min(terminal->cursorColumn, width) - 1);
  ::refresh();
}

void ringBell(Terminal*) { ::beep(); }

int readDeviceByte(Terminal* terminal) {
  if (stopRequested) return 27;
  for (;;) {
    int key = ::getch();
    if (key == ERR) return -1;
    if (key == KEY_RESIZE) {
      renderScreen(terminal);
      continue;
    }
    queueKey(terminal, key);
    if (!terminal->pendingBytes.empty()) return takePendingByte(terminal);
  }
}

void idleOnDevice(Terminal*) {
  if (stopRequested) return;
  pollInput(idleMs);
}

void waitOnDevice(Terminal* terminal) {
  long long end = nowMs() + 2000;
  for (;;) {
    if (stopRequested) return;
    int key = ::getch();
    if (key != ERR && key != KEY_RESIZE) return;
    if (key == KEY_RESIZE) renderScreen(terminal);
    long long left = end - nowMs();
    if (left <= 0) return;
    pollInput(static_cast<int>(std::min(left, 50LL)));
  }
}

}  // namespace quillmere::platform
