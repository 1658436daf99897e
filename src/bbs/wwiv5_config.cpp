/*
 * Learns from WWIV 5's own files where its logs are and which network's statistics to keep.
 * findWwiv5Config first decides whether the current directory holds such a configuration;
 * readWwiv5Setup then takes the file name it gave, reads the directories, reads the networks file
 * in the data directory and picks one network. The functions that interpret the contents work on
 * bytes already in memory and open no file, so their messages lack the file's name and
 * readWwiv5Setup puts it in front. On failure the outputs may be partly filled.
 */
#include "bbs/wwiv5_config.h"

#include <cmath>
#include <cstdint>

#include "bbs/json_value.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "records/node_stats.h"

namespace quillmere {

namespace {

// A NUL-terminated text of a fixed field: up to its first NUL, or the whole field.
std::string fixedText(std::string_view bytes, size_t at, size_t size) {
  // The callers check the length beforehand, since substr throws when at lies beyond the end.
  std::string_view field = bytes.substr(at, size);
  size_t nul = field.find('\0');
  return std::string(nul == std::string_view::npos ? field : field.substr(0, nul));
}

// A member that must be a text that is not empty.
bool textMember(const JsonValue& object, std::string_view name, std::string_view where, std::string* out,
                std::string* err) {
  // A missing member and one of the wrong kind get different messages, both beginning with where,
  // such as: its "config" has no "datadir".
  const JsonValue* member = jsonMember(object, name);
  if (member == nullptr) {
    *err = std::string(where) + " has no \"" + std::string(name) + "\"";
    return false;
  }
  if (member->kind != JsonKind::string || member->text.empty()) {
    *err = std::string(where) + ": \"" + std::string(name) + "\" is not a directory text";
    return false;
  }
  *out = member->text;
  return true;
}

// Type 0 gets the same text that networks.json uses, so chooseNetwork can compare both sources
// alike; type 3 becomes "type 3".
std::string networkTypeName(unsigned char type) { return type == 0 ? "wwivnet" : "type " + std::to_string(type); }

// The names of the networks, for a message.
std::string networkNames(const std::vector<Wwiv5Network>& networks) {
  if (networks.empty()) return "there are none";
  std::string names = "there are ";
  // Two networks come out as: there are alpha (wwivnet), beta (type 3).
  for (size_t i = 0; i < networks.size(); ++i) {
    if (i > 0) names += ", ";
    names += networks[i].name + " (" + networks[i].type + ")";
  }
  return names;
}

// A file of the configuration, whole; one longer than any such file is not read at all.
bool readConfigFile(const std::string& dosPath, std::string* text, std::string* inHand, std::string* err) {
  bool exists = false;
  uint64_t length = 0;
  if (!platform::fileExists(dosPath, platform::FileRole::input, &exists, &length, err)) return false;
  // The length is checked before the read because the whole file goes into memory. A file of
  // exactly 16777216 bytes still passes, and the shift by 20 in the message turns that limit into
  // 16.
  if (length > kLongestConfigFile) {
    *err = dosPath + ": is " + std::to_string(length) +
           " bytes long, more than WWIV 5 writes in a configuration file (" + std::to_string(kLongestConfigFile >> 20) +
           " MB at most); it was not read";
    return false;
  }
  *inHand = "reading " + dosPath;
  std::vector<uint8_t> bytes;
  if (!platform::readFileBytes(dosPath, platform::FileRole::input, &bytes, err)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

// The length 5 is given because the view would otherwise end at the NUL and lose it. Fewer than
// five bytes compare unequal, so a short or empty file is no match.
bool isWwiv5ConfigDat(std::string_view bytes) { return bytes.substr(0, 5) == std::string_view("WWIV\0", 5); }

bool readConfigJson(std::string_view text, Wwiv5Directories* dirs, std::string* err) {
  JsonValue root;
  if (!parseJson(text, &root, err)) return false;
  const JsonValue* config = jsonMember(root, "config");
  if (config == nullptr || config->kind != JsonKind::object) {
    *err = "has no \"config\" object";
    return false;
  }
  // The first missing member ends the check, so with both missing the message speaks of gfilesdir.
  // When only datadir is missing, gfilesDir has already been set.
  return textMember(*config, "gfilesdir", "its \"config\"", &dirs->gfilesDir, err) &&
         textMember(*config, "datadir", "its \"config\"", &dirs->dataDir, err);
}

bool readConfigDat(std::string_view bytes, Wwiv5Directories* dirs, std::string* err) {
  // datadir is the later field and ends at 204 + 81 = 285, so this one check covers gfilesdir as
  // well.
  if (bytes.size() < kConfigDatDataAt + kConfigDatTextSize) {
    *err = "is " + std::to_string(bytes.size()) + " bytes long, too short to name gfilesdir and datadir";
    return false;
  }
  dirs->gfilesDir = fixedText(bytes, kConfigDatGfilesAt, kConfigDatTextSize);
  dirs->dataDir = fixedText(bytes, kConfigDatDataAt, kConfigDatTextSize);
  if (dirs->gfilesDir.empty() || dirs->dataDir.empty()) {
    *err = std::string("names no ") + (dirs->gfilesDir.empty() ? "gfilesdir" : "datadir");
    return false;
  }
  return true;
}

// One bad entry refuses the whole list, though the entries before it are then still in networks.
// An empty array is accepted here and left for chooseNetwork to refuse.
bool readNetworksJson(std::string_view text, std::vector<Wwiv5Network>* networks, std::string* err) {
  networks->clear();
  JsonValue root;
  if (!parseJson(text, &root, err)) return false;
  const JsonValue* list = jsonMember(root, "networks");
  if (list == nullptr || list->kind != JsonKind::array) {
    *err = "has no \"networks\" array";
    return false;
  }
  for (size_t i = 0; i < list->items.size(); ++i) {
    const JsonValue& item = list->items[i];
    // Messages count networks from 1, the index from 0.
    std::string where = "network " + std::to_string(i + 1);
    if (item.kind != JsonKind::object) {
      *err = where + " is not an object";
      return false;
    }
    Wwiv5Network network;
    const JsonValue* type = jsonMember(item, "type");
    // A type may be a name or a whole number from 0 to 255: 0 becomes "wwivnet", while 3.5, 256
    // and an empty name are refused. The range is tested before the cast, which would be undefined
    // for a number that does not fit.
    if (type != nullptr && type->kind == JsonKind::string && !type->text.empty()) {
      network.type = type->text;
    } else if (type != nullptr && type->kind == JsonKind::number && type->number >= 0 && type->number <= 255 &&
               std::floor(type->number) == type->number) {
      network.type = networkTypeName(static_cast<unsigned char>(type->number));
    } else {
      *err = where + (type == nullptr ? " has no \"type\"" : ": \"type\" is neither a name nor a number");
      return false;
    }
    const JsonValue* name = jsonMember(item, "name");
    if (name == nullptr || name->kind != JsonKind::string || name->text.empty()) {
      *err = where + (name == nullptr ? " has no \"name\"" : ": \"name\" is not a text");
      return false;
    }
    network.name = name->text;
    // The name is known by now, so a fault in dir can show it beside the number.
    if (!textMember(item, "dir", where + " (" + network.name + ")", &network.dir, err)) return false;
    const JsonValue* sysnum = jsonMember(item, "sysnum");
    // sysnum is optional: absent, not a number or too large, it stays 0. The bound of 2^31 keeps
    // the cast to int32_t defined, and a fraction is dropped, so 12.7 gives 12.
    if (sysnum != nullptr && sysnum->kind == JsonKind::number && std::fabs(sysnum->number) < 2147483648.0) {
      network.sysnum = static_cast<int32_t>(sysnum->number);
    }
    networks->push_back(std::move(network));
  }
  return true;
}

bool readNetworksDat(std::string_view bytes, std::vector<Wwiv5Network>* networks, std::string* err) {
  networks->clear();
  // A file of 250 bytes leaves a remainder of 50 and is refused. An empty file passes with no
  // networks.
  if (bytes.size() % kNetworkRecordSize != 0) {
    *err = "is " + std::to_string(bytes.size()) + " bytes long, no whole number of network records of " +
           std::to_string(kNetworkRecordSize) + " bytes";
    return false;
  }
  for (size_t at = 0; at < bytes.size(); at += kNetworkRecordSize) {
    std::string_view record = bytes.substr(at, kNetworkRecordSize);
    Wwiv5Network network;
    // Through unsigned char a type byte of 200 stays 200 where char is signed.
    network.type = networkTypeName(static_cast<unsigned char>(record[0]));
    // Unlike networks.json, a record may leave name or dir empty. Such a network is still listed,
    // and is refused only when it is the one chosen.
    network.name = fixedText(record, 1, 16);
    network.dir = fixedText(record, 17, 69);
    network.sysnum = littleEndian16(reinterpret_cast<const uint8_t*>(record.data()) + 86);
    networks->push_back(std::move(network));
  }
  return true;
}

bool chooseNetwork(const std::vector<Wwiv5Network>& networks, std::string_view wanted, size_t* chosen,
                   std::string* err) {
  // The first network that fits decides, and later ones are not looked at. With wanted empty, a
  // nameless wwivnet network therefore ends the search with a message even when a named one
  // follows.
  for (size_t i = 0; i < networks.size(); ++i) {
    bool fits = wanted.empty() ? platform::sameIgnoringCase(networks[i].type, "wwivnet")
                               : platform::sameIgnoringCase(networks[i].name, wanted);
    if (fits && networks[i].name.empty()) {
      // (only networks.dat can give one: networks.json names every network)
      *err = "network " + std::to_string(i + 1) + " (" + networks[i].type +
             ") has no name, and net.log tells a network's sessions by its name";
      return false;
    }
    if (fits) {
      *chosen = i;
      return true;
    }
  }
  // Both messages list the networks there are and give the variable, so the sysop can see which
  // names it may take.
  if (wanted.empty()) {
    *err =
        "no network of type wwivnet (" + networkNames(networks) + "; " + kNetworkVariable + " names the one to keep)";
  } else {
    *err = "no network named " + std::string(wanted) + " (" + kNetworkVariable + "; " + networkNames(networks) + ")";
  }
  return false;
}

// The return value tells whether the search went through, *found whether there is a configuration.
// A config.dat without the WWIV 5 beginning gives true with *found false, which is no error.
bool findWwiv5Config(bool* found, std::string* configFile, std::string* inHand, std::string* err) {
  *found = false;
  bool exists = false;
  // For config.json its presence is enough; its contents are first read in readWwiv5Setup.
  if (!platform::fileExists("config.json", platform::FileRole::input, &exists, err)) return false;
  if (exists) {
    *found = true;
    *configFile = "config.json";
    return true;
  }
  if (!platform::fileExists("config.dat", platform::FileRole::input, &exists, err)) return false;
  // Neither file is there: *found stays false, and findBbsLayout goes on to CHAIN.TXT.
  if (!exists) return true;
  // The DOS versions kept a CONFIG.DAT of their own; only WWIV 5 begins it with its name.
  std::string bytes;
  // The length limit holds for a config.dat of either kind, so one that is too long is a failure
  // and not just a file that does not match.
  if (!readConfigFile("config.dat", &bytes, inHand, err)) return false;
  if (isWwiv5ConfigDat(bytes)) {
    *found = true;
    *configFile = "config.dat";
  }
  return true;
}

bool readWwiv5Setup(const std::string& configFile, std::string_view wanted, Wwiv5Setup* setup, std::string* inHand,
                    std::string* err) {
  *setup = Wwiv5Setup{};
  setup->configFile = configFile;
  std::string text;
  // Takes the messages that lack a file name, each joined to its file below.
  std::string why;
  if (!readConfigFile(configFile, &text, inHand, err)) return false;
  // The ending of the name picks the format. The size test comes first, since a shorter name would
  // make the subtraction wrap around.
  bool json = configFile.size() >= 5 && platform::sameIgnoringCase(configFile.substr(configFile.size() - 5), ".json");
  if (!(json ? readConfigJson(text, &setup->dirs, &why) : readConfigDat(text, &setup->dirs, &why))) {
    *err = configFile + ": " + why;
    return false;
  }
  // networks.json is the current one where both are.
  std::vector<Wwiv5Network> networks;
  bool exists = false;
  setup->networksFile = platform::joinDosPath(setup->dirs.dataDir, "networks.json");
  if (!platform::fileExists(setup->networksFile, platform::FileRole::input, &exists, err)) return false;
  // Only a missing networks.json leads to networks.dat. One that is there but damaged ends in an
  // error, so older data never silently takes its place.
  if (!exists) {
    setup->networksFile = platform::joinDosPath(setup->dirs.dataDir, "networks.dat");
    if (!platform::fileExists(setup->networksFile, platform::FileRole::input, &exists, err)) return false;
    if (!exists) {
      *err = platform::joinDosPath(setup->dirs.dataDir, "networks.json") +
             ": cannot be found (nor networks.dat), named by " + configFile + " as the data directory";
      return false;
    }
  }
  if (!readConfigFile(setup->networksFile, &text, inHand, err)) return false;
  // The path ends in networks.json or networks.dat here, so it has at least five characters and
  // needs no size test.
  bool jsonNetworks = platform::sameIgnoringCase(setup->networksFile.substr(setup->networksFile.size() - 5), ".json");
  if (!(jsonNetworks ? readNetworksJson(text, &networks, &why) : readNetworksDat(text, &networks, &why))) {
    *err = setup->networksFile + ": " + why;
    return false;
  }
  size_t chosen = 0;
  if (!chooseNetwork(networks, wanted, &chosen, &why)) {
    *err = setup->networksFile + ": " + why;
    return false;
  }
  // A copy, because networks ends with this function.
  setup->network = networks[chosen];
  // Only networks.dat can bring an empty dir this far, as readNetworksJson refuses one.
  if (setup->network.dir.empty()) {
    *err = setup->networksFile + ": network " + setup->network.name + " names no directory";
    return false;
  }
  return true;
}

}  // namespace quillmere
