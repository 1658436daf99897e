/*
 * Names the two statistics files of a year and turns their bytes into records. A read goes from
 * the path to the whole file image, then takes the number of records from recordCountOf and the
 * bytes of each from recordAt. Nothing is kept between calls.
 */
#include "records/stats_file.h"

#include <cmath>
#include <cstring>

#include "platform/files.h"
#include "records/number_text.h"

namespace quillmere {

std::string monthlyFilePath(std::string_view yy) { return "NETLOG\\NLMONTH." + std::string(yy); }

std::string yearlyFilePath(std::string_view yy) { return "NETLOG\\NLYEAR." + std::string(yy); }

std::string reportFileYear(int32_t year) {
  std::string text = decimalText(year);
  return text.size() > 2 ? text.substr(text.size() - 2) : text;
}

int64_t recordCountOf(uint64_t lengthBytes) {
  uint64_t whole = lengthBytes / kRecordSize;
  uint64_t rest = lengthBytes % kRecordSize;
  // An exact half counts only after an odd number of whole records: 87 bytes are 1 record and 29
  // over, giving 2, while 145 bytes are 2 and 29 over and stay 2.
  if (rest * 2 > kRecordSize || (rest * 2 == kRecordSize && whole % 2 == 1)) ++whole;
  return static_cast<int64_t>(whole);
}

NodeStats recordAt(const std::vector<uint8_t>& image, int64_t n) {
  uint8_t bytes[kRecordSize] = {};
  if (n >= 1) {
    uint64_t offset = static_cast<uint64_t>(n - 1) * kRecordSize;
    // Beyond the image the subtraction below would wrap to a huge length, so there the record
    // stays all zero bytes.
    if (offset < image.size()) {
      size_t available = image.size() - offset;
      std::memcpy(bytes, image.data() + offset, available < kRecordSize ? available : kRecordSize);
    }
  }
  return decodeRecord(bytes);
}

void imageRecords(const std::vector<uint8_t>& image, std::vector<NodeStats>* records) {
  int64_t count = recordCountOf(image.size());
  records->clear();
  records->reserve(static_cast<size_t>(count));
  for (int64_t n = 1; n <= count; ++n) records->push_back(recordAt(image, n));
}

bool readStatsFile(std::string_view dosPath, std::vector<NodeStats>* records, bool* exists, std::string* err) {
  records->clear();
  if (!platform::fileExists(dosPath, platform::FileRole::own, exists, err)) return false;
  if (!*exists) return true;
  std::vector<uint8_t> image;
  if (!platform::readFileBytes(dosPath, platform::FileRole::own, &image, err)) return false;
  imageRecords(image, records);
  return true;
}

}  // namespace quillmere
