// The real terminal behind a Terminal, one per system: ncurses in terminal_posix.cpp, the Windows
// console in terminal_windows.cpp. The screen model and the scripted keyboard (terminal.cpp) are
// the same everywhere and hand the real terminal only what it must show or read.
#pragma once

#include <string>

#include "platform/terminal.h"

namespace quillmere::platform {

/// Puts the real terminal into screen mode (keys one by one, not echoed), the only one open.
/// False with *err when it is open already, or standard input and output are no terminal.
bool openDevice(std::string* err);
/// Gives the real terminal back as it was before openDevice, discarding keys not yet read. True
/// when the dialogue's screen went with it (the rows are to be shown again on the shell's).
bool closeDevice();

/// Shows the recorded rows and the cursor on the real terminal; nothing when it is not open.
void renderScreen(Terminal* terminal);
/// Sounds the real terminal's bell.
void ringBell(Terminal* terminal);
/// The next byte of a key waiting on the real terminal, or -1 at once when none is waiting.
int readDeviceByte(Terminal* terminal);
/// Idles about 10 ms on the real terminal, less when a key arrives.
void idleOnDevice(Terminal* terminal);
/// Waits two seconds on the real terminal, less when a key is pressed (the key is used up).
void waitOnDevice(Terminal* terminal);

/// The scan code a PC's BIOS gives Alt with a letter or digit; 0 for any other character.
int altScanCodeOf(int c);
/// Queues an extended key as a PC keyboard gives it: the byte 0, then the scan code.
void queueExtended(Terminal* terminal, int scan);

/// Takes the first of the bytes of a key read but not yet handed out.
int takePendingByte(Terminal* terminal);

/// The rows the dialogue wrote, up to the cursor, each ended by CR LF: what the shell's screen
/// shows again once the dialogue's own screen is gone.
std::string transcriptOf(const Terminal& terminal);

}  // namespace quillmere::platform
