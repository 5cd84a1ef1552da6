// JSON a command printed, read back by a real parser.
#include "tests/support/jsonfields.h"

#include <cstdio>

#include "tests/support/tempdir.h"

namespace testsupport {

std::string jsonFields(const std::filesystem::path& scratch, const std::string& json,
                       const std::string& fields) {
  const std::filesystem::path file = scratch / "out.json";
  const std::filesystem::path script = scratch / "fields.py";
  writeFile(file, json);
  writeFile(script, "import json, sys\nd = json.load(open(sys.argv[1]))\nprint(" + fields + ")\n");
  // The system's interpreter: the one first on PATH may be another.
  const std::string command = "/usr/bin/python3 " + script.string() + " " + file.string();
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
    if (::pclose(pipe) != 0) out += "(python failed)";
  }
  return out;
}

}  // namespace testsupport
