// Test support for the Windows build: setenv and unsetenv, which the C runtime there lacks, for
// the tests that set an environment variable around a call. The Windows test build includes this
// header ahead of every test source.
#pragma once

#include <stdlib.h>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && ::getenv(name) != nullptr) return 0;
  return ::_putenv_s(name, value);
}

// A path's own text is wide there.
inline int setenv(const char* name, const wchar_t* value, int overwrite) {
  if (!overwrite && ::getenv(name) != nullptr) return 0;
  wchar_t wideName[256];
  size_t converted = 0;
  ::mbstowcs_s(&converted, wideName, name, _TRUNCATE);
  return ::_wputenv_s(wideName, value);
}

inline int unsetenv(const char* name) { return ::_putenv_s(name, ""); }
