#include "bbs/bbs_layout.h"

#include <string_view>

#include "bbs/wwiv5_config.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace quillmere {

namespace {

// A directory text as a message shows it: control bytes (a UTF-16 file's zero bytes, say) as <hex>,
// and no more than a line's worth.
std::string shownText(std::string_view text) {
  constexpr size_t kShown = 200;
  std::string shown;
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == 127) {
      static const char kHex[] = "0123456789ABCDEF";
      shown += std::string("<") + kHex[c >> 4] + kHex[c & 15] + ">";
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (text.size() > kShown) shown += "...";
  return shown;
}

// A directory the layout names; where names the line or file that names it, what says what it holds.
bool directoryThere(const std::string& directory, const std::string& where, const std::string& what, std::string* err) {
  // An empty line names the current directory, which is there.
  if (directory.empty()) return true;
  bool exists = false;
  // A zero byte (a CHAIN.TXT in UTF-16, say) can be in no directory's name.
  if (directory.find('\0') == std::string::npos) {
    if (!platform::directoryExists(directory, &exists, err)) {
      *err = where + *err;
      return false;
    }
    if (exists) return true;
  }
  *err = where + "there is no directory " + shownText(directory) + " (" + what + "); nothing was counted or written";
  return false;
}

// CHAIN.TXT: line 17 names the text-files directory, line 18 the data directory, each with its
// trailing blanks removed; nothing after line 18 is read.
LayoutFound readChainFile(BbsLayout* layout, std::string* inHand, std::string* err) {
  bool exists = false;
  *inHand = "reading CHAIN.TXT";
  if (!platform::fileExists("CHAIN.TXT", platform::FileRole::input, &exists, err)) return LayoutFound::failed;
  if (!exists) return LayoutFound::noChainFile;
  platform::LineReader reader;
  if (!platform::openLines("CHAIN.TXT", platform::FileRole::input, &reader, err)) return LayoutFound::failed;
  int count = 0;
  for (platform::TextLine line; count < 18 && platform::readLine(&reader, &line, err);) {
    ++count;
    if (count == 17) layout->textDir = platform::withoutTrailingBlanks(line.text);
    if (count == 18) layout->dataDir = platform::withoutTrailingBlanks(line.text);
  }
  platform::closeLines(&reader);
  if (reader.failed) return LayoutFound::failed;
  if (count < 18) {
    *err = "CHAIN.TXT: has " + std::to_string(count) +
           " lines; line 17 (the text-files directory) and line 18 (the data directory) are needed";
    return LayoutFound::failed;
  }
  bool there =
      directoryThere(layout->textDir,
                     "CHAIN.TXT line 17: ", "the BBS's text-files directory, which holds the NETDAT logs", err) &&
      directoryThere(layout->dataDir, "CHAIN.TXT line 18: ", "the BBS's data directory, which holds CALLOUT.NET", err);
  return there ? LayoutFound::found : LayoutFound::failed;
}

// WWIV 5: the gfiles directory, and the network whose statistics are kept (the one
// QUILLMERE_NETWORK names, or the first wwivnet one) with its directory.
LayoutFound readWwiv5Layout(const std::string& configFile, BbsLayout* layout, std::string* inHand, std::string* err) {
  // One NETLOG directory keeps the statistics of one network; the sysop names another than the
  // first wwivnet one for a run of its own.
  std::string wanted;
  platform::environmentValue(kNetworkVariable, &wanted);
  Wwiv5Setup setup;
  if (!readWwiv5Setup(configFile, wanted, &setup, inHand, err)) return LayoutFound::failed;
  layout->textDir = setup.dirs.gfilesDir;
  layout->dataDir = setup.network.dir;
  layout->network = setup.network.name;
  // As with CHAIN.TXT, a gfiles directory that is not there would count nothing, night after
  // night; a network's directory without callout.net is a callout list of none, as ever.
  if (!directoryThere(layout->textDir, configFile + ": ", "gfilesdir, where WWIV 5 writes net.log", err)) {
    return LayoutFound::failed;
  }
  // net.log, where it is, is the log: it carries no message counts. A system without it may run
  // the DOS network programs, whose NETDAT logs count messages as on 4.x.
  bool netLog = false;
  if (!platform::fileExists(platform::joinDosPath(layout->textDir, "net.log"), platform::FileRole::input, &netLog,
                            err)) {
    return LayoutFound::failed;
  }
  layout->logs = netLog ? LogKind::netLog : LogKind::netdat;
  layout->messagesUnknown = netLog;
  return LayoutFound::found;
}

}  // namespace

LayoutFound findBbsLayout(BbsLayout* layout, std::string* inHand, std::string* err) {
  *layout = BbsLayout{};
  bool wwiv5 = false;
  std::string configFile;
  if (!findWwiv5Config(&wwiv5, &configFile, inHand, err)) return LayoutFound::failed;
  return wwiv5 ? readWwiv5Layout(configFile, layout, inHand, err) : readChainFile(layout, inHand, err);
}

}  // namespace quillmere
