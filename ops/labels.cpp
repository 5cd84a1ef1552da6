// Labels for the front ends, drawn and read by the device layer.
#include "ops/labels.h"

#include "device/labelfile.h"
#include "device/labelfont.h"
#include "device/labelrenderer.h"
#include "ops/workspacestate.h"
#include "platform/codepage.h"
#include "platform/fileops.h"

namespace ops {

namespace {

// Takes the bitmap by value so its columns move into the image instead of being copied; the width
// passes through unchanged.
LabelImage imageOf(device::LabelBitmap bitmap) { return {bitmap.width, std::move(bitmap.columns)}; }

// The size is that of the head read, at most one byte past a record, so a size above
// kLabelRecordSize means the file is at least that long; the text then says "or more" rather than
// a length it never read.
std::string notALabel(const std::filesystem::path& file, std::size_t size) {
  return "'" + file.string() + "' is not a label record (" + std::to_string(size) +
         (size > device::kLabelRecordSize ? " or more" : "") +
         " bytes; a label has 1024, with a track's or a playlist's fixed bytes)";
}

}  // namespace

void prepareLabelFonts() { device::registerFontSubstitutes(); }

std::string defaultLabelFace() { return device::kDefaultLabelFace; }

std::string labelEngineProblem() {
  return device::canRenderLabels() ? std::string() : device::labelEngineProblem();
}

LabelImage drawLabel(std::string_view utf8, const LabelFont& font) {
  // Drawn from the player's bytes: what CP932 lacks shows as the label would store it.
  return imageOf(device::renderLabel(platform::utf8ToCp932(utf8), toLabelFont(font)));
}

LabelCell labelCellOf(const LabelFont& font) {
  const device::LabelCellMetrics cell = device::labelCellMetrics(toLabelFont(font));
  return {cell.pixelSize, cell.ascent, cell.descent};
}

// Reads one byte past a record, so a file longer than a record gives a larger size than an exact
// one when it is refused.
LabelFileRead readLabelFile(const std::filesystem::path& file) {
  const auto bytes = platform::readFileHead(file, device::kLabelRecordSize + 1);
  if (!bytes) return {{}, "cannot read '" + file.string() + "'"};
  if (!device::isLabelRecord(*bytes)) return {{}, notALabel(file, bytes->size())};
  device::LabelRecord record = device::decodeLabelRecord(*bytes);
  LabelFileRead read;
  LabelContent& label = read.label;
  label.track = record.track;
  label.bytesPerSecond = record.bytesPerSecond;
  label.duration = record.duration;
  label.sampleRate = record.sampleRate;
  label.bitRate = record.bitRate;
  // Each of the four stored texts is turned from the player's CP932 bytes into UTF-8 in place,
  // keeping its slot (title, artist, album, comment, or a playlist's name first).
  for (std::size_t i = 0; i < record.texts.size(); ++i)
    label.texts[i] = platform::cp932ToUtf8(record.texts[i]);
  label.image = imageOf(std::move(record.bitmap));
  return read;
}

// Rebuilds the device layer's bitmap from the image's width and columns; scale and the failure
// result are the device call's own.
bool saveLabelPng(const LabelImage& image, const std::filesystem::path& file, int scale) {
  return device::saveLabelPng({image.width, image.columns}, file.string(), scale);
}

}  // namespace ops
