// WWIV 5's gfiles/net.log: one line per network session, read by its fields into a connection, and
// the two whole days before the run's day found from the end of a log that may be years long.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/log_connection.h"

namespace quillmere {

// A day of the calendar (Gregorian), as the clock and the log lines give it.
struct CalendarDay {
  int32_t year = 0;
  int32_t month = 0;  // 1 to 12
  int32_t day = 0;    // 1 to 31
};

/// True when both name the same day.
inline bool sameDay(const CalendarDay& a, const CalendarDay& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}
/// The day before: across month ends, leap years (29 February) and 1 January.
CalendarDay dayBefore(const CalendarDay& day);
/// Days since 1 January 1970 (negative before), for any month 1 to 12 and day 1 to 31.
int64_t dayNumber(const CalendarDay& day);

// A session line of net.log, as WWIV writes it when the session ends:
//   mm/dd/yy hh:mm:ss To|Fr node, S:sentk, R:recdk  minutes min  network
// The date and time are the local start of the session. Fields widen when a value does not fit
// ("R:14336k", "101.5 min"); builds of 2018 to 2020 wrote the time without its second colon
// ("20:2623"); very old lines lack S and R, or carry ", NNNN cps" before the minutes.
struct NetLogLine {
  LogConnection connection;  // date, time, kilobytes, minutes and rate; node only when it fits 16 bits
  int64_t node = 0;          // the node as written
  CalendarDay day;           // the start's day, its year by the connection lines' two-digit rule
  int32_t startSecond = 0;   // seconds into that day
  std::string_view network;  // the network's name as written, without the blanks around it
};

/// Reads one line of net.log (without its line end) by its fields. False for a line that is not a
/// session line: a field missing, damaged or of a kind no WWIV writes, a kilobyte count beyond
/// 32 bits. The rate is floor((sent + received) x 1024 / (minutes x 60) + 0.5), 0 below 0.1 minutes
/// (a cps field is read past, not used); there are no message counts.
bool readNetLogLine(std::string_view line, int16_t systemYear, NetLogLine* out);
/// True for a node that names a system: not 0 (a session that failed before the other side said
/// who it was), not 32765 to 32767 (WWIV's stand-ins for FTN, news and mail sessions), and within
/// 16 bits.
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

// Going back through net.log from its end, block by block. Sessions are appended as they end, so
// once a line's session ended well before the day before yesterday began, no line before it
// belongs to the days wanted.
struct NetLogScan {
  std::string network;
  int16_t systemYear = 0;
  CalendarDay yesterday;
  CalendarDay dayBeforeYesterday;
  int64_t stopSecond = 0;       // a session that ended before this (seconds since 1970, local) ends the scan
  std::string carried;          // the end of the earliest line met so far, which began in an earlier block
  bool carriedTooLong = false;  // that line is too long to be a session line; its bytes are not kept
  bool lineEndSeen = false;     // the log's last line end was met; the text after it is left for the next run
  bool done = false;
  // in the reverse of file order
  std::vector<LogConnection> yesterdayBack;
  std::vector<LogConnection> dayBeforeBack;
};

/// Starts a scan for the network's sessions of the two days before today.
void startNetLogScan(std::string_view network, int16_t systemYear, const CalendarDay& today, NetLogScan* scan);
/// Takes the block of the log that lies just before the blocks taken so far (the log's last block
/// first). False once the scan has all it needs: no earlier block is wanted.
bool takeEarlierBlock(NetLogScan* scan, std::string_view block);
/// Ends the scan, at the start of the log or when it was done, with the days' connections in order.
void finishNetLogScan(NetLogScan* scan, NetLogDays* days);

/// The days of a whole log held in memory.
NetLogDays netLogDays(std::string_view log, std::string_view network, int16_t systemYear, const CalendarDay& today);
/// The days read from the log file, backwards from its end in blocks of blockSize bytes. False,
/// with *err naming the file, when it cannot be read.
bool readNetLogDays(std::string_view dosPath, std::string_view network, int16_t systemYear, const CalendarDay& today,
                    NetLogDays* days, std::string* err, size_t blockSize = size_t{1} << 16);

}  // namespace quillmere
