// Names planted where the program reads and writes, as someone with write access to a BBS
// directory (a caller's upload, another program) could plant them before a nightly run as root:
// symbolic links, FIFOs, devices and directories. None is read or written through, none holds the
// run, and none changes anything: the run ends at once with one line naming it. Files the program
// replaces keep their owner and group, and only their permission bits, read-only ones too; a
// commit record planted in the program's form makes no second file beside one it names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/netlog_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillmere {
namespace {

using namespace quillmere::testing;
namespace fs = std::filesystem;

// What a planted name is.
enum class Plant { linkToSecret, danglingLink, linkToZero, linkToNull, linkToCopy, fifo, directory };

// Every planted name ends the run at once; a run that hangs is killed after this long.
constexpr int kDeadlineSeconds = 20;

// A BBS directory beside a root-only file and a root-only directory, where names are planted.
class PlantedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    // A root-only file and a root-only directory outside the BBS.
    fs::create_directories(dir_ / "vault");
    writeFile(dir_ / "vault/secret", "root's secret\n");
    ::chmod((dir_ / "vault/secret").c_str(), 0600);
    ::chmod((dir_ / "vault").c_str(), 0700);
  }
  fs::path bbs() const { return dir_ / "bbs"; }
  fs::path secret() const { return dir_ / "vault/secret"; }
  fs::path madeByRoot() const { return dir_ / "vault/made-by-root"; }

  // Replaces the name (relative to the BBS) by the plant.
  void plant(const std::string& name, Plant what) const {
    fs::path at = bbs() / name;
    fs::path copy = dir_ / "copy-of" / at.filename();
    if (what == Plant::linkToCopy) {
      fs::create_directories(copy.parent_path());
      fs::copy_file(at, copy, fs::copy_options::overwrite_existing);
    }
    fs::remove_all(at);
    switch (what) {
      case Plant::linkToSecret:
        fs::create_symlink(secret(), at);
        break;
      case Plant::danglingLink:
        fs::create_symlink(madeByRoot(), at);
        break;
      case Plant::linkToZero:
        fs::create_symlink("/dev/zero", at);
        break;
      case Plant::linkToNull:
        fs::create_symlink("/dev/null", at);
        break;
      case Plant::linkToCopy:
        fs::create_symlink(copy, at);
        break;
      case Plant::fifo:
        ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
        break;
      case Plant::directory:
        fs::create_directory(at);
        break;
    }
  }

  // The run ended at once with status 2 and exactly one line that begins as given, and nothing
  // changed: not in the BBS, not the secret, and nothing was made through a link.
  void expectRefused(const std::string& name, const std::vector<std::string>& args, const std::string& begins) {
    auto before = snapshot(bbs());
    RunLimits limits;
    limits.timeoutSeconds = kDeadlineSeconds;
    auto run = runQuillmereWith(bbs(), args, limits);
    EXPECT_EQ(run.status, 2) << name << ": " << run.err;
    EXPECT_EQ(run.err.rfind("quillmere: " + begins, 0), 0u) << name << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << name << ": one line: " << run.err;
    EXPECT_EQ(snapshot(bbs()), before) << name;
    EXPECT_EQ(readFile(secret()), "root's secret\n") << name;
    EXPECT_FALSE(fs::exists(madeByRoot())) << name;
  }

  // Each name, planted in turn in a copy of the BBS, ends the run with its message.
  struct RefusedInput {
    std::string name;
    std::string file;
    Plant plant;
    std::string message;
  };
  void expectEachRefused(const std::vector<RefusedInput>& cases) {
    for (const auto& c : cases) {
      TempDir saved;
      fs::copy(bbs(), saved / "bbs", fs::copy_options::recursive);
      plant(c.file, c.plant);
      expectRefused(c.name, {}, c.message);
      fs::remove_all(bbs());
      fs::copy(saved / "bbs", bbs(), fs::copy_options::recursive);
    }
  }

  // A run with each of the inputs a link to a copy of itself writes what a run without links
  // writes, and says nothing.
  void expectLinkedInputsReadAsUsual(const std::vector<std::string>& inputs, const std::vector<std::string>& args) {
    fs::copy(bbs(), dir_ / "plain", fs::copy_options::recursive);
    ASSERT_EQ(runQuillmere(dir_ / "plain", args).status, 0);
    for (const std::string& name : inputs) plant(name, Plant::linkToCopy);
    auto run = runQuillmere(bbs(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(netlogOf(bbs()), netlogOf(dir_ / "plain"));
  }

  TempDir dir_;
};

// The sample BBS after a first run, with a new connection in today's log.
class HostilePaths : public PlantedNames {
 protected:
  void SetUp() override {
    PlantedNames::SetUp();
    copySampleBbs(bbs());
    ASSERT_EQ(runQuillmere(bbs(), {}).status, 0);
    // A new connection, so that a run would change the statistics.
    writeFile(bbs() / "GFILES/NETDAT0.LOG",
              readFile(bbs() / "GFILES/NETDAT0.LOG") + "=12/22/26 05:00:00 To  3021   Sent:    5k, Recd    7k\r\n\r\n");
  }
};

// The sample WWIV 5 system before its first run: its configuration, networks, net.log and callout
// list are all inputs.
class HostileWwiv5Paths : public PlantedNames {
 protected:
  void SetUp() override {
    PlantedNames::SetUp();
    fs::copy(fs::path(QUILLMERE_SOURCE_DIR) / "examples/wwiv5-bbs", bbs(), fs::copy_options::recursive);
  }
};

TEST_F(HostilePaths, TheTestFileOfSlashPIsNeverOpenedThroughALinkNorAnythingButAFile) {
  struct Case {
    std::string name;
    Plant plant;
    std::string kind;
  };
  const Case cases[] = {
      {"a link to a root-only file, which a root run would empty", Plant::linkToSecret, "a symbolic link"},
      {"a dangling link, through which a root run would create a file", Plant::danglingLink, "a symbolic link"},
      {"a FIFO, whose opening would wait for a reader", Plant::fifo, "a FIFO"},
      {"a directory", Plant::directory, "a directory"},
  };
  fs::create_directories(bbs() / "OUT");
  for (const auto& c : cases) {
    plant("OUT/TST.TST", c.plant);
    expectRefused(c.name, {"/POUT"},
                  "OUT\\TST.TST: is " + c.kind +
                      "; the test of the /P directory makes and deletes a regular file of this name and opens "
                      "nothing else (remove it)\n");
    fs::remove_all(bbs() / "OUT/TST.TST");
  }
  // A test file that an earlier run left is an ordinary file: taken and deleted again.
  writeFile(bbs() / "OUT/TST.TST", "left");
  auto run = runQuillmere(bbs(), {"/POUT"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(bbs() / "OUT/TST.TST"));
  EXPECT_TRUE(fs::exists(bbs() / "OUT/DAYSTAT.DOC"));
}

TEST_F(HostilePaths, FilesTheRunReplacesAreNeverReadOrWrittenThroughALink) {
  struct Case {
    std::string name;
    std::string file;  // in the BBS
    Plant plant;
    std::vector<std::string> args;
    std::string dosName;
    std::string kind;
  };
  const Case cases[] = {
      {"this year's yearly file, a link to a root-only file",
       "NETLOG/NLYEAR.26",
       Plant::linkToSecret,
       {},
       "NETLOG\\NLYEAR.26",
       "a symbolic link"},
      {"this year's yearly file, a dangling link into a root-only directory",
       "NETLOG/NLYEAR.26",
       Plant::danglingLink,
       {},
       "NETLOG\\NLYEAR.26",
       "a symbolic link"},
      {"this year's yearly file, a link to /dev/zero",
       "NETLOG/NLYEAR.26",
       Plant::linkToZero,
       {},
       "NETLOG\\NLYEAR.26",
       "a symbolic link"},
      {"this year's yearly file, a FIFO",
       "NETLOG/NLYEAR.26",
       Plant::fifo,
       {},
       "NETLOG\\NLYEAR.26",
       "a FIFO, not a regular file"},
      {"last year's monthly file, which the bulletin reads, a link",
       "NETLOG/NLMONTH.25",
       Plant::linkToSecret,
       {},
       "NETLOG\\NLMONTH.25",
       "a symbolic link"},
      {"the yearly file of /Y25, a link",
       "NETLOG/NLYEAR.25",
       Plant::linkToSecret,
       {"/Y25"},
       "NETLOG\\NLYEAR.25",
       "a symbolic link"},
      {"this year's monthly file, a link to a copy of itself",
       "NETLOG/NLMONTH.26",
       Plant::linkToCopy,
       {},
       "NETLOG\\NLMONTH.26",
       "a symbolic link"},
      {"the bulletin, a link to a root-only file",
       "NETLOG/DAYSTAT.DOC",
       Plant::linkToSecret,
       {},
       "NETLOG\\DAYSTAT.DOC",
       "a symbolic link"},
      {"the bulletin, a directory",
       "NETLOG/DAYSTAT.DOC",
       Plant::directory,
       {},
       "NETLOG\\DAYSTAT.DOC",
       "a directory, not a regular file"},
      {"the local-area report, a dangling link",
       "NETLOG/LOCALST.26",
       Plant::danglingLink,
       {"/L"},
       "NETLOG\\LOCALST.26",
       "a symbolic link"},
      {"the node report, a link",
       "NETLOG/N3021.26",
       Plant::linkToSecret,
       {"/N3021"},
       "NETLOG\\N3021.26",
       "a symbolic link"},
      {"the monthly breakdown, a link",
       "NETLOG/YRSTAT.26",
       Plant::linkToSecret,
       {"/Y"},
       "NETLOG\\YRSTAT.26",
       "a symbolic link"},
      {"the configuration, a link to a root-only file",
       "NETLOG/NETLOG.CFG",
       Plant::linkToSecret,
       {},
       "NETLOG\\NETLOG.CFG",
       "a symbolic link"},
      {"the configuration, a link to a copy of itself",
       "NETLOG/NETLOG.CFG",
       Plant::linkToCopy,
       {},
       "NETLOG\\NETLOG.CFG",
       "a symbolic link"},
      {"the configuration, a FIFO",
       "NETLOG/NETLOG.CFG",
       Plant::fifo,
       {},
       "NETLOG\\NETLOG.CFG",
       "a FIFO, not a regular file"},
      {"the bulletin in the /P directory, a link",
       "OUT/DAYSTAT.DOC",
       Plant::linkToSecret,
       {"/POUT"},
       "OUT\\DAYSTAT.DOC",
       "a symbolic link"},
  };
  fs::create_directories(bbs() / "OUT");
  writeFile(bbs() / "OUT/DAYSTAT.DOC", "yesterday's bulletin");
  for (const auto& c : cases) {
    TempDir saved;
    fs::copy(bbs(), saved / "bbs", fs::copy_options::recursive);
    plant(c.file, c.plant);
    expectRefused(c.name, c.args,
                  c.dosName + ": is " + c.kind +
                      "; quillmere replaces its files whole and does not write through links or into other kinds "
                      "of files (to have the bulletins appear elsewhere, name that directory with /P)\n");
    fs::remove_all(bbs());
    fs::copy(saved / "bbs", bbs(), fs::copy_options::recursive);
  }
}

TEST_F(HostilePaths, InputsThatAreNotRegularFilesEndTheRunWithoutWaiting) {
  expectEachRefused({
      {"yesterday's log, a FIFO", "GFILES/NETDAT1.LOG", Plant::fifo,
       "GFILES\\NETDAT1.LOG: cannot be read: it is a FIFO\n"},
      {"the day before yesterday's log, a link to a character device", "GFILES/NETDAT2.LOG", Plant::linkToZero,
       "GFILES\\NETDAT2.LOG: cannot be read: it is a character device\n"},
      {"today's log, a directory", "GFILES/NETDAT0.LOG", Plant::directory,
       "GFILES\\NETDAT0.LOG: cannot be read: it is a directory\n"},
      {"CHAIN.TXT, a FIFO", "CHAIN.TXT", Plant::fifo, "CHAIN.TXT: cannot be read: it is a FIFO\n"},
      {"CHAIN.TXT, a directory", "CHAIN.TXT", Plant::directory, "CHAIN.TXT: cannot be read: it is a directory\n"},
      {"the callout list, a FIFO", "DATA/CALLOUT.NET", Plant::fifo,
       "DATA\\CALLOUT.NET: cannot be read: it is a FIFO\n"},
      {"the callout list, a link to /dev/null", "DATA/CALLOUT.NET", Plant::linkToNull,
       "DATA\\CALLOUT.NET: cannot be read: it is a character device\n"},
  });
}

TEST_F(HostilePaths, InputsReachedThroughLinksAreReadAsUsual) {
  // The BBS may keep its logs and its callout list elsewhere and link them in.
  expectLinkedInputsReadAsUsual({"GFILES/NETDAT0.LOG", "GFILES/NETDAT1.LOG", "DATA/CALLOUT.NET", "CHAIN.TXT"}, {});
}

TEST_F(HostileWwiv5Paths, InputsThatAreNotRegularFilesEndTheRunWithoutWaiting) {
  // WWIV 5's files are read, never written: a FIFO, a device or a directory in their place is no
  // configuration, and the message says what it is.
  expectEachRefused({
      {"config.json, a FIFO", "config.json", Plant::fifo, "config.json: cannot be read: it is a FIFO\n"},
      {"config.json, a directory", "config.json", Plant::directory, "config.json: cannot be read: it is a directory\n"},
      {"networks.json, a FIFO", "data/networks.json", Plant::fifo,
       "data/networks.json: cannot be read: it is a FIFO\n"},
      {"networks.json, a link to /dev/zero", "data/networks.json", Plant::linkToZero,
       "data/networks.json: cannot be read: it is a character device\n"},
      {"net.log, a FIFO", "gfiles/net.log", Plant::fifo, "gfiles/net.log: cannot be read: it is a FIFO\n"},
      {"the network's callout list, a FIFO", "nets/wwivnet/callout.net", Plant::fifo,
       "nets/wwivnet/CALLOUT.NET: cannot be read: it is a FIFO\n"},
  });
  // Without config.json and networks.json, config.dat and networks.dat are read in their place.
  fs::remove(bbs() / "config.json");
  expectEachRefused({{"config.dat, a FIFO", "config.dat", Plant::fifo, "config.dat: cannot be read: it is a FIFO\n"}});
  writeFile(bbs() / "config.json", readFile(fs::path(QUILLMERE_SOURCE_DIR) / "examples/wwiv5-bbs/config.json"));
  fs::remove(bbs() / "data/networks.json");
  expectEachRefused({{"networks.dat, a FIFO", "data/networks.dat", Plant::fifo,
                      "data/networks.dat: cannot be read: it is a FIFO\n"}});
}

TEST_F(HostileWwiv5Paths, InputsReachedThroughLinksAreReadAsUsual) {
  // The configuration, the networks, the log and the callout list kept elsewhere and linked in.
  expectLinkedInputsReadAsUsual({"config.json", "data/networks.json", "gfiles/net.log", "nets/wwivnet/callout.net"},
                                {"/L"});
}

// Owner, group and mode of a file.
struct Ownership {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  bool operator==(const Ownership&) const = default;
};

Ownership ownershipOf(const fs::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return {};
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

void giveAway(const fs::path& file, uid_t owner, gid_t group, mode_t mode) {
  ASSERT_EQ(::chown(file.c_str(), owner, group), 0) << file;
  ASSERT_EQ(::chmod(file.c_str(), mode), 0) << file;
}

// Numbers of a user and groups that need not exist: only their numbers matter here.
constexpr uid_t kBbsUser = 4242;
constexpr gid_t kBbsGroup = 4242;
constexpr gid_t kSysopGroup = 4300;

TEST_F(HostilePaths, ARootRunKeepsTheOwnersOfTheFilesItReplaces) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  // The BBS belongs to its own user; the sysop runs the program once as root.
  for (const auto& entry : fs::recursive_directory_iterator(bbs())) {
    ASSERT_EQ(::lchown(entry.path().c_str(), kBbsUser, kBbsGroup), 0);
  }
  giveAway(bbs() / "NETLOG/NLYEAR.26", kBbsUser, kSysopGroup, 0640);
  giveAway(bbs() / "NETLOG/NLMONTH.26", kBbsUser, kBbsGroup, 0660);
  // Set-user-ID and set-group-ID bits on a bulletin are not handed on to root's copy.
  giveAway(bbs() / "NETLOG/DAYSTAT.DOC", kBbsUser, kBbsGroup, 06755);
  std::string year = readFile(bbs() / "NETLOG/NLYEAR.26");
  auto run = runQuillmere(bbs(), {});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_NE(readFile(bbs() / "NETLOG/NLYEAR.26"), year) << "the run replaces the yearly file";
  EXPECT_EQ(ownershipOf(bbs() / "NETLOG/NLYEAR.26"), (Ownership{kBbsUser, kSysopGroup, 0640}));
  EXPECT_EQ(ownershipOf(bbs() / "NETLOG/NLMONTH.26"), (Ownership{kBbsUser, kBbsGroup, 0660}));
  EXPECT_EQ(ownershipOf(bbs() / "NETLOG/DAYSTAT.DOC"), (Ownership{kBbsUser, kBbsGroup, 0755}));
  // So the BBS's own user can go on running it.
  RunLimits bbsUser;
  bbsUser.asUser = true;
  bbsUser.uid = kBbsUser;
  bbsUser.gid = kBbsGroup;
  bbsUser.groups = {kBbsGroup};
  ::chmod(dir_.path().c_str(), 0755);
  writeFile(bbs() / "GFILES/NETDAT0.LOG",
            readFile(bbs() / "GFILES/NETDAT0.LOG") + "=12/22/26 05:30:00 To  3021   Sent:    5k, Recd    7k\r\n\r\n");
  auto later = runQuillmereWith(bbs(), {}, bbsUser);
  if (later.status == 127 || later.status == 123) GTEST_SKIP() << "the test user cannot reach the program";
  EXPECT_EQ(later.status, 0) << later.err;
}

TEST_F(HostilePaths, ARunAsTheBbsUserKeepsTheGroupWhereItMay) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  for (const auto& entry : fs::recursive_directory_iterator(bbs())) {
    ASSERT_EQ(::lchown(entry.path().c_str(), kBbsUser, kBbsGroup), 0);
  }
  // A yearly file that root made, in the sysops' group, which the BBS's user belongs to; a monthly
  // file in a group it does not belong to.
  giveAway(bbs() / "NETLOG/NLYEAR.26", 0, kSysopGroup, 0664);
  giveAway(bbs() / "NETLOG/NLMONTH.26", 0, 0, 0644);
  ::chmod(dir_.path().c_str(), 0755);
  RunLimits bbsUser;
  bbsUser.asUser = true;
  bbsUser.uid = kBbsUser;
  bbsUser.gid = kBbsGroup;
  bbsUser.groups = {kBbsGroup, kSysopGroup};
  auto run = runQuillmereWith(bbs(), {}, bbsUser);
  if (run.status == 127 || run.status == 123) GTEST_SKIP() << "the test user cannot reach the program";
  // The owner cannot be kept, and that is no failure: the files are the BBS user's now.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ownershipOf(bbs() / "NETLOG/NLYEAR.26"), (Ownership{kBbsUser, kSysopGroup, 0664}));
  EXPECT_EQ(ownershipOf(bbs() / "NETLOG/NLMONTH.26"), (Ownership{kBbsUser, kBbsGroup, 0644}));
}

TEST_F(HostilePaths, ReadOnlyStatisticsFilesAreReplacedStayReadOnlyAndLeaveNothingBehind) {
  // The sysop made the statistics read-only; the run replaces them all the same, keeps their
  // permission bits, and leaves NETLOG holding what a run on writable files leaves.
  fs::copy(bbs(), dir_ / "twin", fs::copy_options::recursive);
  ASSERT_EQ(runQuillmere(dir_ / "twin", {}).status, 0);
  ASSERT_EQ(::chmod((bbs() / "NETLOG/NLYEAR.26").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((bbs() / "NETLOG/NLMONTH.26").c_str(), 0400), 0);
  auto run = runQuillmere(bbs(), {});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(netlogOf(bbs()), netlogOf(dir_ / "twin"));
  EXPECT_EQ(ownershipOf(bbs() / "NETLOG/NLYEAR.26").mode, 0444u);
  EXPECT_EQ(ownershipOf(bbs() / "NETLOG/NLMONTH.26").mode, 0400u);
}

TEST_F(HostilePaths, ACommitRecordInAnotherCaseMakesNoTwinAndLeavesNothingBehind) {
  // A record of the program's form planted with its temporary, naming the yearly file in lower
  // case (the bytes of the file as it is): the run completes it over NLYEAR.26, makes no
  // nlyear.26 beside it, and leaves what a run leaves without the plant.
  fs::copy(bbs(), dir_ / "twin", fs::copy_options::recursive);
  ASSERT_EQ(runQuillmere(dir_ / "twin", {}).status, 0);
  writeFile(bbs() / "NETLOG/.nlyear.26.Pl4nt3", readFile(bbs() / "NETLOG/NLYEAR.26"));
  writeFile(bbs() / "NETLOG/.quillmere-commit", "quillmere commit\nnlyear.26 .nlyear.26.Pl4nt3\nend\n");
  auto run = runQuillmere(bbs(), {});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(netlogOf(bbs()), netlogOf(dir_ / "twin"));
}

}  // namespace
}  // namespace quillmere
