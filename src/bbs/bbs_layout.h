// Where the BBS keeps its data: the text-files directory with the day's logs, the data directory with
// the callout list, and which logs they are. An older BBS names the directories in CHAIN.TXT (lines
// 17 and 18); a WWIV 5 system in its own configuration, whose gfiles holds net.log or, under the DOS
// network programs, the NETDAT logs.
#pragma once

#include <string>

#include "records/run_settings.h"

namespace quillmere {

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
