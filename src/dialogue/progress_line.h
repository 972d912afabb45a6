#pragma once
// The lines a long transfer and the hunt draw when FILEWARD_PROGRESS=on: one
// line below the command's own text, drawn again in place with carriage
// returns only (no cursor movement, no clearing sequence), so that the output
// stays a teletype's and a log of it reads as the screen did. ESC, pressed while
// such a line is shown, asks the command to stop. With the setting off neither
// line draws anything, reads the clock or looks at the keyboard.
// Nothing here fails.

#include <cstdint>
#include <string>

namespace fw {

/// How far the transfer of one file has got: once it has taken
/// dos::kProgressAfterMs, the line " 45%  4718592 of 10485760 bytes" (the
/// bytes alone when the size is not known), drawn again at most every
/// dos::kProgressRedrawMs, and left with the last count when the file is done.
class ProgressLine {
 public:
  /// Starts the clock for a transfer of `total` bytes (0 or less: not known).
  explicit ProgressLine(int64_t total);
  /// Finishes a line still shown (Finish) when the transfer's scope is left by
  /// a return; a critical error leaves it as it was last drawn, above its
  /// report.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  /// After a block: `done` bytes of the total are through. Draws the line when
  /// it is due. True when ESC was pressed while the line is shown: the caller
  /// stops, undoes the transfer and calls Stopped.
  bool Step(int64_t done);

  /// Text of the command's own line that comes while the progress line is
  /// shown (the squeezer's progress words): kept and written on a line of its
  /// own once the line is finished, so it is not written into it. Written at
  /// once otherwise.
  void Say(const char* text);

  /// The transfer is complete (or failed): a line shown is drawn with its last
  /// count, if it does not show it yet, and stays, so that every text after it
  /// is written as without it; the text said meanwhile follows on a line of
  /// its own.
  void Finish();

  /// The transfer was stopped by ESC: the line is drawn a last time, ending in
  /// ", stopped.", and stays. Text said meanwhile is dropped.
  void Stopped();

  /// Whether the line is on the screen now.
  bool shown() const { return shown_; }

 private:
  void Draw(const std::string& text);

  int64_t total_;
  int64_t done_ = 0;
  int64_t start_ms_ = 0;     // on the progress clock
  int64_t drawn_ms_ = 0;     // when the line was last drawn
  int64_t drawn_done_ = -1;  // the count it was drawn with
  size_t width_ = 0;         // of the text drawn last
  bool enabled_;
  bool shown_ = false;
  int exceptions_;  // std::uncaught_exceptions() at the start
  std::string said_;
};

/// The hunt's pace: "Directories searched: 1234, 456 a second" (the rate once a
/// second has passed) in place of a line for each directory.
class PaceLine {
 public:
  PaceLine();
  PaceLine(const PaceLine&) = delete;
  PaceLine& operator=(const PaceLine&) = delete;

  /// Whether the pace line is drawn instead of the directory lines.
  bool enabled() const { return enabled_; }

  /// A directory is about to be searched: counts it and draws the line when due
  /// (on a line of its own after other text came, as a Found question). True
  /// when ESC was pressed: the hunt ends here.
  bool Directory();

  /// Other text is about to come: the line stays as drawn, and is drawn anew
  /// below that text next time.
  void Interrupted() { below_ = true; }

  /// The hunt has ended: the line is drawn with its last count, ending in
  /// ", stopped." when `stopped`, and stays.
  void End(bool stopped);

 private:
  std::string Text() const;
  void Draw(const std::string& text);

  int64_t count_ = 0;
  int64_t start_ms_ = 0;
  int64_t now_ms_ = 0;
  int64_t drawn_ms_ = 0;
  size_t width_ = 0;
  bool enabled_;
  bool drawn_ = false;
  bool below_ = true;  // the next drawing starts a new line
};

}  // namespace fw
