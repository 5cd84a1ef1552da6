// The label font as the settings hold it: a face and a style, no size.
#pragma once

#include <string>

namespace device {

// "ＭＳ Ｐゴシック" in UTF-8: the default face, substituted by an installed
// Gothic face at start-up.
inline constexpr char kDefaultLabelFace[] =
    "\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";

struct LabelFont {
  std::string face = kDefaultLabelFace;  // Qt family name, UTF-8
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

}  // namespace device
