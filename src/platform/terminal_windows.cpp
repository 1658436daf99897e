// The real terminal of the set-up dialogue on Windows, through the console API: a screen buffer of
// its own while the dialogue runs, the rows drawn as code page 437 text, and the keys read as input
// events, whose virtual scan codes are the PC's.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/terminal.h"
#include "platform/terminal_device.h"

namespace quillmere::platform {

namespace {

// Only one real terminal is ever open; the console's control handler needs to find it.
bool consoleOpen = false;
HANDLE input = INVALID_HANDLE_VALUE;
HANDLE shellScreen = INVALID_HANDLE_VALUE;     // the screen buffer the shell shows
HANDLE dialogueScreen = INVALID_HANDLE_VALUE;  // the dialogue's own, shown while it runs
DWORD shellInputMode = 0;
std::vector<std::string> shownRows;  // what the dialogue's screen shows now

// Ctrl+C, Ctrl+Break and closing the console window arrive as the key Esc. The system calls the
// handler on a thread of its own, which only sets this flag.
volatile LONG stopRequested = 0;

BOOL WINAPI onConsoleControl(DWORD) {
  ::InterlockedExchange(&stopRequested, 1);
  return TRUE;
}

bool stopWasRequested() { return ::InterlockedCompareExchange(&stopRequested, 0, 0) != 0; }

constexpr int idleMs = 10;

// The BIOS scan codes of the function keys: F1 to F10, then F11 and F12, alone and with Shift,
// Ctrl and Alt.
int functionKeyScan(int index, DWORD modifiers) {
  static const int tens[] = {59, 84, 94, 104};
  static const int elevens[] = {133, 135, 137, 139};
  int group = 0;
  if (modifiers & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) {
    group = 3;
  } else if (modifiers & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) {
    group = 2;
  } else if (modifiers & SHIFT_PRESSED) {
    group = 1;
  }
  return index < 10 ? tens[group] + index : elevens[group] + index - 10;
}

// Turns one key going down into the bytes a PC keyboard would give.
void queueKey(Terminal* terminal, const KEY_EVENT_RECORD& key) {
  WORD vk = key.wVirtualKeyCode;
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL ||
      vk == VK_LWIN || vk == VK_RWIN || vk == VK_APPS) {
    return;  // a key that only changes the next one
  }
  DWORD modifiers = key.dwControlKeyState;
  bool alt = (modifiers & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  bool ctrl = (modifiers & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  wchar_t unit = key.uChar.UnicodeChar;
  if (vk >= VK_F1 && vk <= VK_F12) {
    queueExtended(terminal, functionKeyScan(vk - VK_F1, modifiers));
  } else if (vk == VK_TAB && (modifiers & SHIFT_PRESSED)) {
    queueExtended(terminal, 15);
  } else if (unit == 0) {
    // Arrows, Home, End, the page keys, Insert and Delete: their scan codes are the PC's.
    queueExtended(terminal, key.wVirtualScanCode);
  } else if (alt && !ctrl) {
    queueExtended(terminal, unit < 128 ? altScanCodeOf(unit) : 0);
  } else if (unit == L'\r' || unit == L'\n') {
    terminal->pendingBytes.push_back(13);
  } else if (unit == 127) {
    terminal->pendingBytes.push_back(8);
  } else {
    // The character as the code page 437 byte the dialogue works with.
    char bytes[4];
    BOOL lost = FALSE;
    int count = ::WideCharToMultiByte(437, 0, &unit, 1, bytes, sizeof bytes, nullptr, &lost);
    if (count == 1 && !lost) terminal->pendingBytes.push_back(static_cast<unsigned char>(bytes[0]));
  }
}

// Reads the console's waiting input events, keeping the keys that went down; true when one did.
bool takeWaitingKeys(Terminal* terminal) {
  bool any = false;
  DWORD waiting = 0;
  while (terminal->pendingBytes.empty() && ::GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &read) || read == 0) break;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      shownRows.clear();
      renderScreen(terminal);
    }
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    any = true;
    for (WORD n = 0; n < std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); ++n) {
      queueKey(terminal, record.Event.KeyEvent);
    }
  }
  return any;
}

}  // namespace

