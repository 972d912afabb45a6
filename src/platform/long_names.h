#pragma once
// Long names beside DOS names (FILEWARD_NAMES=long): which host names are worth
// showing next to the DOS name the program shows for them. Every function here
// answers as said; none fails.

#include <string>
#include <string_view>

namespace dos {

/// Reads the value of FILEWARD_NAMES (nullptr when it is not set): "long" shows
/// host names beside their aliases, "dos" and unset show DOS names alone. False
/// with a one-line `error` for any other value; the setting is then left as it
/// was.
bool ReadNamesSetting(const char* value, std::string& error);

/// Whether host names are shown beside their aliases (FILEWARD_NAMES=long).
bool LongNamesWanted();
/// Turns the long names on or off (the setting's reading; tests).
void SetLongNamesWanted(bool on);

/// True when `host_name` says more than `dos_name` ("REPORT~1.PDF" for
/// "report-2024-final.pdf"): it differs from the DOS name other than in the
/// case of its ASCII letters ("readme.txt" for "README.TXT" says nothing more).
bool HostNameSaysMore(std::string_view dos_name, std::string_view host_name);

}  // namespace dos
