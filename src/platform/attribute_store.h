#pragma once
// Where the hidden, system and archive bits of host entries are kept: the
// extended attribute user.DOSATTRIB, or, on file systems without extended
// attributes, a table in memory for the rest of the run.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

/// The hidden, system and archive bits (and for a directory read-only) of the
/// entry at `host_path` (its own name `host_name`): the stored value when there
/// is one, else the defaults (archive for files, hidden for dot-names).
uint8_t StoredAttributeBits(const std::string& host_path, std::string_view host_name, bool is_dir);

/// Stores the hidden, system and archive bits of `bits` (and read-only for a
/// directory). 0, or a DOS error.
int StoreAttributeBits(const std::string& host_path, bool is_dir, uint8_t bits);

/// Every DOS attribute bit of an entry from its stat result.
uint8_t AttributesOf(const std::string& host_path, std::string_view host_name,
                     const struct stat& st);

/// Keeps the in-memory table in step when the layer deletes or renames an entry.
void ForgetAttributeBits(const std::string& host_path);
void MoveAttributeBits(const std::string& from, const std::string& to);

/// Parses a user.DOSATTRIB value ("0x<hex>", with or without a NUL, anything
/// after the hex digits ignored) into its read-only, hidden, system and archive
/// bits. False when it does not start that way.
bool ParseDosAttrib(const char* value, size_t size, uint8_t& bits);

}  // namespace dos
