// What ReplacingFile needs of the system, on descriptors so that a failed
// write keeps the system's reason (errno) in words: "No space left on
// device", "File too large". One file for Linux, one for Windows.
#pragma once

#include <cstddef>
#include <string>

namespace tolvactl::file_system {

// The system's reason for the last failed call, in words.
std::string LastErrorWords();

// True when `path` exists and is not a regular file or a folder: a device or
// a pipe, which is written in place.
bool IsDevice(const std::string& path);

// The file a name stands for: the target of a symbolic link, else the name.
std::string Resolved(const std::string& path);

// Creates `path`, which must not exist yet, for writing, with the
// permissions `like` has when it exists; -1 when it cannot (then
// LastErrorWords says why, and `taken` whether a file of that name exists).
// Bytes go to it as they are given.
int CreateNew(const std::string& path, const std::string& like, bool* taken);

// Opens a device or pipe for writing; -1 when it cannot.
int OpenDevice(const std::string& path);

// Writes all of `bytes`; false on the first failure.
bool WriteAll(int fd, const char* bytes, size_t size);

// Flushes to the disk (`sync`) and closes; false when either failed.
bool Close(int fd, bool sync);

// Renames `from` over `to`, replacing a file `to` names; false when it
// cannot.
bool Replace(const std::string& from, const std::string& to);

void Remove(const std::string& path);

}  // namespace tolvactl::file_system
