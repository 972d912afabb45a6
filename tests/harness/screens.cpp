/*
 * Builds the variable parts of the expected console text, to be joined with the fixed texts from
 * the header and compared byte for byte. Column widths and the "\n\r" order are therefore part of
 * the result.
 */
#include "harness/screens.h"

#include <cstdio>

namespace fw_test {

std::string AsWritten(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += '\r';
  }
  return out;
}

std::string StatusHeader(const std::string& dir, uint64_t size, uint64_t free, int count) {
  // The fixed text and the longest possible numbers come to about a hundred characters, so nothing
  // is cut.
  char numbers[160];
  std::snprintf(numbers, sizeof numbers,
                "Disk size: %10llu   Free Space: %10llu   Number of files: %d\n\r\n\r",
                static_cast<unsigned long long>(size), static_cast<unsigned long long>(free),
                count);
  return "\n\rCurrent dir: " + dir + "\n\r" + numbers +
         "          file          file     file  file    file  mode\n\r"
         "#         name          date     time   att    size  tag\n\r";
}

std::string StartOf(const std::string& dir, uint64_t size, uint64_t free, int count) {
  return kStartupScreen + kReadingDirectory + StatusHeader(dir, size, free, count);
}

std::string Line(int number, const std::string& name, const std::string& rest, char mode, char mark,
                 char drive) {
  std::string n = std::to_string(number);
  // resize cuts as well as pads: 7 becomes "7   ", while 12345 would become "1234". The name is
  // treated alike at 12 characters.
  n.resize(4, ' ');
  std::string nm = name;
  nm.resize(12, ' ');
  return "\n\r" + n + " " + drive + ":" + nm + " " + rest + " " + mode + " " + mark + ": ";
}

std::string Rest(int size, const char* attr) {
  char buf[40];
  std::snprintf(buf, sizeof buf, " [%s] (%6d)", attr, size);
  return kDate + buf;
}

std::string Msg(const std::string& text) { return "\n\r\n\r" + text + "\a\n\r\n\r"; }

std::string SelectionPrompt(const std::string& operation) {
  return "\n\r\n\r" + operation + " tagged or untagged files (T/U)? ";
}

}  // namespace fw_test
