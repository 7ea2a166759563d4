#pragma once
// The hand-off list "fns": line 1 "DestFormat=<target>", then one source path a line.
#include <string>
#include <vector>

inline constexpr const char* HandOffFileName = "fns";

// Reads the lines of the file (CR LF, LF or CR end a line). False when it cannot be read
// for any reason: missing, a folder, unreadable. Either way the lock a menu action passed
// on with the list is released afterwards (core/HandOffLock.h).
bool ReadHandOffList(const std::string& path, std::vector<std::string>& lines);
// The value of the first line whose text before its first "=" is "DestFormat" in any
// letter case: everything after that "=", untrimmed; empty when there is no such line.
std::string DestFormatValue(const std::vector<std::string>& lines);
