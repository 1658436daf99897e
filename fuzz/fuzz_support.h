// What the fuzz targets share: a scratch directory per process, whole-file reads and writes, and
// the line splitting that the program's line reader must agree with, written the plain way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// A broken promise of the program: report it and stop, so that the fuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace quillmere::fuzzing {

// A directory of this process under the system's temporary directory, emptied for each input.
inline const std::filesystem::path& scratchDir() {
  static const std::filesystem::path dir = [] {
    std::random_device random;
    std::filesystem::path made;
    for (;;) {
      made = std::filesystem::temp_directory_path() /
             ("quillmere-fuzz-" + std::to_string(random()) + std::to_string(random()));
      if (std::filesystem::create_directory(made)) break;
    }
    static struct Remover {
      std::filesystem::path path;
      ~Remover() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
      }
    } remover{made};
    return made;
  }();
  return dir;
}

inline void emptyScratchDir() {
  for (const auto& entry : std::filesystem::directory_iterator(scratchDir())) {
    std::filesystem::remove_all(entry.path());
  }
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One line as the program must see it: the first kept bytes, and whether the whole line is blank.
struct PlainLine {
  std::string text;
  bool allBlank = true;
};

// Lines end at LF and one CR before it is dropped; a last line without a line end still counts,
// a CR at its very end included.
inline std::vector<PlainLine> plainLines(std::string_view bytes, size_t keptBytes) {
  std::vector<PlainLine> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    std::string_view line = bytes.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    PlainLine plain;
    plain.text = std::string(line.substr(0, keptBytes));
    plain.allBlank = line.find_first_not_of(' ') == std::string_view::npos;
    lines.push_back(std::move(plain));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

// Sections of a composite input: each starts with the marker "\x01QM" and a one-byte tag and runs
// to the next marker. The later of two sections with the same tag counts.
struct Section {
  char tag = 0;
  std::string_view bytes;
  bool present = false;
};

inline void splitSections(std::string_view input, Section* sections, size_t tagCount, const char* tags) {
  constexpr std::string_view kMarker("\x01QM", 3);
  size_t at = input.find(kMarker);
  while (at != std::string_view::npos && at + kMarker.size() < input.size()) {
    char tag = input[at + kMarker.size()];
    size_t begin = at + kMarker.size() + 1;
    size_t next = input.find(kMarker, begin);
    std::string_view bytes =
        input.substr(begin, next == std::string_view::npos ? std::string_view::npos : next - begin);
    for (size_t t = 0; t < tagCount; ++t) {
      if (tags[t] == tag) sections[t] = Section{tag, bytes, true};
    }
    at = next;
  }
}

}  // namespace quillmere::fuzzing
