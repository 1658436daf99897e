// The set-up dialogue as the run calls it: at the terminal, and only where NETLOG.CFG can be kept.
#include <string>
#include <vector>

#include "control/command_line.h"
#include "control/run_steps.h"
#include "control/setup_dialogue.h"
#include "platform/console.h"
#include "platform/directory_lock.h"
#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/terminal.h"

namespace quillmere {

namespace {

// What a run that cannot ask says: why it would have asked, and what to do instead.
std::vector<std::string> noTerminalLines(const RunSwitches& switches) {
  if (!switches.config) {
    return {"NETLOG\\NETLOG.CFG is missing or incomplete, and there is no terminal to ask at.",
            "Run quillmere CONFIG once at a terminal to set it up.", ""};
  }
  // The file may be sound: the run stopped because the command line asks for the set-up.
  if (normalizedTail(switches.configWord) == "CONFIG") {
    return {
        "\"" + switches.configWord + "\" in the command line asks for the set-up, and there is no terminal to ask at.",
        "Run quillmere CONFIG once at a terminal to set up NETLOG\\NETLOG.CFG.", ""};
  }
  return {"CONFIG in \"" + switches.configWord + "\" of the command line asks for the set-up,",
          "and there is no terminal to ask at. CONFIG anywhere asks for it, in a /P value too:",
          "leave it out of the command line (a drive letter may name such a directory).", ""};
}

}  // namespace

bool runSetup(RunSettings* settings, platform::DirectoryLock* lock, RunEnd* end) {
  std::string err;
  bool netlog = false;
  if (!platform::directoryExists("NETLOG", &netlog, &err)) return endWithFailure(end, err);
  // Asking makes no sense when the answers cannot be kept: the program creates no directory.
  if (!netlog) {
    return endWithFailure(end,
                          "NETLOG\\NETLOG.CFG: cannot be written: there is no NETLOG directory here; create it "
                          "in the BBS's main directory first");
  }
  // A nightly event has no one at the keyboard: say what to do instead of waiting for keys.
  if (!platform::standardInputIsTerminal()) return endWithMessage(end, noTerminalLines(settings->switches));
  // Nothing is held while the dialogue waits for keys, perhaps for hours: a nightly run that comes
  // meanwhile runs as ever. The lock is taken again to write NETLOG.CFG, and a normal run keeps it
  // from there on; it has read no statistics file yet, and taking the lock completes what a run
  // stopped meanwhile left half saved. The answers are kept as typed, not read back.
  platform::unlockDirectory(lock);
  platform::Terminal terminal;
  if (!platform::openTerminal(&terminal, &err)) return endWithFailure(end, err);
  SetupAnswers answers;
  int16_t result = setupDialogue(&terminal, &answers);
  platform::closeTerminal(&terminal);
  settings->areaCode = answers.areaCode;
  settings->lowNode = answers.lowNode;
  settings->highNode = answers.highNode;
  if (result != 0) {
    // Esc: the dialogue has said "Program ABORTED!!"; the run ends without another word.
    end->status = 1;
    return false;
  }
  if (!lockStatistics(lock, kLockWaitAfterDialogueMilliseconds, end)) return false;
  end->inHand = "writing NETLOG\\NETLOG.CFG";
  if (!platform::writeFileAtomically("NETLOG\\NETLOG.CFG", configFileText(answers), &err)) {
    return endWithFailure(end, err);
  }
  return true;
}

}  // namespace quillmere
