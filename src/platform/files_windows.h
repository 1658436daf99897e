// What the Windows file code shares inside the platform layer (the directory lock uses it too): a
// descriptor's handle, and a name opened, checked and deleted as itself. A reparse point (a
// symbolic link, a junction) is opened, not followed; where the system follows a link all the same
// (wine does, for the host's symbolic links, whatever the flags), the path of what was opened is
// not the name's own, and that tells the link.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/files.h"

namespace quillmere::platform {

/// The handle a descriptor holds.
inline HANDLE handleOf(const Descriptor& file) { return reinterpret_cast<HANDLE>(file.native); }
/// A descriptor that owns the handle (none for INVALID_HANDLE_VALUE).
inline Descriptor descriptorOf(HANDLE handle) { return Descriptor(reinterpret_cast<std::intptr_t>(handle)); }

/// Others may read, write, rename and delete a file while it is open here, as they may on POSIX
/// systems.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// What a name turned out to be, opened as itself.
struct OpenedName {
  EntryKind kind = EntryKind::none;
  DWORD links = 0;                              // its number of names (hard links)
  bool followed = false;                        // a link the system followed: the handle holds its target
  BY_HANDLE_FILE_INFORMATION information = {};  // for a file on a disk
};

/// True for the errors that say there is no such name (or no such directory on its way).
bool isMissing(DWORD error);
/// What the open handle holds, taken as the name `host`: a regular file, a directory, a link (a
/// reparse point, or a file whose path is not the name's own), a device. False, with *error, when
/// the system cannot say.
bool whatWasOpened(HANDLE handle, const std::string& host, OpenedName* opened, DWORD* error);
/// Opens an existing name as itself with the access given (0 to look only) and the sharing of
/// kShareAll, and says what it is. False, with *error, when it cannot be opened: isMissing(*error)
/// when there is no such name. A host's socket, which wine opens as no device at all, is kind
/// socket with nothing open.
bool openAsItself(const std::string& host, DWORD access, Descriptor* file, OpenedName* opened, DWORD* error);
/// Deletes the name when it is a regular file of one name, opened as itself: a link, a file of
/// another kind or one with other names is left alone (*opened says what it is, *error
/// ERROR_SUCCESS). False, with *error, also when the name cannot be opened or deleted.
bool deleteAsItself(const std::string& host, OpenedName* opened, DWORD* error);

}  // namespace quillmere::platform