bool openDevice(std::string* err) {
  if (consoleOpen) {
    *err = "the terminal is already open";
    return false;
  }
  input = ::GetStdHandle(STD_INPUT_HANDLE);
  shellScreen = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD outputMode = 0;
  if (!::GetConsoleMode(input, &shellInputMode) || !::GetConsoleMode(shellScreen, &outputMode)) {
    *err = "standard input and output must be a console";
    return false;
  }
  dialogueScreen = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (dialogueScreen == INVALID_HANDLE_VALUE || !::SetConsoleActiveScreenBuffer(dialogueScreen)) {
    if (dialogueScreen != INVALID_HANDLE_VALUE) ::CloseHandle(dialogueScreen);
    dialogueScreen = INVALID_HANDLE_VALUE;
    *err = "the console cannot show the dialogue's screen";
    return false;
  }
  // Keys one by one, not echoed; Ctrl+C still goes to the control handler.
  ::SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
  ::InterlockedExchange(&stopRequested, 0);
  ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
  consoleOpen = true;
  shownRows.clear();
  return true;
}

bool closeDevice() {
  ::SetConsoleActiveScreenBuffer(shellScreen);
  ::CloseHandle(dialogueScreen);
  dialogueScreen = INVALID_HANDLE_VALUE;
  // Keys typed for the dialogue and never read must not become the shell's next command.
  ::FlushConsoleInputBuffer(input);
  ::SetConsoleMode(input, shellInputMode);
  ::SetConsoleCtrlHandler(onConsoleControl, FALSE);
  consoleOpen = false;
  // The dialogue's screen is gone with its buffer.
  return true;
}

// The dialogue's screen shows the recorded rows and cursor after every operation; only the rows
// that changed are drawn again.
void renderScreen(Terminal* terminal) {
  if (terminal->mode != TerminalMode::screen || !terminal->open) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(dialogueScreen, &info)) return;
  int height = std::min<int>(info.dwSize.Y, screenRows);
  int width = std::min<int>(info.dwSize.X, screenColumns);
  if (height <= 0 || width <= 0) return;
  shownRows.resize(screenRows);
  for (int r = 0; r < height; ++r) {
    const std::string& row = terminal->rows[r];
    if (shownRows[r] == row) continue;
    wchar_t text[screenColumns];
    int count = ::MultiByteToWideChar(437, 0, row.data(), width, text, screenColumns);
    DWORD written = 0;
    ::WriteConsoleOutputCharacterW(dialogueScreen, text, static_cast<DWORD>(count), COORD{0, static_cast<SHORT>(r)},
                                   &written);
    shownRows[r] = row;
  }
  COORD cursor = {static_cast<SHORT>(std::min(terminal->cursorColumn, width) - 1),
                  static_cast<SHORT>(std::min(terminal->cursorRow, height) - 1)};
  ::SetConsoleCursorPosition(dialogueScreen, cursor);
}

void ringBell(Terminal*) { ::MessageBeep(MB_OK); }

int readDeviceByte(Terminal* terminal) {
  if (stopWasRequested()) return 27;
  takeWaitingKeys(terminal);
  if (!terminal->pendingBytes.empty()) return takePendingByte(terminal);
  return -1;
}

void idleOnDevice(Terminal*) {
  if (stopWasRequested()) return;
  ::WaitForSingleObject(input, idleMs);
}

void waitOnDevice(Terminal* terminal) {
  ULONGLONG end = ::GetTickCount64() + 2000;
  for (;;) {
    if (stopWasRequested()) return;
    if (takeWaitingKeys(terminal)) {
      terminal->pendingBytes.clear();  // the key that ended the wait is used up
      return;
    }
    ULONGLONG now = ::GetTickCount64();
    if (now >= end) return;
    ::WaitForSingleObject(input, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)));
  }
}

}  // namespace quillmere::platform
