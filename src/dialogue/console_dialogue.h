#pragma once
// The console dialogue: every exchange with the user goes through these routines.
// Output only goes forward, line by line; keys are read without the system's echo
// and the program echoes what it accepts itself.

#include <string>
#include <string_view>

namespace fw {

/// Writes the text; after each line feed a carriage return is written too.
void ConsoleOut(const char* text);

/// Output for a script instead of a screen, from here on (the squeeze command
/// line when its output is no terminal): a line ends in a line feed alone, a
/// message is one line of its own without the bell, no empty line is written
/// and no line ends in blanks.
void UseLineOutput();

/// The next text starts on a line of its own: when the line being written holds
/// anything, a line break goes before the next text unless that text begins
/// with one.
void BreakLineBeforeNext();

/// From here on the texts given to ConsoleOut, TextOut, CharOut, ShowMessage
/// and BreakLineBeforeNext are not written but kept in `record`, in order (a
/// worker process's texts, which the program writes in the order of its
/// files); null: they are written again.
void RecordOutput(std::string* record);

/// Writes texts kept by RecordOutput as if they were given now: the bytes are
/// those the same calls would have written here.
void ReplayOutput(std::string_view record);

/// Writes the bytes of a file being shown as ConsoleOut writes text (a carriage
/// return after each line feed), NUL bytes included. Control bytes other than
/// the line feed and carriage return are drawn as glyphs, never obeyed.
void TextOut(std::string_view text);

/// Writes a blank and `long_name` (a host name shown beside its DOS name),
/// every control byte in it drawn as its glyph, cut so that the line fits the
/// screen's width (dos::ConsoleColumns): `used` columns of the line stand before
/// it and `after` more must follow it. Writes nothing when no column is left for
/// the name, or when `long_name` is empty.
void LongNameOut(std::string_view long_name, int used, int after);

/// Writes one character with no translation (echoes).
void CharOut(char ch);

/// The message form: "\n\n", the text, the bell, "\n\n". At most 75 characters.
void ShowMessage(const char* text);

/// The peeked key if there is one (emptying it), else waits for a key. 0..255.
int RawKeyRead();

/// A raw key read with a-z turned into A-Z. With host keys (dos::KeysMode::kHost)
/// a cursor or function key is passed over, as by every read below.
int KeyReader();

/// The command loop's key read: as KeyReader, except that with host keys a
/// cursor or function key is returned as one code, dos::HostKey(scan code).
int CommandKeyReader();

/// Takes a waiting key, if any, into the peeked key (0 when none, replacing what
/// it held) and returns it. Never blocks.
int KeyTest();

/// Reads a line of at most `max` characters (1..255) into `buf` (max + 1 bytes):
/// Enter ends it (upper-cased, NUL-terminated), ESC empties it, backspace erases,
/// blanks are refused. Returns the number of characters stored.
int LineInput(char* buf, int max);

/// Reads a key, echoes it, returns 'Y', 'N', or 0 for any other key.
int YesNoQuestion();

/// Turns a-z into A-Z in place.
void UpperCaseString(char* text);

}  // namespace fw
