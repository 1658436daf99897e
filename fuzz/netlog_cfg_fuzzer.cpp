// NETLOG.CFG on arbitrary bytes. A file of three lines or more is read without the set-up
// dialogue: either its values are taken, or the run ends with a failure that names the file.
#include "control/run_steps.h"
#include "fuzz_support.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillmere;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto lines = fuzzing::plainLines(bytes, platform::LineReader::kKeptBytes);
  // Fewer lines call the set-up dialogue at the terminal, which is not this target's business.
  if (lines.size() < 3) return 0;
  fuzzing::emptyScratchDir();
  fuzzing::writeBytes(fuzzing::scratchDir() / "NETLOG" / "NETLOG.CFG", bytes);
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(fuzzing::scratchDir());
  RunSettings settings;
  RunEnd end;
  platform::DirectoryLock lock;
  bool ok = readConfig(&settings, &lock, &end);
  std::filesystem::current_path(saved);
  if (ok) {
    FUZZ_CHECK(end.status == 0);
    std::string first = lines[0].text;
    first.erase(first.find_last_not_of(' ') == std::string::npos ? 0 : first.find_last_not_of(' ') + 1);
    FUZZ_CHECK(settings.areaCode == first);
  } else {
    FUZZ_CHECK(end.status == 2);
    FUZZ_CHECK(end.failure.find("NETLOG.CFG") != std::string::npos);
  }
  return 0;
}
