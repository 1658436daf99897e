// WWIV 5's configuration files on arbitrary bytes: the JSON reader and the readers of config.json,
// config.dat, networks.json and networks.dat end with a result or a message, never a crash, and a
// message says where the text went wrong.
#include "bbs/json_value.h"
#include "bbs/wwiv5_config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillmere;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  JsonValue value;
  std::string err;
  if (!parseJson(bytes, &value, &err)) FUZZ_CHECK(err.rfind("line ", 0) == 0);
  JsonValue again;
  std::string againErr;
  FUZZ_CHECK(parseJson(bytes, &again, &againErr) == err.empty());
  FUZZ_CHECK(againErr == err);

  Wwiv5Directories dirs;
  if (readConfigJson(bytes, &dirs, &err)) FUZZ_CHECK(!dirs.gfilesDir.empty() && !dirs.dataDir.empty());
  if (readConfigDat(bytes, &dirs, &err)) FUZZ_CHECK(!dirs.gfilesDir.empty() && !dirs.dataDir.empty());
  std::vector<Wwiv5Network> networks;
  if (readNetworksJson(bytes, &networks, &err)) {
    for (const auto& n : networks) FUZZ_CHECK(!n.type.empty() && !n.name.empty() && !n.dir.empty());
  }
  if (readNetworksDat(bytes, &networks, &err)) {
    FUZZ_CHECK(networks.size() * kNetworkRecordSize == size);
    size_t chosen = 0;
    if (chooseNetwork(networks, "", &chosen, &err)) {
      FUZZ_CHECK(networks[chosen].type == "wwivnet" && !networks[chosen].name.empty());
    }
  }
  return 0;
}
