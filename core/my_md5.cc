#include "core/my_md5.h"

#include <string_view>

#include "platform/base/md5.h"

// The text ends at its first NUL, as a C string would.
std::string MyMD5::md5(const std::string& text) { return base::md5Hex(std::string_view(text.c_str())); }
