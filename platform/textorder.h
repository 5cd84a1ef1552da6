// The order in which texts shown to the user are sorted: letters with marks beside their base
// letter.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A key whose byte order is the texts' order (UTF-8 in): case aside, a Latin
// letter with marks sorts with its base letter ("Über" between "Apple" and
// "Zebra", "Æ" as "ae"), then ties go by the marks; other characters by code
// point. Bytes that are no UTF-8 sort as they are.
[[nodiscard]] std::string sortKey(std::string_view utf8);

}  // namespace platform
