// The console: keys in, rendered text out.
//
// Input is read one byte per read(2). From a pipe that matters: whatever the
// program has not asked for yet stays in the pipe for a child program, as it
// would stay in the DOS type-ahead for it. Output collects in one buffer and
// goes out in large writes, flushed before the program waits for or looks for
// a key, so that the screen is complete whenever the user is asked something.

#include "platform/console.h"

#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/charset.h"
#include "platform/host_calls.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "platform/terminal_mode.h"

namespace dos {
namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal may take between the ESC and the rest of a sequence.
// Terminals send a sequence in one piece, a person cannot type ESC and another
// key this fast.
constexpr auto kEscapeWait = std::chrono::milliseconds(50);

// Raw output is rendered and written out when it reaches this size.
constexpr size_t kOutputChunk = 16384;

struct ConsoleState {
  bool started = false;  // charset read, exit flush registered
  bool initialised = false;
  int is_terminal = -1;  // -1: not asked yet
  Charset charset = Charset::kAuto;

  std::string out;       // bytes as the program wrote them
  std::string pending;   // an unfinished UTF-8 sequence, rendered with the next bytes
  std::string rendered;  // scratch for the terminal form

  KeysMode keys_mode = KeysMode::kDos;
  std::string in;        // bytes read but not yet decoded
  std::deque<int> keys;  // decoded keys; an extended key as one, HostKey(scan code)
  bool eof = false;
  bool after_cr = false;  // the last key was a lone CR: an LF right after it is dropped
  Clock::time_point last_arrival{};
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

// One exit handler for both, so the screen is complete before the terminal
// goes back to its own mode (which would translate our line ends again).
void AtExit() {
  ConsoleFlush();
  TerminalRestore();
}

void Start() {
  ConsoleState& s = State();
  if (s.started) return;
  s.started = true;
  const char* cs = Setting("FILEWARD_CHARSET");
  s.charset = (cs != nullptr && strcasecmp(cs, "cp437") == 0) ? Charset::kCp437 : Charset::kAuto;
  host::AtExit(AtExit);
}

void WriteAll(const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    long n = host::ConsoleWrite(p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
    } else if (n == -1 && errno == EINTR) {
      continue;
    } else if (n == -1 && errno == EAGAIN) {
      host::ConsolePoll(STDOUT_FILENO, POLLOUT, -1);
    } else {
      return;  // the screen is gone; nothing sensible to do with the text
    }
  }
}

// Renders what `out` holds onto `rendered`.
void RenderOut(bool final) {
  ConsoleState& s = State();
  RenderBytes(s.out, s.charset, s.pending, final, s.rendered);
  s.out.clear();
}

void WriteOut(bool final) {
  ConsoleState& s = State();
  RenderOut(final);
  WriteAll(s.rendered);
  s.rendered.clear();
}

void Put(uint8_t ch) {
  ConsoleState& s = State();
  if (!s.started) Start();
  s.out.push_back(static_cast<char>(ch));
  if (s.out.size() >= kOutputChunk) WriteOut(false);
}

// Reads one byte into the input, waiting at most `timeout_ms` (-1: as long as
// it takes). 1: a byte came; 0: none in time; -1: the input has ended.
int ReadByte(int timeout_ms) {
  ConsoleState& s = State();
  if (s.eof) return -1;
  // Without a time limit the read itself waits: the poll is only needed for a
  // limit, or for an input that does not block (EAGAIN). One system call per
  // key instead of two counts when a script pipes in thousands of keys.
  bool poll_first = timeout_ms >= 0;
  for (;;) {
    if (poll_first) {
      int r = host::ConsolePoll(STDIN_FILENO, POLLIN, timeout_ms);
      if (r == -1 && errno == EINTR) continue;
      if (r == 0) return 0;
      if (r == -1 && errno != EINTR) {
        s.eof = true;  // stdin closed or unusable
        return -1;
      }
    }
    char c;
    long n = host::ConsoleRead(&c, 1);
    if (n == 1) {
      s.in.push_back(c);
      s.last_arrival = host::MonotonicNow();
      return 1;
    }
    if (n == -1 && errno == EINTR) continue;
    if (n == -1 && errno == EAGAIN) {
      if (timeout_ms == 0) return 0;
      poll_first = true;
      continue;
    }
    s.eof = true;  // 0 bytes, or an error such as EIO after a hang-up
    return -1;
  }
}

int MillisecondsLeft(Clock::time_point since) {
  auto left = kEscapeWait - (host::MonotonicNow() - since);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
  return ms > 0 ? static_cast<int>(ms) : 0;
}

// Decodes input until a key is queued. With `wait` false nothing blocks: a key
// is taken only from bytes that have already arrived, and an ESC whose wait has
// not run out yet stays undecided. Returns false when no key is (yet) there;
// with `wait` true that means the input has ended.
bool FillKeys(bool wait) {
  ConsoleState& s = State();
  if (!s.started) Start();
  for (;;) {
    if (!s.keys.empty()) return true;
    if (s.in.empty()) {
      if (s.eof) return false;
      if (ReadByte(wait ? -1 : 0) == 0) return false;
      continue;
    }
    if (s.after_cr && s.in[0] == '\n') {  // CR LF from a file or a DOS-made script
      s.in.erase(0, 1);
      s.after_cr = false;
      continue;
    }
    KeyDecode d = DecodeKey(s.in, !s.eof);
    if (d.status == KeyDecode::kNeedMore) {
      int got;
      if (ConsoleIsTerminal()) {
        // Only the clock tells a lone ESC from the start of a sequence.
        int left = MillisecondsLeft(s.last_arrival);
        got = left == 0 ? 0 : ReadByte(wait ? left : 0);
        if (got == 0 && (!wait && left > 0)) return false;
      } else {
        // From a pipe the next byte (or the end) decides, however late it comes.
        got = ReadByte(wait ? -1 : 0);
        if (got == 0) return false;
      }
      if (got != 0) continue;
      d = DecodeKey(s.in, false);
    }
    const bool lone_cr = d.consumed == 1 && s.in[0] == '\r';
    s.in.erase(0, static_cast<size_t>(d.consumed));
    if (d.status == KeyDecode::kKeys) {
      s.keys.push_back(d.nkeys == 2 ? HostKey(d.keys[1]) : d.keys[0]);
      s.after_cr = lone_cr;
    } else {
      s.after_cr = false;
    }
  }
}

bool IsExtended(int key) { return key >= kExtendedKey; }

// FillKeys for the reads that take no extended key as one: with host keys an
// extended key at the front is passed over, so that a cursor key typed into a
// prompt or a question is no answer (nor its two codes).
bool FillPlainKeys(bool wait) {
  ConsoleState& s = State();
  for (;;) {
    if (!FillKeys(wait)) return false;
    if (s.keys_mode == KeysMode::kDos || !IsExtended(s.keys.front())) return true;
    s.keys.pop_front();
  }
}

// The key at the front of the queue, as DOS gives it: an extended key gives its
// 0 now and leaves its scan code for the next read.
int TakeKey() {
  ConsoleState& s = State();
  const int k = s.keys.front();
  if (IsExtended(k)) {
    s.keys.front() = k - kExtendedKey;
    return 0;
  }
  s.keys.pop_front();
  return k;
}

// One key for the line input, an extended key as one code; -1 at the end of
// input.
int LineKey() {
  ConsoleFlush();
  if (!FillKeys(true)) return -1;
  ConsoleState& s = State();
  const int key = s.keys.front();
  s.keys.pop_front();
  return key;
}

void Echo(const char* text) {
  for (; *text; ++text) Put(static_cast<uint8_t>(*text));
}

}  // namespace

