// WWIV 5's gfiles/net.log: one line per network session, read by its fields into a connection, and
// the two whole days before the run's day found from the end of a log that may be years long; and
// the NETDAT logs of the 4.x layout, which WWIV 5 systems that run the DOS network programs keep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/log_connection.h"
#include "records/dates.h"

namespace quillmere {

// A session line of net.log, as WWIV writes it when the session ends:
//   mm/dd/yy hh:mm:ss To|Fr node, S:sentk, R:recdk  minutes min  network
// The date and time are the local start of the session. Fields widen when a value does not fit
// ("R:14336k", "101.5 min"); builds of 2018 to 2020 wrote the time without its second colon
// ("20:2623"); very old lines lack S or R or both, leave a field empty between its commas
// (", , R:  19k,"), or carry a rate, "NNNN cps" after a comma and with or without one after it.
// Blanks and tabs separate the fields, and may stand after the network's name.
struct NetLogLine {
  LogConnection connection;  // date, time, kilobytes, minutes and rate; node only when it fits 16 bits
  int64_t node = 0;          // the node as written, a minus sign too
  CalendarDay day;           // the start's day, its year by the connection lines' two-digit rule
  int32_t startSecond = 0;   // seconds into that day
  std::string_view network;  // the network's name as written, without the blanks around it
};

/// A line of net.log as it stands between two line ends, without what may end it besides the LF:
/// CRs (CR LF, and CR CR LF from a copy made in text mode), a ^Z, blanks and tabs.
std::string_view withoutLineEnd(std::string_view line);
/// Reads one line of net.log (without its line end) by its fields. False for a line that is not a
/// session line: a field missing, damaged or of a kind no WWIV writes, a kilobyte count beyond
/// 32 bits, no network's name after the minutes. The rate is floor((sent + received) x 1024 /
/// (minutes x 60) + 0.5), 0 below 0.1 minutes (a cps field is read past, not used); there are no
/// message counts.
bool readNetLogLine(std::string_view line, int16_t systemYear, NetLogLine* out);
/// True for a node that names a system: not 0 (a session that failed before the other side said
/// who it was) nor below, not 32765 to 32767 (WWIV's stand-ins for FTN, news and mail sessions),
/// and within 16 bits.
bool isConnectionNode(int64_t node);
/// True when the two network names are the same, letters a-z taken as A-Z.
bool sameNetworkName(std::string_view a, std::string_view b);
/// The connection of a line that counts for the network: a session line of that network with a
/// connection node and kilobytes one way or the other (a session that moved nothing counts
/// nothing, as with the NETDAT logs). False for every other line.
bool netLogConnection(std::string_view line, std::string_view network, int16_t systemYear, NetLogLine* out);

// The whole days of net.log that a run counts, each in the order of its sessions' start times
// (ties in file order): the day before yesterday's sessions play the NETDAT2.LOG role, yesterday's
// NETDAT1.LOG's. Today's are left for tomorrow's run, when the day is complete.
struct NetLogDays {
  std::vector<LogConnection> dayBeforeYesterday;
  std::vector<LogConnection> yesterday;
};

// Going back through net.log from its end, block by block. Sessions are appended as they end, so a
// line written before the day before yesterday began has no session of the days wanted before it.
// The scan ends at a long stretch of the network's lines whose sessions all ended well before the
// days, when the stretch joins the lines written after it: its latest session ended within the hour
// before the earliest end among them. A stretch that a clock gone wrong dated back does not join,
// however long: the scan reads through it (see takeLine in net_log.cpp). One line out of time order
// (a clock set wrong for a session, a line of an old log pasted in) is not such a stretch; lines of
// other networks, lines that are no session lines and lines dated after today neither make a
// stretch nor break one.
struct NetLogScan {
  std::string network;
  int16_t systemYear = 0;
  CalendarDay yesterday;
  CalendarDay dayBeforeYesterday;
  int64_t oldBefore = 0;        // a session that ended before this (seconds since 1970, local) is older than the days
  int64_t oldStretch = 0;       // bytes of the network's lines met since the last that was not older, all older
  std::string carried;          // the end of the earliest line met so far, which began in an earlier block
  bool carriedTooLong = false;  // that line is too long to be a session line; its bytes are not kept
  bool lastBlockSeen = false;   // the log's last block was taken
  bool endsWithEof = false;     // the log's last byte is a ^Z: its last line is whole, line end or none
  bool lineEndSeen = false;     // the log's last line end was met; the text after it is left for the next run
  bool done = false;

  int64_t today = 0;                     // the run's day, in days since 1970
  int64_t stretchLatestEnd = INT64_MIN;  // the latest end of a session of the stretch (seconds since 1970, local)
  bool laterSeen = false;                // a line of the network was met that was neither older nor after today
  int64_t laterEarliestEnd = 0;          // the earliest end of a session of those lines
  // in the reverse of file order
  std::vector<LogConnection> yesterdayBack;
  std::vector<LogConnection> dayBeforeBack;
  std::vector<size_t> lineEnds;  // of the block being taken, room kept from block to block
  CalendarDay lastDay;           // the day of the last line read, and its dayNumber
  int64_t lastDayNumber = 0;
};

/// Starts a scan for the network's sessions of the two days before today.
void startNetLogScan(std::string_view network, int16_t systemYear, const CalendarDay& today, NetLogScan* scan);
/// Takes the block of the log that lies just before the blocks taken so far (the log's last block
/// first). False once the scan has all it needs: no earlier block is wanted.
bool takeEarlierBlock(NetLogScan* scan, std::string_view block);
/// Ends the scan, at the start of the log or when it was done, with the days' connections in order.
void finishNetLogScan(NetLogScan* scan, NetLogDays* days);

/// Bytes of the network's lines, all older than the days wanted, that end the scan when they join
/// the lines after them: about 850 lines, an hour of a hub's sessions or months of a quiet system's;
/// a few blocks to read.
inline constexpr int64_t kOldStretchBytes = 65536;

/// The days of a whole log held in memory.
NetLogDays netLogDays(std::string_view log, std::string_view network, int16_t systemYear, const CalendarDay& today);
/// The days read from the log file, backwards from its end in blocks of blockSize bytes. False,
/// with *err naming the file, when it cannot be read.
bool readNetLogDays(std::string_view dosPath, std::string_view network, int16_t systemYear, const CalendarDay& today,
                    NetLogDays* days, std::string* err, size_t blockSize = size_t{1} << 16);

// WWIV 5.0 to 5.5 systems that still run the DOS network programs write no net.log: those
// programs keep NETDAT0.LOG, NETDAT1.LOG and NETDAT2.LOG in gfiles, in the 4.x layout, whose
// connection lines begin with "=" and the date and time in fixed columns:
//   =mm/dd/yy hh:mm:ss To  node  Sent:  sentk Recd:  recdk
// WWIV 5.6 and later write netdat logs of their own beside net.log, of the same names: logs of
// what the network programs did, in a layout of their own that has no such connection line. They
// are no connection logs and count nothing.

/// True for a connection line of the 4.x layout: "=" in column 1, a date mm/dd/yy in columns 2 to
/// 9 (digits, "/" in columns 4 and 7), a blank in column 10 and a time hh:mm:ss in columns 11 to
/// 18 (digits, ":" in columns 13 and 16).
bool isOldLayoutConnectionLine(std::string_view line);
/// True in *oldLayout when one line of the log is a connection line of the 4.x layout. False, with
/// *err naming the file, when it cannot be read.
bool isOldLayoutLog(std::string_view dosPath, bool* oldLayout, std::string* err);

}  // namespace quillmere
