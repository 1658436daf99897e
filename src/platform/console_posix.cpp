// The console on POSIX systems: the pause that a key on the terminal cuts short, the date from the
// local clock.
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "platform/console.h"

namespace quillmere::platform {

void waitTwoSecondsOrKey() {
  if (!::isatty(STDIN_FILENO)) return;
  // A key ends the wait at once: read the terminal without waiting for a line end.
  struct termios saved;
  bool raw = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (raw) {
    struct termios keys = saved;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
  struct pollfd in = {STDIN_FILENO, POLLIN, 0};
  if (::poll(&in, 1, 2000) > 0 && (in.revents & POLLIN)) {
    char key[16];
    (void)!::read(STDIN_FILENO, key, sizeof key);
  }
  if (raw) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

std::string todayText() {
  time_t now = ::time(nullptr);
  struct tm local;
  ::localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text;
}

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

}  // namespace quillmere::platform
