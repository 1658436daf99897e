/*
 * Converts between byte text and UTF-16 by calling the system twice, first for the length and then
 * for the characters, and turns an error code into words, or into its number when the system has
 * none.
 */
#include "platform/system_text_windows.h"

namespace quillmere::platform {

std::string systemMessage(DWORD error) {
  char* text = nullptr;
  // The system allocates the text and stores its address through the cast pointer, so it is
  // released with LocalFree once copied.
  DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(error);
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}

std::wstring wide(const std::string& text) {
  // The conversion call fails on a length of 0, so empty text is answered here.
  if (text.empty()) return std::wstring();
  int count = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(count), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), count);
  return result;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  int count =
      ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(count), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), count, nullptr, nullptr);
  return result;
}

}  // namespace quillmere::platform
