// The commands of trackdeck-cli; each takes its own arguments and returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "ops/vocabulary.h"

namespace cli {

using Args = std::vector<std::string>;

// Those that read tracks' tags are told how (the settings, or --classic-tags).
int runInfo(const Args& args, const ops::TagSettings& tags);  // info [--json] FILE...
int runLabel(const Args& args);  // label FILE | label --text TEXT [--font F] [--bold] [--italic]
                                 // [--png FILE]
int runLs(const Args& args, const ops::TagSettings& tags);   // ls [--json] DRIVE
int runAdd(const Args& args, const ops::TagSettings& tags);  // add DRIVE FILE|LIST.m3u...
                                                             // [--format F] [--font FACE]
int runRm(const Args& args);                                 // rm DRIVE NAME...
// playlist new|rename|rm|up|down|add|drop|import DRIVE ...
int runPlaylist(const Args& args, const ops::TagSettings& tags);
int runCheck(const Args& args);                                 // check [--repair] DRIVE
int runEject(const Args& args);                                 // eject DRIVE
int runExport(const Args& args, const ops::TagSettings& tags);  // export DRIVE DIR [TRACK...]
int runLog(const Args& args);                                   // log [--lines N]
// sync [--dry-run] [--delete] [--fill] [--reconvert] [--json] [DRIVE] SOURCE...
int runSync(const Args& args, const ops::TagSettings& tags);
int runDevices(const Args& args);  // devices [--json]
int runDemo(const Args& args);     // demo [--afresh] [DIR]

}  // namespace cli
