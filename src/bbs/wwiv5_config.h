// A WWIV 5 system's directories from its own configuration: config.json (or, before 5.6,
// config.dat) in the main directory names gfiles and data; networks.json (or networks.dat) in data
// names the networks, of which the run keeps the statistics of one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The directories config.json or config.dat names, relative to the main directory or absolute,
// as written there.
struct Wwiv5Directories {
  std::string gfilesDir;  // where net.log is
  std::string dataDir;    // where networks.json or networks.dat is
};

// One network of networks.json or networks.dat.
struct Wwiv5Network {
  std::string type;  // "wwivnet", "ftn", ... as written; networks.dat gives "wwivnet" for type 0
  std::string name;  // as net.log ends its lines, whatever the case
  std::string dir;   // where its callout.net is, relative to the main directory or absolute
  int32_t sysnum = 0;
};

// config.dat as WWIV 5.2 to 5.5 write it (offsets in bytes):
//        0     5 "WWIV" and a NUL
//      123    81 gfilesdir, NUL-terminated
//      204    81 datadir, NUL-terminated
constexpr size_t kConfigDatGfilesAt = 123;
constexpr size_t kConfigDatDataAt = 204;
constexpr size_t kConfigDatTextSize = 81;

// networks.dat: one record of 100 bytes per network, in order:
//        0     1 type, 0 = wwivnet
//        1    16 name, NUL-terminated
//       17    69 dir, NUL-terminated
//       86     2 sysnum, 16-bit little-endian
//       88    12 not read
constexpr size_t kNetworkRecordSize = 100;

/// No file of WWIV 5's configuration is near this long (config.dat is 5660 bytes, a networks.json
/// of a hundred networks some 10 KB): a longer one is refused by name before it is read, so that
/// a damaged or planted file cannot take all the memory.
inline constexpr uint64_t kLongestConfigFile = uint64_t{16} << 20;

/// True for the bytes of a config.dat that WWIV 5.2 or later wrote: "WWIV" and a NUL first.
bool isWwiv5ConfigDat(std::string_view bytes);
/// "gfilesdir" and "datadir" of config.json's "config" object. False, with *err saying where the
/// text is damaged or what is missing.
bool readConfigJson(std::string_view text, Wwiv5Directories* dirs, std::string* err);
/// gfilesdir and datadir of config.dat. False for a file too short to hold them, or an empty one.
bool readConfigDat(std::string_view bytes, Wwiv5Directories* dirs, std::string* err);
/// The networks of networks.json's "networks" array, in order. False for damaged text, or a
/// network without its type, name or dir.
bool readNetworksJson(std::string_view text, std::vector<Wwiv5Network>* networks, std::string* err);
/// The networks of networks.dat, in order. False when its length is no whole number of records.
bool readNetworksDat(std::string_view bytes, std::vector<Wwiv5Network>* networks, std::string* err);
/// The network whose statistics the run keeps: the one of that name (letters a-z taken as A-Z),
/// or with an empty name the first of type wwivnet. False, with *err naming what was sought and
/// what there is, when there is no such network, or when the one found has no name (no line of
/// net.log could be told as its own).
bool chooseNetwork(const std::vector<Wwiv5Network>& networks, std::string_view wanted, size_t* chosen,
                   std::string* err);

// What a WWIV 5 run takes from the BBS's configuration.
struct Wwiv5Setup {
  std::string configFile;    // config.json or config.dat, as found
  std::string networksFile;  // the networks file read, in the data directory
  Wwiv5Directories dirs;
  Wwiv5Network network;  // the chosen one
};

/// The environment variable that names the network to keep, when it is not the first wwivnet one.
inline constexpr char kNetworkVariable[] = "QUILLMERE_NETWORK";

/// True in *found when the main directory (the current one) holds WWIV 5's configuration:
/// config.json, or a config.dat that begins with "WWIV" and a NUL. *configFile names it; with
/// both, config.json is the current one. *inHand says which file is being read ("reading
/// config.dat"), for a failure that may strike anywhere: memory running out.
bool findWwiv5Config(bool* found, std::string* configFile, std::string* inHand, std::string* err);
/// Reads the configuration findWwiv5Config found, the networks file of its data directory and
/// chooses the network (wanted as for chooseNetwork), *inHand naming each file as it is read.
/// False, with *err naming the file or the network, when one of them cannot be read, is longer
/// than kLongestConfigFile, or the network does not exist or has no name.
bool readWwiv5Setup(const std::string& configFile, std::string_view wanted, Wwiv5Setup* setup, std::string* inHand,
                    std::string* err);

}  // namespace quillmere