void ConsoleInit() {
  ConsoleState& s = State();
  if (s.initialised) return;
  s.initialised = true;
  Start();
  TerminalEnterRaw();
}

void ConsoleSuspend() {
  ConsoleFlush();
  TerminalRestore();
}

void ConsoleResume() { TerminalResume(); }

void DirectConsoleOutput(uint8_t ch) { Put(ch); }

void DisplayOutput(uint8_t ch) {
  if (ch == '\n') Put('\r');
  Put(ch);
}

void DirectConsoleWrite(std::string_view bytes) {
  for (char c : bytes) Put(static_cast<uint8_t>(c));
}

// File text is rendered at once by its stricter rules, after the program text
// written before it. An unfinished UTF-8 sequence carries over between the two:
// it holds no control byte, so the rules agree on it. A carriage return goes in
// after a line feed, where no sequence can be unfinished.
void DirectConsoleWriteText(std::string_view bytes) {
  ConsoleState& s = State();
  if (!s.started) Start();
  if (!s.out.empty()) RenderOut(false);
  for (;;) {
    const size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) break;
    RenderBytes(bytes.substr(0, lf + 1), s.charset, s.pending, false, s.rendered, true);
    s.rendered.push_back('\r');
    bytes.remove_prefix(lf + 1);
  }
  RenderBytes(bytes, s.charset, s.pending, false, s.rendered, true);
  if (s.rendered.size() >= kOutputChunk) WriteOut(false);
}

bool ReadKeysSetting(const char* value, std::string& error) {
  bool on = false;
  if (!ReadSwitch("FILEWARD_KEYS", value, "host", "dos", on, error)) return false;
  State().keys_mode = on ? KeysMode::kHost : KeysMode::kDos;
  return true;
}

KeysMode ConsoleKeysMode() { return State().keys_mode; }

void SetConsoleKeysMode(KeysMode mode) { State().keys_mode = mode; }
// The name follows the program's text written before it; an unfinished UTF-8
// sequence of that text cannot continue into the name and is drawn as glyphs.
void DirectConsoleWriteName(std::string_view bytes) {
  ConsoleState& s = State();
  if (!s.started) Start();
  RenderOut(true);
  RenderName(bytes, s.charset, s.rendered);
  if (s.rendered.size() >= kOutputChunk) WriteOut(false);
}

