// The table through which trackdeck-cli reaches the conversion module it loads.
#pragma once

#include <cstddef>

namespace convert {

// Only plain data crosses, as with the font engine module: the program
// carries its own copy of the C++ library, the module the system's.
struct ConvertEngineProbe {
  int kind = 0;  // AudioProbe::Kind
  double seconds = 0;
  char codec[64] = {};
  char problem[1024] = {};  // UTF-8, zero-terminated
};

// SourceTags as plain data: UTF-8 texts, zero-terminated, cut at a character.
struct ConvertEngineTags {
  char title[1024] = {};
  char artist[1024] = {};
  char album[1024] = {};
  char genre[256] = {};
  char comment[2048] = {};
  unsigned track = 0;
  unsigned year = 0;
};

struct ConvertEngineOptions {
  bool cbr = false;
  int quality = 2;
  int bitrate = 192;
  bool keepCover = false;
  double gainDb = 0;
};

// The digest of a source's audio stream: 64 hex digits, or empty.
struct ConvertEngineDigest {
  char hex[65] = {};
};

struct ConvertEngineResult {
  bool ok = false;
  bool cancelled = false;
  char problem[1024] = {};
  char warning[1024] = {};  // converted, but damaged parts were skipped
};

// Loudness as plain data.
struct ConvertEngineLoudness {
  bool valid = false;
  bool cancelled = false;
  bool fromTags = false;
  bool albumFromTags = false;
  double integrated = 0;
  double truePeak = 0;
  double seconds = 0;
  double albumIntegrated = 0;
  double albumPeak = 0;
  char problem[1024] = {};
};

// Called by the module from the converting thread, once per decoded frame.
using ConvertEngineProgress = void (*)(void* context, double fraction);
// Non-zero stops the conversion.
using ConvertEngineCancelled = int (*)(void* context);

// The version turns away a module left over from another build.
struct ConvertEngine {
  static constexpr int kVersion = 5;
  int version = kVersion;
  void (*probe)(const char* path, ConvertEngineProbe* out) = nullptr;
  void (*convert)(const char* source, const char* target, const ConvertEngineOptions* options,
                  ConvertEngineProgress progress, ConvertEngineCancelled cancelled, void* context,
                  ConvertEngineResult* out) = nullptr;
  void (*tags)(const char* path, ConvertEngineTags* out) = nullptr;
  double (*sampledKbps)(const char* path, const ConvertEngineOptions* options) = nullptr;
  void (*digest)(const char* path, ConvertEngineDigest* out) = nullptr;
  void (*measure)(const char* path, ConvertEngineProgress progress,
                  ConvertEngineCancelled cancelled, void* context,
                  ConvertEngineLoudness* out) = nullptr;
};

// The module's file name, looked for beside the program and in its library folder.
inline constexpr char kConvertModuleName[] = "trackdeck-convert.so";
// The module's one exported symbol: its table.
inline constexpr char kConvertEngineSymbol[] = "trackdeck_convert_engine";
using ConvertEngineEntry = const ConvertEngine* (*)();

}  // namespace convert
