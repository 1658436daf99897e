// The tools' fixtures (tests/tools/fixtures/, written with their expected outputs by
// make_fixtures.py there) as bytes, for golden comparisons of whole outputs.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

/// The bytes of tests/tools/fixtures/<name>; empty when the file is missing.
inline std::string fixtureText(std::string_view name) {
  std::ifstream in(std::string(QUILLMERE_SOURCE_DIR) + "/tests/tools/fixtures/" + std::string(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The same as bytes, as the statistics readers take them.
inline std::vector<uint8_t> fixtureImage(std::string_view name) {
  std::string text = fixtureText(name);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace quillmere
