// Where the BBS keeps its data: the text-files directory with the day's logs, the data directory with
// the callout list, and which logs they are. An older BBS names the directories in CHAIN.TXT (lines
// 17 and 18); a WWIV 5 system in its own configuration, whose gfiles holds net.log or, under the DOS
// network programs, the NETDAT logs.
#pragma once

#include <string>

namespace quillmere {

// Which logs the BBS writes: the day's NETDAT logs, or WWIV 5's net.log, whose whole days play their
// parts.
enum class LogKind { netdat, netLog };

// Where the BBS keeps its data, as its own files name it (CHAIN.TXT, or WWIV 5's configuration).
struct BbsLayout {
  std::string textDir;  // the day's logs: CHAIN.TXT line 17, or WWIV 5's gfilesdir (net.log)
  std::string dataDir;  // CALLOUT.NET: CHAIN.TXT line 18, or the WWIV 5 network's directory
  std::string network;  // WWIV 5: the network whose statistics are kept; empty for CHAIN.TXT
  // WWIV 5 with net.log in gfiles; without it the NETDAT logs of gfiles that are of the 4.x layout
  // are read as on 4.x (the DOS network programs' logs).
  LogKind logs = LogKind::netdat;
  // The logs keep no message counts (net.log's): a message figure of 0 is unknown, not none, and
  // the bulletins show it as n/a.
  bool messagesUnknown = false;
};

// How the search for the BBS's layout ended.
enum class LayoutFound {
  found,        // the layout is filled in
  noChainFile,  // no WWIV 5 configuration and no CHAIN.TXT in the main directory
  failed,       // a file could not be read, is damaged, or names a directory that is not there
};

/// The layout of the BBS in the current directory, its main directory. WWIV 5's configuration
/// (config.json, or a config.dat of WWIV 5) comes first; otherwise CHAIN.TXT. Every directory named
/// must be there: without it nothing would be counted, night after night. *inHand names the file
/// being read ("reading CHAIN.TXT"), for a failure that may strike anywhere: memory running out.
/// With LayoutFound::failed, *err is one line naming the file and the cause.
LayoutFound findBbsLayout(BbsLayout* layout, std::string* inHand, std::string* err);

}  // namespace quillmere
