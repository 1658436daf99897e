// The console's messages and standard output, the same on both systems: the bytes go out as given
// (each Windows program sets its standard streams to binary mode as it starts).
#include "platform/console.h"

#include <cstdio>

namespace quillmere::platform {

namespace {

bool writeBytes(std::FILE* stream, std::string_view text) {
  size_t written = std::fwrite(text.data(), 1, text.size(), stream);
  return std::fflush(stream) == 0 && written == text.size();
}

}  // namespace

void writeConsoleLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  writeBytes(stderr, text);
}

void writeDiagnostic(std::string_view text) { writeBytes(stderr, "quillmere: " + std::string(text) + "\n"); }

bool writeStandardOutput(std::string_view text) { return writeBytes(stdout, text); }

void writeStandardError(std::string_view text) { writeBytes(stderr, text); }

std::vector<std::string> argumentsOf(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace quillmere::platform