size_t ConsoleNameFit(std::string_view bytes, size_t columns) {
  ConsoleState& s = State();
  if (!s.started) Start();
  return FitColumns(bytes, s.charset, columns);
}

int ConsoleColumns() {
  int columns = 0;
  if (host::IsTerminal(STDOUT_FILENO) && host::TerminalColumns(STDOUT_FILENO, columns))
    return columns;
  return 80;
}

uint8_t DirectConsoleInput() {
  ConsoleFlush();
  if (!FillPlainKeys(true)) Terminate(1);
  return static_cast<uint8_t>(TakeKey());
}

int DirectConsoleCommandInput() {
  ConsoleFlush();
  if (!FillKeys(true)) Terminate(1);
  ConsoleState& s = State();
  if (s.keys_mode == KeysMode::kHost && IsExtended(s.keys.front())) {
    const int key = s.keys.front();
    s.keys.pop_front();
    return key;
  }
  return TakeKey();
}

int DirectConsolePoll() {
  ConsoleFlush();
  if (!FillPlainKeys(false)) return -1;
  return TakeKey();
}

bool ConsoleEscapeTaken() {
  ConsoleFlush();
  if (!FillKeys(false)) return false;
  ConsoleState& s = State();
  if (s.keys.front() != 0x1B) return false;
  s.keys.pop_front();
  return true;
}

// DOS's own line input: printable keys are echoed and stored, backspace takes
// the last one back, ESC takes the whole line back, Enter ends it and moves to
// a new line. Extended keys (the template editing keys of DOS) and control
// codes other than TAB are ignored. Keys beyond `max` are refused without a
// sound, so nothing is shown that would not be taken.
int ConsoleReadLine(char* buf, int max) {
  if (max < 0) max = 0;
  int count = 0;
  for (;;) {
    int key = LineKey();
    if (key == -1) break;
    if (key == 0x0D) {
      Echo("\r\n");
      break;
    }
    if (IsExtended(key)) continue;
    if (key == 0x08) {
      if (count > 0) {
        --count;
        Echo("\b \b");
      }
      continue;
    }
    if (key == 0x1B) {
      for (; count > 0; --count) Echo("\b \b");
      continue;
    }
    if (key < 0x20 && key != 0x09) continue;
    if (count < max) {
      buf[count++] = static_cast<char>(key);
      Put(static_cast<uint8_t>(key));
    }
  }
  buf[count] = '\0';
  ConsoleFlush();
  return count;
}

void ConsoleFlush() {
  ConsoleState& s = State();
  if (s.out.empty() && s.pending.empty() && s.rendered.empty()) return;
  WriteOut(true);
}

void ConsoleErrorLine(std::string_view text) {
  ConsoleState& s = State();
  if (!s.started) Start();
  ConsoleFlush();
  std::string line = "fileward: ";
  std::string pending;
  size_t run = 0;  // start of the bytes not yet rendered
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x20) continue;
    RenderBytes(text.substr(run, i - run), s.charset, pending, true, line);
    if (i < text.size()) line += Cp437Glyph(static_cast<unsigned char>(text[i]));
    run = i + 1;
  }
  line += '\n';
  host::ErrorWrite(line);
}

bool ConsoleIsTerminal() {
  ConsoleState& s = State();
  if (s.is_terminal < 0) s.is_terminal = host::IsTerminal(STDIN_FILENO) ? 1 : 0;
  return s.is_terminal == 1;
}

bool ConsoleOutputIsTerminal() { return host::IsTerminal(STDOUT_FILENO); }

WaitEnd ConsoleWaitUnlessEscape(int fd, int timeout_ms) {
  ConsoleFlush();
  ConsoleState& s = State();
  const Clock::time_point deadline = host::MonotonicNow() + std::chrono::milliseconds(timeout_ms);
  bool watch_keys = true;
  for (;;) {
    if (watch_keys && FillPlainKeys(false)) {
      if (s.keys.front() == 0x1B) {
        s.keys.pop_front();
        return WaitEnd::kEscape;
      }
      watch_keys = false;
    }
    if (s.eof) watch_keys = false;  // a closed input would wake every poll at once
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - host::MonotonicNow())
            .count();
    if (left <= 0) return WaitEnd::kTimeUp;
    int slice = static_cast<int>(left);
    // On a terminal an ESC already read is a key only once its wait for the
    // rest of a sequence has passed; only the clock can say when.
    if (watch_keys && !s.in.empty() && ConsoleIsTerminal())
      slice = std::min(slice, MillisecondsLeft(s.last_arrival) + 1);
    pollfd fds[2];
    unsigned count = 0;
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
    if (watch_keys) fds[count++] = {STDIN_FILENO, POLLIN, 0};
    const int r = host::PollMany(fds, count, slice);
    if (r < 0 && errno != EINTR) return WaitEnd::kTimeUp;
    if (r > 0 && fd >= 0 && fds[0].revents != 0) return WaitEnd::kReady;
  }
}

}  // namespace dos
