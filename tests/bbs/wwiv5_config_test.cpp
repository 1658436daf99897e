/*
 * Checks the way from WWIV 5's configuration files to the one network whose log is wanted. The
 * first tests hand bytes straight to the readers of config.json, config.dat, networks.json and
 * networks.dat, and a list of networks to chooseNetwork. The later ones write real files into a
 * temporary directory and go the whole way: findWwiv5Config names the configuration file, then
 * readWwiv5Setup reads it, finds the networks file in its data directory and picks the network.
 * The two JSON texts and the two record builders below are shared, so a change to one of them
 * alters what several tests expect.
 */
#include "bbs/wwiv5_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillmere {
namespace {

using quillmere::testing::CurrentDir;
using quillmere::testing::TempDir;
using quillmere::testing::writeFile;

// A config.dat of WWIV 5.2 to 5.5: its tag, then the two directories at their offsets.
std::string configDat(const std::string& gfiles, const std::string& data, const std::string& tag = {"WWIV\0", 5}) {
  // The buffer starts as all NULs, and each replace puts in as many bytes as it takes out, so the
  // length stays 1024 and a shorter text is ended by the NULs left behind it. The default tag is
  // given with its length, 5, because its NUL would otherwise be lost.
  std::string bytes(1024, '\0');
  bytes.replace(0, tag.size(), tag);
  bytes.replace(kConfigDatGfilesAt, gfiles.size(), gfiles);
  bytes.replace(kConfigDatDataAt, data.size(), data);
  return bytes;
}

// One record of networks.dat.
std::string networkRecord(unsigned char type, const std::string& name, const std::string& dir, uint16_t sysnum) {
  // The name has bytes 1 to 16, the directory bytes 17 to 85 and the system number bytes 86 and
  // 87, low byte first: 2150 is 0x0866, stored as 0x66, 0x08. A longer name or directory would run
  // into the field after it.
  std::string record(kNetworkRecordSize, '\0');
  record[0] = static_cast<char>(type);
  record.replace(1, name.size(), name);
  record.replace(17, dir.size(), dir);
  record[86] = static_cast<char>(sysnum & 0xFF);
  record[87] = static_cast<char>(sysnum >> 8);
  return record;
}

// Besides the two directories this holds members the reader has no use for and must pass over.
// "data/" is also where the file tests put their networks file.
const char kConfigJson[] = R"({
  "config": {
    "header": {"written_by_wwiv_num_version": 560, "config_revision_number": 3},
    "systemname": "Quiet Harbour",
    "msgsdir": "msgs/",
    "gfilesdir": "gfiles/",
    "datadir": "data/",
    "newuser_restrict": 0
  }
})";

// The ftn network comes first so that taking the first wwivnet network differs from taking the
// first network. The order and the spelling of the names are repeated in the messages expected
// below.
const char kNetworksJson[] = R"({
  "networks": [
    {"type": "ftn", "name": "fsxnet", "dir": "nets/fsxnet/", "sysnum": 0},
    {"type": "wwivnet", "name": "WWIVnet", "dir": "nets/wwivnet/", "sysnum": 2150},
    {"type": "wwivnet", "name": "RushNet", "dir": "C:\\wwiv\\nets\\rushnet\\", "sysnum": 12345}
  ]
})";

