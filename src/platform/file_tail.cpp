// A file read from its end backwards, the same on both systems: positioned reads through the
// descriptor that the opening checked.
#include "platform/file_tail.h"

#include "platform/file_system.h"
#include "platform/files.h"

namespace quillmere::platform {

namespace {

std::string becameShorter(std::string_view dosPath) {
  return std::string(dosPath) + ": cannot read: the file became shorter while it was read";
}

}  // namespace

bool openTail(std::string_view dosPath, TailReader* reader, std::string* err) {
  closeTail(reader);
  reader->dosPath = std::string(dosPath);
  // Without waiting: a FIFO put in the log's place must not hold the run.
  if (!openRegular(dosPath, FileRole::input, &reader->file, &reader->length, err)) return false;
  reader->position = reader->length;
  return true;
}

bool readEarlierBlock(TailReader* reader, size_t count, std::string* block, bool* got, std::string* err) {
  *got = reader->position > 0 && count > 0;
  if (!*got) {
    block->clear();
    return true;
  }
  size_t size = reader->position < count ? static_cast<size_t>(reader->position) : count;
  uint64_t offset = reader->position - size;
  // The block before is as long, mostly: its room is read over, not cleared first (measured on the
  // bench's three days of net.log, a run takes 155 million instructions so, 159 million clearing).
  block->resize(size);
  size_t filled = 0;
  SystemError error = 0;
  while (filled < size) {
    size_t read = 0;
    if (!readAt(reader->file, offset + filled, block->data() + filled, size - filled, &read, &error)) {
      *err = describe(reader->dosPath, "cannot read", error);
      return false;
    }
    if (read == 0) {
      // The file was cut short while it was read: what was its start is gone.
      *err = becameShorter(reader->dosPath);
      return false;
    }
    filled += read;
  }
  // Cut shorter before the block was read, and written again up to it: the block may hold the
  // new file's bytes, not the old one's.
  uint64_t now = 0;
  if (!lengthOf(reader->file, &now, &error)) {
    *err = describe(reader->dosPath, "cannot read", error);
    return false;
  }
  if (now < reader->length) {
    *err = becameShorter(reader->dosPath);
    return false;
  }
  reader->position = offset;
  return true;
}

void closeTail(TailReader* reader) { reader->file.close(); }

}  // namespace quillmere::platform
