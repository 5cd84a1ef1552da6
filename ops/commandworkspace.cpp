// A command's hold on its workspace's drive, and its rows picked by name.
#include "ops/commandworkspace.h"

#include "ops/workspacestate.h"
#include "ops/writesession.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"

namespace ops {

void releaseHold(Workspace& ws) { ws.held.reset(); }

void readTagsAs(Workspace& ws, const TagSettings& tags) { ws.tags = toTagOptions(tags); }

std::optional<std::string> selectTracksNamed(Workspace& ws, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string stored = platform::utf8ToCp932(name);
    bool found = false;
    for (tracks::TrackRow& row : ws.tracks) {
      if (platform::equalsIgnoringAsciiCase(row.caption, stored)) row.selected = found = true;
    }
    if (!found) return name;
  }
  return std::nullopt;
}

}  // namespace ops
