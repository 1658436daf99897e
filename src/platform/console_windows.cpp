// The console on Windows: the pause that a key on the console cuts short, the date from the local
// clock.
#include <windows.h>

#include <cstdio>

#include "platform/console.h"

namespace quillmere::platform {

namespace {

// Standard input when it is a console, where keys arrive as input events.
HANDLE consoleInput() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &mode)) {
    return INVALID_HANDLE_VALUE;
  }
  return input;
}

}  // namespace

void waitTwoSecondsOrKey() {
  HANDLE input = consoleInput();
  if (input == INVALID_HANDLE_VALUE) return;
  // Events other than a key going down (the mouse, focus, a key let go) do not end the wait.
  ULONGLONG end = ::GetTickCount64() + 2000;
  for (;;) {
    ULONGLONG now = ::GetTickCount64();
    if (now >= end) return;
    if (::WaitForSingleObject(input, static_cast<DWORD>(end - now)) != WAIT_OBJECT_0) return;
    INPUT_RECORD record;
    DWORD read = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &read)) return;
    if (read == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

std::string todayText() {
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  char text[32];
  std::snprintf(text, sizeof text, "%02u-%02u-%04u", static_cast<unsigned>(local.wMonth),
                static_cast<unsigned>(local.wDay), static_cast<unsigned>(local.wYear));
  return text;
}

bool standardInputIsTerminal() { return consoleInput() != INVALID_HANDLE_VALUE; }

}  // namespace quillmere::platform
