// The Windows side's texts: paths as the wide strings the system takes, and the system's own words
// for an error.
#pragma once

#include <windows.h>

#include <string>

namespace quillmere::platform {

/// A byte text of the system's ANSI code page as UTF-16.
std::wstring wide(const std::string& text);
/// UTF-16 as a byte text of the system's ANSI code page.
std::string narrow(const std::wstring& text);
/// The system's words for an error, without the full stop and line end it ends them with.
std::string systemMessage(DWORD error);

}  // namespace quillmere::platform
