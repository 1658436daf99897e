// Entry point: one statistics run for the command tail. The order of the run is in
// control/run_sequence.cpp.
#include "control/run_sequence.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  return quillmere::runMaillog(quillmere::platform::commandTailOf(argc, argv));
}
