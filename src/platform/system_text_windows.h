// The Windows side's texts: paths as the wide strings the system takes, and the system's own words
// for an error in a message that names the file.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace quillmere::platform {

/// A byte text of the system's ANSI code page as UTF-16.
std::wstring wide(const std::string& text);
/// UTF-16 as a byte text of the system's ANSI code page.
std::string narrow(const std::wstring& text);
/// The system's words for an error, without the full stop and line end it ends them with.
std::string systemMessage(DWORD error);
/// "NAME: what: the system's words".
std::string describe(std::string_view dosPath, std::string_view what, DWORD error);

}  // namespace quillmere::platform
