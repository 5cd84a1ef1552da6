// The lines of given M3U lists that name nothing to add.
#include "ops/listentries.h"

#include "ops/workspacestate.h"
#include "tracks/pending.h"

namespace ops {

std::vector<Refusal> listEntriesLeftOut(const std::vector<std::string>& names,
                                        const DriveEntries& table) {
  std::vector<Refusal> out;
  for (tracks::ListLineLeftOut& line : tracks::listLinesLeftOut(names, toDriveTable(table)))
    out.push_back({std::move(line.text), std::move(line.reason)});
  return out;
}

}  // namespace ops
