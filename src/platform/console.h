#pragma once
// The console: DOS's direct console services on a POSIX terminal or pipe.
// On a terminal, stdin is put in raw mode (no canonical input, no echo, no
// signal keys, no CR/NL translation) and restored on every way out. Keys are
// decoded into DOS codes: DEL is 08h, Enter 0Dh, a lone ESC 1Bh (told from a
// sequence by a ~50 ms wait on a terminal), known escape sequences the pair
// 0 + scan code, unknown sequences dropped whole. From a pipe, keys are read byte
// by byte with the same decoding, and the end of input ends the program as X does
// (exit code 1).
// Enter: CR, LF and the pair CR LF each give one 0Dh, so keys can come from a
// here-document or a file with either line end. From a pipe, an ESC is the key
// 1Bh unless the byte after it is '[' or 'O' (the start of a sequence); the
// next byte (or the end of input) decides, however late it comes. On a terminal
// the key test reports an ESC only once its ~50 ms have passed, without waiting.
// Output is buffered, flushed before every key read, key test and child program,
// and rendered so that no byte can reach the terminal as a control sequence:
// BEL, BS, TAB, LF and CR pass; other control bytes and 7Fh are drawn as their
// code page 437 glyphs; from 80h up, FILEWARD_CHARSET=auto (default) passes
// well-formed UTF-8 without C1 code points and draws other bytes as CP437
// glyphs, FILEWARD_CHARSET=cp437 draws every such byte as its CP437 glyph.
// With FILEWARD_KEYS=host an extended key is one key for the command loop
// (DirectConsoleCommandInput) and no key at all for every other read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

/// How cursor and function keys reach the program.
enum class KeysMode {
  kDos,   // as the PC keyboard gives them: 0, then the scan code, each a key
  kHost,  // one key for the command loop; passed over by every other read
};

/// Reads the value of FILEWARD_KEYS (nullptr when it is not set): unset or
/// "dos" gives KeysMode::kDos, "host" KeysMode::kHost. False with a one-line
/// `error` for any other value; the mode is then left as it was.
bool ReadKeysSetting(const char* value, std::string& error);

/// The keys mode in force (KeysMode::kDos until ReadKeysSetting or
/// SetConsoleKeysMode says otherwise).
KeysMode ConsoleKeysMode();
/// Sets the keys mode (the setting's reading; tests).
void SetConsoleKeysMode(KeysMode mode);

/// Where the codes of extended keys start in what DirectConsoleCommandInput
/// returns: an extended key is kExtendedKey plus its scan code (ScanCode of
/// key_decoder.h), above every code a typed byte can have.
inline constexpr int kExtendedKey = 0x100;

/// The code DirectConsoleCommandInput gives for the key of scan code `scan`.
constexpr int HostKey(uint8_t scan) { return kExtendedKey + scan; }

/// Sets up the console: raw mode when stdin is a terminal, and the handlers that
/// restore the terminal on exit, SIGTERM, SIGHUP and fatal signals. Reads
/// FILEWARD_CHARSET. Idempotent.
void ConsoleInit();

/// Puts the terminal back as it was found (before a child program, at the end).
void ConsoleSuspend();

/// Raw mode again after a child program.
void ConsoleResume();

/// 06h with DL != FFh: writes one byte, no translation (rendered safely).
void DirectConsoleOutput(uint8_t ch);

/// 02h: writes one byte; a line feed goes out as CR LF.
void DisplayOutput(uint8_t ch);

/// Writes bytes as DirectConsoleOutput does, each in turn.
void DirectConsoleWrite(std::string_view bytes);

/// Writes the bytes of a file being shown, as DirectConsoleWrite does but
/// stricter: only LF and CR pass as controls, every other control byte (BEL, BS
/// and TAB included) is drawn as its code page 437 glyph. A carriage return
/// follows every line feed.
void DirectConsoleWriteText(std::string_view bytes);

/// Writes outside text shown in a line (a host name): rendered as
/// DirectConsoleWrite renders, except that every control byte, line ends, BEL,
/// BS and TAB included, is drawn as its code page 437 glyph, so that the text
/// can neither steer the terminal nor break or rub out the line it stands in.
void DirectConsoleWriteName(std::string_view bytes);

/// The number of leading bytes of `bytes` that DirectConsoleWriteName shows in
/// at most `columns` columns, never ending inside a character.
size_t ConsoleNameFit(std::string_view bytes, size_t columns);

/// The width of the screen in columns: the terminal's when standard output is
/// one that gives its width, else 80. Asked anew at each call, so a resized
/// window counts from the next line on.
int ConsoleColumns();

/// 07h: waits for a key and returns its code (0 to 255). An extended key gives 0
/// and its scan code on the next call; in KeysMode::kHost it is taken out of the
/// input and passed over. At the end of input: Terminate(1).
uint8_t DirectConsoleInput();

/// The command loop's wait for a key: as DirectConsoleInput, except that in
/// KeysMode::kHost an extended key is returned as one code, HostKey(scan code).
/// At the end of input: Terminate(1).
int DirectConsoleCommandInput();

/// 06h with DL = FFh: the waiting key taken out of the input, or -1 when none is
/// waiting. Never blocks. (DOS gives 0 with ZF set for "none"; -1 keeps a typed
/// NUL apart.) In KeysMode::kHost a waiting extended key is taken out and passed
/// over. At the end of input it reports none.
int DirectConsolePoll();

/// Takes an ESC out of the input when it is the next key and returns true;
/// false, never blocking, when no key is waiting or another key is next (that
/// key stays for the next read, and an ESC behind it is not looked for). For a
/// long transfer that stops on ESC between its blocks. Buffered output is
/// written out first.
bool ConsoleEscapeTaken();

/// 3Fh on handle 0: reads one line with the console's own editing and echo
/// (printable bytes echoed, backspace erases, Enter ends). Stores at most `max`
/// bytes, drops carriage returns and the ending line feed, and NUL-terminates.
/// Returns the number stored. At the end of input the line ends there.
int ConsoleReadLine(char* buf, int max);

/// Writes out everything buffered.
void ConsoleFlush();

/// Writes "fileward: " + `text` + a line feed to standard error, the text rendered
/// as the screen renders output, except that every control byte (line ends,
/// BEL, BS and TAB too) is drawn as its glyph: outside input quoted in the text
/// (arguments, settings, host names) can neither steer the terminal nor break
/// the message over lines. Buffered screen output is written out first.
void ConsoleErrorLine(std::string_view text);

/// True when stdin is a terminal.
bool ConsoleIsTerminal();

/// True when stdout is a terminal.
bool ConsoleOutputIsTerminal();

/// How ConsoleWaitUnlessEscape ended.
enum class WaitEnd { kReady, kEscape, kTimeUp };

/// Waits at most `timeout_ms` for `fd` to become readable or hung up (-1: no
/// descriptor, only the time), unless ESC is pressed first: an ESC that is the
/// next key is taken out of the input; any other key stays there for the next
/// read or key test, and the keyboard is not watched further (an ESC behind it
/// comes too late to be the answer; in KeysMode::kHost an extended key is passed
/// over and the watch goes on). Buffered output is written out first. The
/// wait sleeps in poll(2); it never spins.
WaitEnd ConsoleWaitUnlessEscape(int fd, int timeout_ms);

}  // namespace dos
