// Sources made with ffmpeg's generators, and ffmpeg's own EBU R128 meter to check levelling
// against.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

extern char** environ;

namespace loudnessref {

namespace fs = std::filesystem;

// Runs a program without a shell, its stdout and stderr into log; true when it exits with 0.
inline bool run(const std::vector<std::string>& args, const fs::path& log) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Sources of a few seconds, made with ffmpeg's generators.
inline constexpr char kSeconds[] = "5";
inline const std::string kPink = std::string(
                                     "anoisesrc=color=pink:sample_rate=44100:amplitude=0.5:seed=7:"
                                     "duration=") +
                                 kSeconds;
// A chord on each side: dense and loud with little crest.
inline const std::string kChord =
    std::string(
        "aevalsrc=0.25*sin(2*PI*220*t)+0.25*sin(2*PI*277*t)+0.25*sin(2*PI*330*t)|"
        "0.25*sin(2*PI*165*t)+0.25*sin(2*PI*440*t)+0.25*sin(2*PI*554*t):s=44100:d=") +
    kSeconds;
// A quiet tone with a loud click each second: its peaks, not its loudness, limit the gain.
inline const std::string kClicks =
    std::string(
        "aevalsrc=0.02*sin(2*PI*440*t)+0.8*lt(mod(t\\,1)\\,0.002)*sin(2*PI*3000*t):"
        "s=44100:d=") +
    kSeconds;

// layout: "stereo" or "mono"; extra: further ffmpeg arguments (tags) before the output.
inline fs::path makeSource(const fs::path& dir, const std::string& name, const std::string& source,
                           const std::string& filter, const std::string& layout = "stereo",
                           const std::vector<std::string>& extra = {}) {
  const fs::path out = dir / name;
  std::vector<std::string> args = {
      "ffmpeg", "-nostdin", "-y",
      "-f",     "lavfi",    "-i",
      source,   "-af",      filter + ",aformat=channel_layouts=" + layout};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(out.string());
  EXPECT_TRUE(run(args, dir / "ffmpeg.log")) << name;
  return out;
}

// The number after label in the summary ffmpeg's ebur128 filter prints last.
inline double summaryFigure(const std::string& log, const std::string& label) {
  const std::size_t summary = log.rfind("Summary:");
  const std::size_t at = summary == std::string::npos ? summary : log.find(label, summary);
  return at == std::string::npos ? NAN : std::stod(log.substr(at + label.size()));
}

// ffmpeg's integrated loudness (LUFS) and true peak (dBTP) of a file.
struct Reference {
  double integrated = NAN;
  double truePeak = NAN;
};
inline Reference ffmpegLoudness(const fs::path& file, bool dualMono = false) {
  const fs::path log = file.string() + ".ebur128";
  const std::string filter = std::string("ebur128=peak=true") + (dualMono ? ":dualmono=true" : "");
  EXPECT_TRUE(
      run({"ffmpeg", "-nostdin", "-nostats", "-i", file.string(), "-af", filter, "-f", "null", "-"},
          log))
      << file;
  const std::string text = testsupport::readFile(log);
  return {summaryFigure(text, "I:"), summaryFigure(text, "Peak:")};
}

}  // namespace loudnessref
