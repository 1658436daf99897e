// Part of every Windows program of the project (not of the library): standard input, output and
// error in binary mode from the start, as on POSIX systems. The C runtime's text mode would turn
// each LF a program writes into CR LF, and the CR LF of a bulletin into CR CR LF.
#include <fcntl.h>
#include <io.h>

namespace quillmere::platform {

namespace {

struct BinaryStandardStreams {
  BinaryStandardStreams() {
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
  }
};

const BinaryStandardStreams binaryStandardStreams;

}  // namespace

}  // namespace quillmere::platform
