#pragma once

#include <string>
#include <string_view>

namespace base {

// MD5 of every byte of `bytes` (NULs too), as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);

}  // namespace base
