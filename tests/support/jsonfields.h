// JSON a command printed, read back by a real parser.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// What a Python expression over d (the parsed JSON) prints, such as
// "d['tracks'][0]['tags']['title']"; "(python failed)" is appended when the
// text is no JSON or the expression fails. scratch holds the files it needs.
[[nodiscard]] std::string jsonFields(const std::filesystem::path& scratch, const std::string& json,
                                     const std::string& fields);

}  // namespace testsupport
