// The console: the program's messages to the sysop, the pause after them, the date and the
// command line as the operating system hands them over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere::platform {

/// Writes each line to standard error followed by CR LF.
void writeConsoleLines(const std::vector<std::string>& lines);
/// Waits two seconds, less when a key is pressed on the terminal meanwhile. Returns at once when
/// standard input is no terminal (cron, a begin-day command): no one is there to read or to press.
void waitTwoSecondsOrKey();
/// One line of diagnosis on standard error ("quillmere: " + text + LF).
void writeDiagnostic(std::string_view text);
/// Writes text to standard output as it stands and flushes it; false when the output did not take
/// it whole.
bool writeStandardOutput(std::string_view text);
/// Writes text to standard error as it stands.
void writeStandardError(std::string_view text);

/// The local date from the system clock as mm-dd-yyyy.
std::string todayText();
/// The program's arguments after its name, each as the operating system hands it over.
std::vector<std::string> argumentsOf(int argc, char** argv);
/// True when standard input is a terminal.
bool standardInputIsTerminal();

}  // namespace quillmere::platform
