// A file read from its end backwards on Windows: positioned reads through the file's handle, kept
// as a C runtime descriptor as the line reader keeps its own.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/file_tail.h"
#include "platform/files.h"
#include "platform/system_text_windows.h"

namespace quillmere::platform {

TailReader::~TailReader() { closeTail(this); }

bool openTail(std::string_view dosPath, TailReader* reader, std::string* err) {
  std::string host;
  if (!hostPath(dosPath, &host, err)) return false;
  closeTail(reader);
  reader->dosPath = std::string(dosPath);
  DWORD attributes = ::GetFileAttributesW(wide(host).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *err = std::string(dosPath) + ": cannot be read: it is a directory";
    return false;
  }
  // The BBS goes on appending to the log while it is read; others may write and delete it.
  HANDLE handle =
      ::CreateFileW(wide(host).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER size;
  if (handle == INVALID_HANDLE_VALUE || !::GetFileSizeEx(handle, &size)) {
    *err = describe(dosPath, "cannot open", ::GetLastError());
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    return false;
  }
  reader->fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (reader->fd < 0) {
    ::CloseHandle(handle);
    *err = std::string(dosPath) + ": cannot open: " + std::strerror(errno);
    return false;
  }
  reader->length = static_cast<uint64_t>(size.QuadPart);
  reader->position = reader->length;
  return true;
}

bool readEarlierBlock(TailReader* reader, size_t count, std::string* block, bool* got, std::string* err) {
  block->clear();
  *got = reader->position > 0 && count > 0;
  if (!*got) return true;
  size_t size = reader->position < count ? static_cast<size_t>(reader->position) : count;
  uint64_t offset = reader->position - size;
  block->resize(size);
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(reader->fd));
  size_t filled = 0;
  while (filled < size) {
    OVERLAPPED at = {};
    uint64_t from = offset + filled;
    at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD chunk = static_cast<DWORD>(size - filled < (1u << 30) ? size - filled : (1u << 30));
    DWORD read = 0;
    if (!::ReadFile(handle, block->data() + filled, chunk, &read, &at)) {
      DWORD error = ::GetLastError();
      if (error != ERROR_HANDLE_EOF) {
        *err = describe(reader->dosPath, "cannot read", error);
        return false;
      }
      read = 0;
    }
    if (read == 0) {
      // The file was cut short while it was read: what was its start is gone.
      *err = reader->dosPath + ": cannot read: the file became shorter while it was read";
      return false;
    }
    filled += read;
  }
  reader->position = offset;
  return true;
}

void closeTail(TailReader* reader) {
  if (reader->fd >= 0) ::_close(reader->fd);
  reader->fd = -1;
}

}  // namespace quillmere::platform
