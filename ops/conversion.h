// Many files converted to MP3 at once, on every core, into a host folder of the batch's own.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "convert/convertoptions.h"

namespace ops {

// A host temporary folder, removed with everything in it when this goes away.
class ConvertedFolder {
 public:
  ConvertedFolder() = default;
  // Makes a new private folder (trackdeck-convert-<pid>-XXXXXX) under the
  // system's temporary folder, after removing those of processes that are
  // gone; an empty object, with the system's reason in *why, when that fails.
  [[nodiscard]] static ConvertedFolder create(std::string* why = nullptr);
  // Removes the folders in parent of that pattern that this user owns and
  // whose process is gone (links are not followed); how many.
  static int removeStale(const std::filesystem::path& parent);
  ~ConvertedFolder();
  ConvertedFolder(ConvertedFolder&& other) noexcept;
  ConvertedFolder& operator=(ConvertedFolder&& other) noexcept;
  ConvertedFolder(const ConvertedFolder&) = delete;
  ConvertedFolder& operator=(const ConvertedFolder&) = delete;

  [[nodiscard]] bool empty() const { return path_.empty(); }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  explicit ConvertedFolder(std::filesystem::path path) : path_(std::move(path)) {}
  void remove();

  std::filesystem::path path_;
};

struct ConvertedFile {
  std::filesystem::path source;
  std::filesystem::path output;  // inside the batch's folder; empty when not converted
  std::string problem;           // why not, in plain words
  std::string warning;           // converted, but with a fault the user should know of
  [[nodiscard]] bool ok() const { return !output.empty(); }
};

struct ConversionProgress {
  std::size_t file = 0;  // index into the sources
  double fraction = 0;   // of that file, 0 to 1
  double overall = 0;    // of the whole batch, 0 to 1
};

// Returning false cancels the batch.
using ConversionReport = std::function<bool(const ConversionProgress&)>;

class Conversion {
 public:
  Conversion(std::vector<std::filesystem::path> sources, const convert::ConvertOptions& options);

  // Converts every source into a new temporary folder, one file per core at a
  // time; each output keeps its source's name with ".mp3". report is called on
  // the calling thread only, for files whose fraction moved, about ten times a
  // second. True when the batch ran to its end (files may still have failed,
  // each with its reason); false when cancelled (every output removed, no
  // temporary file left) or the folder could not be made.
  bool run(const ConversionReport& report = {});
  // The index'th source levelled by this gain as it is converted (before run).
  void setGain(std::size_t index, double gainDb) { gains_.at(index) = gainDb; }
  // Stops a run from any thread; each conversion stops at its next frame.
  void cancel() { cancel_ = true; }

  [[nodiscard]] const std::vector<ConvertedFile>& results() const { return results_; }
  // The outputs' folder, for the caller to write from: the files are deleted
  // when the returned object goes (and with this batch when never taken).
  // Empty after a cancel, which removes it at once.
  [[nodiscard]] ConvertedFolder takeFolder() { return std::move(folder_); }

 private:
  void assignOutputs();
  void convertOne(std::size_t index, std::vector<std::atomic<double>>& fractions);
  void discardOutputs();

  std::vector<ConvertedFile> results_;
  std::vector<double> gains_;
  convert::ConvertOptions options_;
  ConvertedFolder folder_;
  std::atomic<bool> cancel_{false};
};

}  // namespace ops
