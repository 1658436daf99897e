/*
 * Handles the fields that the header's inline readers do not finish themselves: decimals with a
 * point, keywords near a line's end, and values needing the general readers.
 */
#include "ingest/log_fields.h"

#include "records/number_reading.h"

namespace quillmere {

bool paddedDecimal(std::string_view field, double* value) {
  std::string_view text = withoutBlanks(field);
  if (text.size() > 10) return false;
  uint64_t digits = 0;
  size_t point = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    uint64_t digit = static_cast<uint64_t>(static_cast<unsigned char>(text[i])) - '0';
    if (digit <= 9) {
      digits = digits * 10 + digit;
    } else if (text[i] == '.' && point == text.size()) {
      // For "12.5" point is 2 and digits ends as 125, leaving 4 - 2 - 1 = 1 decimal place; a
      // second point is refused.
      point = i;
    } else {
      return false;
    }
  }
  *value = exactQuotient(digits, point == text.size() ? 0 : static_cast<int>(text.size() - point - 1));
  return true;
}

bool keywordAt(std::string_view line, size_t from, std::string_view word) {
  if (line.size() < from - 1 + word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = line[from - 1 + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // Only the line's letters are raised, so word must be given in capitals.
    if (c != word[i]) return false;
  }
  return true;
}

int32_t connectionValue(double x) {
  int32_t v = 0;
  return toInt32(x, &v) ? v : 0;
}

double generalValue(std::string_view field, FieldReader reader) {
  return reader == FieldReader::number ? textToNumber(field) : digitsNumber(field);
}

}  // namespace quillmere