TEST(Wwiv5Config, ReadsTheDirectoriesOfConfigJson) {
  Wwiv5Directories dirs;
  std::string err;
  ASSERT_TRUE(readConfigJson(kConfigJson, &dirs, &err)) << err;
  EXPECT_EQ(dirs.gfilesDir, "gfiles/");
  EXPECT_EQ(dirs.dataDir, "data/");
  ASSERT_TRUE(
      readConfigJson(R"({"config":{"gfilesdir":"C:\\wwiv\\gfiles\\","datadir":"/srv/wwiv/data"}})", &dirs, &err))
      << err;
  EXPECT_EQ(dirs.gfilesDir, "C:\\wwiv\\gfiles\\");
  EXPECT_EQ(dirs.dataDir, "/srv/wwiv/data");
  struct Case {
    std::string text;
    std::string err;
  };
  // A syntax error comes through in the parser's own words. A text that parses but has the wrong
  // shape gets a message about the member at fault, and an empty directory is refused just as a
  // number is. No file is named here; readWwiv5Setup puts its name in front.
  const Case cases[] = {
      {"{\"config\": {\"gfilesdir\": \"gfiles\"", "line 1, column 34: the text ends where ',' or '}' should follow"},
      {"{\"gfilesdir\": \"gfiles\", \"datadir\": \"data\"}", "has no \"config\" object"},
      {"{\"config\": [\"gfiles\"]}", "has no \"config\" object"},
      {"{\"config\": {\"datadir\": \"data\"}}", "its \"config\" has no \"gfilesdir\""},
      {"{\"config\": {\"gfilesdir\": \"gfiles\"}}", "its \"config\" has no \"datadir\""},
      {"{\"config\": {\"gfilesdir\": 7, \"datadir\": \"data\"}}",
       "its \"config\": \"gfilesdir\" is not a directory text"},
      {"{\"config\": {\"gfilesdir\": \"\", \"datadir\": \"data\"}}",
       "its \"config\": \"gfilesdir\" is not a directory text"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(readConfigJson(c.text, &dirs, &err)) << c.text;
    EXPECT_EQ(err, c.err) << c.text;
  }
}

TEST(Wwiv5Config, ReadsTheDirectoriesOfConfigDat) {
  EXPECT_TRUE(isWwiv5ConfigDat(configDat("gfiles/", "data/")));
  // The tag is five bytes, the four capitals and a NUL. "WWIV4" has a digit where the NUL belongs,
  // "wwiv" is followed by a NUL but has the wrong case, and the bare four letters end before the
  // NUL.
  EXPECT_FALSE(isWwiv5ConfigDat(configDat("gfiles/", "data/", "WWIV4")));
  EXPECT_FALSE(isWwiv5ConfigDat(configDat("gfiles/", "data/", "wwiv")));
  EXPECT_FALSE(isWwiv5ConfigDat(std::string("WWIV", 4)));
  EXPECT_FALSE(isWwiv5ConfigDat(""));
  Wwiv5Directories dirs;
  std::string err;
  ASSERT_TRUE(readConfigDat(configDat("C:\\WWIV\\GFILES\\", "C:\\WWIV\\DATA\\"), &dirs, &err)) << err;
  EXPECT_EQ(dirs.gfilesDir, "C:\\WWIV\\GFILES\\");
  EXPECT_EQ(dirs.dataDir, "C:\\WWIV\\DATA\\");
  // A text that fills its 81 bytes has no NUL of its own.
  ASSERT_TRUE(readConfigDat(configDat(std::string(81, 'g'), std::string(81, 'd')), &dirs, &err)) << err;
  EXPECT_EQ(dirs.gfilesDir, std::string(81, 'g'));
  EXPECT_EQ(dirs.dataDir, std::string(81, 'd'));
  EXPECT_FALSE(readConfigDat(configDat("gfiles/", "data/").substr(0, 284), &dirs, &err));
  EXPECT_EQ(err, "is 284 bytes long, too short to name gfilesdir and datadir");
  EXPECT_FALSE(readConfigDat(configDat("", "data/"), &dirs, &err));
  EXPECT_EQ(err, "names no gfilesdir");
}

TEST(Wwiv5Config, ReadsTheNetworks) {
  std::vector<Wwiv5Network> networks;
  std::string err;
  ASSERT_TRUE(readNetworksJson(kNetworksJson, &networks, &err)) << err;
  ASSERT_EQ(networks.size(), 3u);
  EXPECT_EQ(networks[1].type, "wwivnet");
  EXPECT_EQ(networks[1].name, "WWIVnet");
  EXPECT_EQ(networks[1].dir, "nets/wwivnet/");
  EXPECT_EQ(networks[1].sysnum, 2150);
  EXPECT_EQ(networks[2].dir, "C:\\wwiv\\nets\\rushnet\\");
  // A type written as its number.
  ASSERT_TRUE(readNetworksJson(R"({"networks":[{"type":0,"name":"wwivnet","dir":"n/"}]})", &networks, &err)) << err;
  EXPECT_EQ(networks[0].type, "wwivnet");
  struct Case {
    std::string text;
    std::string err;
  };
  // Networks are counted from 1 in the messages, and the name is added once it is known, as in
  // "network 1 (a)". One bad entry refuses the whole file, even after a good one.
  const Case cases[] = {
      {"{\"networks\": {}}", "has no \"networks\" array"},
      {"{\"networks\": [\"wwivnet\"]}", "network 1 is not an object"},
      {"{\"networks\": [{\"name\": \"a\", \"dir\": \"d\"}]}", "network 1 has no \"type\""},
      {"{\"networks\": [{\"type\": true, \"name\": \"a\", \"dir\": \"d\"}]}",
       "network 1: \"type\" is neither a name nor a number"},
      {"{\"networks\": [{\"type\": \"wwivnet\", \"name\": \"a\", \"dir\": \"d\"}, {\"type\": \"wwivnet\", \"dir\": "
       "\"d\"}]}",
       "network 2 has no \"name\""},
      {"{\"networks\": [{\"type\": \"wwivnet\", \"name\": \"a\"}]}", "network 1 (a) has no \"dir\""},
      {"{\"networks\": [{\"type\": \"wwivnet\", \"name\": \"a\", \"dir\": \"d\"},]}",
       "line 1, column 60: expected a value, found ']'"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(readNetworksJson(c.text, &networks, &err)) << c.text;
    EXPECT_EQ(err, c.err) << c.text;
  }
  // The last record fills its name and directory to the last byte, 16 and 69, so no NUL parts them
  // and the reader must stop at the width of the field. Its number, 65535, would turn negative in
  // a signed 16-bit type.
  std::string dat = networkRecord(1, "fsxnet", "nets\\fsxnet\\", 0) +
                    networkRecord(0, "wwivnet", "C:\\WWIV\\NETS\\WWIVNET\\", 2150) +
                    networkRecord(0, std::string(16, 'n'), std::string(69, 'd'), 65535);
  ASSERT_TRUE(readNetworksDat(dat, &networks, &err)) << err;
  ASSERT_EQ(networks.size(), 3u);
  // Type 0 is given the name wwivnet, while another number is kept as "type 1"; the same kind of
  // network can thus be called differently when it comes from networks.json.
  EXPECT_EQ(networks[0].type, "type 1");
  EXPECT_EQ(networks[0].name, "fsxnet");
  EXPECT_EQ(networks[1].type, "wwivnet");
  EXPECT_EQ(networks[1].dir, "C:\\WWIV\\NETS\\WWIVNET\\");
  EXPECT_EQ(networks[1].sysnum, 2150);
  EXPECT_EQ(networks[2].name, std::string(16, 'n'));
  EXPECT_EQ(networks[2].dir, std::string(69, 'd'));
  EXPECT_EQ(networks[2].sysnum, 65535);
  // 250 bytes are two whole records and half of a third. The file is refused rather than read as
  // two networks.
  EXPECT_FALSE(readNetworksDat(dat.substr(0, 250), &networks, &err));
  EXPECT_EQ(err, "is 250 bytes long, no whole number of network records of 100 bytes");
}

TEST(Wwiv5Config, ChoosesTheFirstWwivnetNetworkOrTheOneNamed) {
  std::vector<Wwiv5Network> networks;
  std::string err;
  ASSERT_TRUE(readNetworksJson(kNetworksJson, &networks, &err)) << err;
  struct Case {
    std::string wanted;
    size_t chosen;
  };
  // An empty name asks for the first network of type wwivnet. Any other is compared with the
  // networks' names, ignoring case and whatever the type, so "FsxNet" picks the ftn network at
  // index 0.
  const Case cases[] = {{"", 1}, {"wwivnet", 1}, {"rushnet", 2}, {"RUSHNET", 2}, {"FsxNet", 0}};
  for (const auto& c : cases) {
    // 99 is no index of the list, so a call that succeeds without setting it is noticed.
    size_t chosen = 99;
    ASSERT_TRUE(chooseNetwork(networks, c.wanted, &chosen, &err)) << c.wanted << ": " << err;
    EXPECT_EQ(chosen, c.chosen) << c.wanted;
  }
  size_t chosen = 0;
  EXPECT_FALSE(chooseNetwork(networks, "fidonet", &chosen, &err));
  EXPECT_EQ(err,
            "no network named fidonet (QUILLMERE_NETWORK; there are fsxnet (ftn), WWIVnet (wwivnet), RushNet "
            "(wwivnet))");
  networks.erase(networks.begin() + 1, networks.end());
  EXPECT_FALSE(chooseNetwork(networks, "", &chosen, &err));
  EXPECT_EQ(err, "no network of type wwivnet (there are fsxnet (ftn); QUILLMERE_NETWORK names the one to keep)");
  EXPECT_FALSE(chooseNetwork({}, "", &chosen, &err));
  EXPECT_EQ(err, "no network of type wwivnet (there are none; QUILLMERE_NETWORK names the one to keep)");
  // networks.dat may hold a wwivnet record without a name; no line of net.log could be its.
  ASSERT_TRUE(readNetworksDat(
      networkRecord(1, "fsxnet", "f\\", 0) + networkRecord(0, "", "w\\", 1) + networkRecord(0, "wwivnet", "w\\", 1),
      &networks, &err));
  // The nameless record is the first of type wwivnet, and the choice stops there with an error
  // instead of moving on to the third record. Asking for that one by name, as below, gets past it.
  EXPECT_FALSE(chooseNetwork(networks, "", &chosen, &err));
  EXPECT_EQ(err, "network 2 (wwivnet) has no name, and net.log tells a network's sessions by its name");
  ASSERT_TRUE(chooseNetwork(networks, "WWIVNET", &chosen, &err)) << err;
  EXPECT_EQ(chosen, 2u);
}

TEST(Wwiv5Config, FindsAndReadsTheConfigurationOfTheMainDirectory) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;
    bool found;
    std::string configFile;
    std::string networksFile;
    std::string gfilesDir;
    std::string networkDir;
  };
  // Its directory is spelt unlike the one in kNetworksJson, so the directory that comes out tells
  // which of the two networks files was read.
  const std::string networksDat = networkRecord(0, "wwivnet", "nets\\dat\\", 1);
  const Case cases[] = {
      {"a DOS WWIV's own CONFIG.DAT",
       {{"CONFIG.DAT", std::string(512, 'x')}, {"CHAIN.TXT", ""}},
       false,
       "",
       "",
       "",
       ""},
      {"nothing", {}, false, "", "", "", ""},
      {"config.json",
       {{"config.json", kConfigJson}, {"data/networks.json", kNetworksJson}},
       true,
       "config.json",
       "data/networks.json",
       "gfiles/",
       "nets/wwivnet/"},
      {"config.dat",
       {{"config.dat", configDat("GFILES\\", "DATA\\")}, {"data/networks.dat", networksDat}},
       true,
       "config.dat",
       "DATA\\networks.dat",
       "GFILES\\",
       "nets\\dat\\"},
      {"both: config.json is the current one",
       {{"config.json", kConfigJson},
        {"config.dat", configDat("old\\", "old\\")},
        {"data/networks.json", kNetworksJson},
        {"data/networks.dat", networksDat}},
       true,
       "config.json",
       "data/networks.json",
       "gfiles/",
       "nets/wwivnet/"},
      {"networks.dat alone",
       {{"config.json", kConfigJson}, {"data/networks.dat", networksDat}},
       true,
       "config.json",
       "data/networks.dat",
       "gfiles/",
       "nets\\dat\\"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // findWwiv5Config is given no directory and looks where the process stands, so this comes
    // before the call. Being declared after dir, it is also destroyed before it.
    CurrentDir here(dir.path());
    for (const auto& [name, bytes] : c.files) writeFile(dir / name, bytes);
    // Starts as true so that the cases without a configuration show that the call itself sets it
    // to false.
    bool found = true;
    std::string configFile;
    std::string inHand;
    std::string err;
    ASSERT_TRUE(findWwiv5Config(&found, &configFile, &inHand, &err)) << c.name << ": " << err;
    EXPECT_EQ(found, c.found) << c.name;
    if (!found) continue;
    EXPECT_EQ(configFile, c.configFile) << c.name;
    Wwiv5Setup setup;
    ASSERT_TRUE(readWwiv5Setup(configFile, "", &setup, &inHand, &err)) << c.name << ": " << err;
    // inHand tells what the run was busy with. After a successful read it names the networks file,
    // the last one opened.
    EXPECT_EQ(inHand, "reading " + c.networksFile) << c.name;
    EXPECT_EQ(setup.networksFile, c.networksFile) << c.name;
    EXPECT_EQ(setup.dirs.gfilesDir, c.gfilesDir) << c.name;
    EXPECT_EQ(setup.network.dir, c.networkDir) << c.name;
  }
}

TEST(Wwiv5Config, AConfigurationThatCannotBeReadIsNamed) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string wanted;
    std::string err;
  };
  // The messages begin with the file at fault, which need not be the configuration file. Seven
  // bytes are enough to recognise config.dat by its tag but not to hold the directories. With no
  // networks file at all, the message is put under networks.json and mentions the other name. A
  // record of 100 NULs reads as type 0, a wwivnet network with an empty name.
  const Case cases[] = {
      {"damaged config.json",
       {{"config.json", "{\"config\": {"}},
       "",
       "config.json: line 1, column 13: the text ends where a member name in double quotes should follow"},
      {"config.dat too short",
       {{"config.dat", std::string("WWIV\0\0\0", 7)}},
       "",
       "config.dat: is 7 bytes long, too short to name gfilesdir and datadir"},
      {"no networks file",
       {{"config.json", kConfigJson}},
       "",
       "data/networks.json: cannot be found (nor networks.dat), named by config.json as the data directory"},
      {"damaged networks.json",
       {{"config.json", kConfigJson}, {"data/networks.json", "{\"networks\": [}"}},
       "",
       "data/networks.json: line 1, column 15: expected a value, found '}'"},
      {"no such network",
       {{"config.json", kConfigJson}, {"data/networks.json", kNetworksJson}},
       "fidonet",
       "data/networks.json: no network named fidonet (QUILLMERE_NETWORK; there are fsxnet (ftn), WWIVnet (wwivnet), "
       "RushNet (wwivnet))"},
      {"damaged networks.dat",
       {{"config.json", kConfigJson}, {"data/networks.dat", std::string(99, '\0')}},
       "",
       "data/networks.dat: is 99 bytes long, no whole number of network records of 100 bytes"},
      {"a network without its directory",
       {{"config.json", kConfigJson}, {"data/networks.dat", networkRecord(0, "wwivnet", "", 1)}},
       "",
       "data/networks.dat: network wwivnet names no directory"},
      {"a wwivnet network without a name",
       {{"config.json", kConfigJson}, {"data/networks.dat", std::string(kNetworkRecordSize, '\0')}},
       "",
       "data/networks.dat: network 1 (wwivnet) has no name, and net.log tells a network's sessions by its name"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    CurrentDir here(dir.path());
    for (const auto& [name, bytes] : c.files) writeFile(dir / name, bytes);
    bool found = false;
    std::string configFile;
    std::string inHand;
    std::string err;
    // Finding succeeds in all these cases, the damaged ones too: what is wrong inside the files
    // comes out in readWwiv5Setup.
    ASSERT_TRUE(findWwiv5Config(&found, &configFile, &inHand, &err)) << c.name << ": " << err;
    ASSERT_TRUE(found) << c.name;
    Wwiv5Setup setup;
    EXPECT_FALSE(readWwiv5Setup(configFile, c.wanted, &setup, &inHand, &err)) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
  }
}

