// The settings of one run: filled by the run control from the command line, NETLOG.CFG, CHAIN.TXT
// (or WWIV 5's own configuration) and the clock, and handed down to the stages that need them.
#pragma once

#include <cstdint>
#include <string>

#include "bbs/bbs_layout.h"

namespace quillmere {

// The switches of the command line, read once from the command tail: found anywhere, the first of
// each counting, each value collected after its two characters up to the next blank.
struct RunSwitches {
  bool config = false;     // CONFIG: the set-up dialogue, and nothing else
  std::string configWord;  // the word that holds CONFIG, as typed ("/P/srv/config/"), for a message
  bool path = false;       // /P, the directory of the bulletins and reports
  std::string pathValue;   // what /P collected, always ending with a separator
  bool yearly = false;     // /Y: the month-by-month report, unless /N is also there
  std::string yearDigits;  // the digits after /Y, possibly none
  bool node = false;       // /N: the report of one node
  std::string nodeDigits;  // the digits after /N, possibly none
  bool local = false;      // /L: the local-area report
};

struct RunSettings {
  std::string commandTail;  // upper-cased, leading blanks removed
  RunSwitches switches;     // read from commandTail
  std::string outputDir;    // from /P: empty, or a directory text ending with "\" or "/"
  std::string areaCode;     // NETLOG.CFG line 1
  int16_t lowNode = 0;      // NETLOG.CFG line 2: lowest node of the local area
  int16_t highNode = 0;     // NETLOG.CFG line 3: highest node of the local area
  BbsLayout bbs;            // CHAIN.TXT, or WWIV 5's configuration
  std::string todayText;    // the system date, mm-dd-yyyy
  int16_t todayMonth = 0;
  int16_t todayDay = 0;  // WWIV 5: which days of net.log are whole
  int16_t todayYear = 0;
};

}  // namespace quillmere
