#pragma once
// The digest by which a network rig-control client proves it knows the server's password. Hamlib's
// rigctld (option -A) and its NET rigctl client exchange the MD5 of the secret as 32 lowercase
// hexadecimal digits ("\password <digest>"), so the bridge uses the same: the secret itself never
// crosses the network, and every Hamlib client can log in.

#include <string>
#include <string_view>

namespace tavro::rigctl {

// MD5 of `secret`, as 32 lowercase hexadecimal digits.
std::string PasswordDigest(std::string_view secret);

// Whether `offered` is `expected`, compared in a time that does not depend on where they differ.
bool DigestsMatch(std::string_view offered, std::string_view expected);

}  // namespace tavro::rigctl