TEST(Wwiv5Config, AFileFarLongerThanAnyConfigurationIsRefusedUnread) {
  // Each file is made longer than the limit by a hole after its own bytes: it takes no room.
  struct Case {
    std::string name;
    std::string longFile;  // the one made too long
    std::string lastRead;  // the file read before it was met
    bool found;            // whether the configuration is found before the long file is met
  };
  const std::string configDatBytes = configDat("gfiles/", "data/");
  const Case cases[] = {
      {"config.json", "config.json", "", true},
      {"config.dat, looked at to tell WWIV 5's from a DOS system's", "config.dat", "", false},
      {"networks.json", "data/networks.json", "reading config.json", true},
      {"networks.dat", "data/networks.dat", "reading config.json", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    CurrentDir here(dir.path());
    // config.dat is looked at when there is no config.json, so this case must go without one.
    if (c.longFile == "config.dat") {
      writeFile(dir / "config.dat", configDatBytes);
    } else {
      writeFile(dir / "config.json", kConfigJson);
    }
    writeFile(dir / "data/networks.json", kNetworksJson);
    // networks.json would be taken before networks.dat, so it has to go for the long file to be
    // reached.
    if (c.longFile == "data/networks.dat") std::filesystem::remove(dir / "data/networks.json");
    // This writes the file in the networks.dat case alone, the others having theirs already. JSON
    // will do as its content, since the length is refused before the bytes are read.
    if (!std::filesystem::exists(dir / c.longFile)) writeFile(dir / c.longFile, kNetworksJson);
    // One byte past the limit: 16 * 1024 * 1024 + 1 = 16777217, the number in the message.
    std::filesystem::resize_file(dir / c.longFile, kLongestConfigFile + 1);
    bool found = false;
    std::string configFile;
    std::string inHand;
    std::string err;
    std::string refused = c.longFile +
                          ": is 16777217 bytes long, more than WWIV 5 writes in a configuration file "
                          "(16 MB at most); it was not read";
    // config.dat must be opened to see its tag, so there the finding itself fails. A config.json
    // is found without being read, and its length comes up in readWwiv5Setup.
    if (!c.found) {
      EXPECT_FALSE(findWwiv5Config(&found, &configFile, &inHand, &err)) << c.name;
      EXPECT_EQ(err, refused) << c.name;
      EXPECT_EQ(inHand, c.lastRead) << c.name;
      continue;
    }
    ASSERT_TRUE(findWwiv5Config(&found, &configFile, &inHand, &err)) << c.name << ": " << err;
    ASSERT_TRUE(found) << c.name;
    Wwiv5Setup setup;
    EXPECT_FALSE(readWwiv5Setup(configFile, "", &setup, &inHand, &err)) << c.name;
    EXPECT_EQ(err, refused) << c.name;
    // The long file is never announced as being read: inHand still names the file before it, or is
    // empty when it was the first.
    EXPECT_EQ(inHand, c.lastRead) << c.name;
  }
  // At the limit a file is read as any other.
  TempDir dir;
  CurrentDir here(dir.path());
  std::string json = kConfigJson;
  // Blanks after the closing brace are valid JSON, so the file can be filled up to exactly the
  // limit and still parse.
  writeFile(dir / "config.json", json + std::string(kLongestConfigFile - json.size(), ' '));
  writeFile(dir / "data/networks.json", kNetworksJson);
  Wwiv5Setup setup;
  std::string inHand;
  std::string err;
  EXPECT_TRUE(readWwiv5Setup("config.json", "", &setup, &inHand, &err)) << err;
}

}  // namespace
}  // namespace quillmere
