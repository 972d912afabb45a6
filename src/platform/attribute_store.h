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
/// StoredAttributeBits of the entry `host_name` of the open directory `dirfd`
/// (`host_path` names it for the values kept in memory).
uint8_t StoredAttributeBitsAt(int dirfd, const std::string& host_path, const std::string& host_name,
                              bool is_dir);

/// True when the run keeps the bits of `host_path` in memory (its file
/// system has no extended attributes): StoredAttributeBits then reads nothing.
bool AttributeBitsInMemory(const std::string& host_path);
/// What StoredAttributeBits makes of an attribute read made already: `n` and
/// `err` its answer and errno, `value` the bytes it read. A read that failed
/// other than for want of a value goes to DosError (the critical ones throw).
uint8_t StoredAttributeBitsRead(std::string_view host_name, bool is_dir, long n, int err,
                                const char* value);

/// Stores the hidden, system and archive bits of `bits` (and read-only for a
/// directory). 0, or a DOS error.
/// With `dirfd` not -1 the attribute is set on the entry `host_name` of that
/// open directory (the one the caller checked), never through `host_path`,
/// which then only names the entry for the values kept in memory.
int StoreAttributeBits(const std::string& host_path, bool is_dir, uint8_t bits, int dirfd = -1,
                       const std::string& host_name = {});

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

/// What an entry's attributes were before a delete cleared them, so that they
/// can be put back when the delete still fails.
struct SavedAttributes {
  unsigned mode = 0;
  bool had_value = false;  // user.DOSATTRIB was set
  char value[64] = {};
  size_t size = 0;
  bool in_memory = false;  // the value kept in memory for a host without them
  uint8_t memory_bits = 0;
};

/// Records the attributes of the entry `name` of the open directory `dirfd`.
/// False when it cannot be looked at (then nothing is to be changed).
bool SaveAttributesAt(int dirfd, const std::string& host_path, const std::string& name,
                      SavedAttributes& out);
/// Sets the file `name` to the archive attribute alone (read-only, hidden and
/// system cleared), as DOS does before it deletes a protected file. 0, or the
/// DOS error.
int ClearToArchiveAt(int dirfd, const std::string& host_path, const std::string& name,
                     const SavedAttributes& saved);
/// Puts back what SaveAttributesAt recorded; failures are passed over.
void RestoreAttributesAt(int dirfd, const std::string& host_path, const std::string& name,
                         const SavedAttributes& saved);

}  // namespace dos
