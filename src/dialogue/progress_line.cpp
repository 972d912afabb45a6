#include "dialogue/progress_line.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "dialogue/console_dialogue.h"
#include "platform/console.h"
#include "platform/progress_setting.h"

namespace fw {
namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             dos::ProgressNow().time_since_epoch())
      .count();
}

// The line drawn again over itself: a carriage return, the text, and blanks
// over what is left of a longer text drawn before.
void Redraw(const std::string& text, size_t& width) {
  std::string line = "\r" + text;
  if (text.size() < width) line.append(width - text.size(), ' ');
  width = std::max(width, text.size());
  ConsoleOut(line.c_str());
  dos::ConsoleFlush();
}

// A line of its own below the text written so far.
void DrawBelow(const std::string& text, size_t& width) {
  ConsoleOut("\n");
  ConsoleOut(text.c_str());
  width = text.size();
  dos::ConsoleFlush();
}

}  // namespace

ProgressLine::ProgressLine(int64_t total)
    : total_(total), enabled_(dos::ProgressEnabled()), exceptions_(std::uncaught_exceptions()) {
  if (enabled_) start_ms_ = NowMs();
}

ProgressLine::~ProgressLine() {
  if (std::uncaught_exceptions() > exceptions_) return;
  Finish();
}

bool ProgressLine::Step(int64_t done) {
  if (!enabled_) return false;
  done_ = done;
  const int64_t now = NowMs();
  if (!shown_) {
    if (now - start_ms_ < dos::kProgressAfterMs) return false;
    shown_ = true;
    drawn_ms_ = now;
    Draw(std::string());
  } else if (now - drawn_ms_ >= dos::kProgressRedrawMs) {
    drawn_ms_ = now;
    Draw(std::string());
  }
  return dos::ConsoleEscapeTaken();
}

void ProgressLine::Draw(const std::string& tail) {
  char text[96];
  if (total_ > 0) {
    // Whole percents, rounded down: 100 % only when every byte is through.
    const auto percent = static_cast<long long>(
        std::min(static_cast<double>(done_) * 100.0 / static_cast<double>(total_), 100.0));
    std::snprintf(text, sizeof text, "%3lld%%  %lld of %lld bytes", percent,
                  static_cast<long long>(done_), static_cast<long long>(total_));
  } else {
    std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(done_));
  }
  const std::string line = text + tail;
  drawn_done_ = done_;
  if (width_ == 0) {
    DrawBelow(line, width_);
  } else {
    Redraw(line, width_);
  }
}

void ProgressLine::Say(const char* text) {
  if (shown_) {
    said_ += text;
    return;
  }
  ConsoleOut(text);
  dos::ConsoleFlush();
}

void ProgressLine::Finish() {
  enabled_ = false;
  if (!shown_) return;
  shown_ = false;
  // The line stays with its last count: what follows starts a line of its own
  // as it does without the progress line, and reads exactly as it does there.
  if (drawn_done_ != done_) Draw(std::string());
  if (!said_.empty()) {
    ConsoleOut("\n");
    ConsoleOut(said_.c_str());
  }
  said_.clear();
  dos::ConsoleFlush();
}

void ProgressLine::Stopped() {
  enabled_ = false;
  if (!shown_) return;
  shown_ = false;
  Draw(", stopped.");
  said_.clear();
}

PaceLine::PaceLine() : enabled_(dos::ProgressEnabled()) {
  if (enabled_) start_ms_ = NowMs();
}

bool PaceLine::Directory() {
  if (!enabled_) return false;
  if (drawn_ && dos::ConsoleEscapeTaken()) return true;
  ++count_;
  now_ms_ = NowMs();
  if (!drawn_ || below_ || now_ms_ - drawn_ms_ >= dos::kProgressRedrawMs) Draw(Text());
  return false;
}

std::string PaceLine::Text() const {
  char text[96];
  const int64_t elapsed = now_ms_ - start_ms_;
  if (elapsed >= 1000) {
    std::snprintf(text, sizeof text, "Directories searched: %lld, %lld a second",
                  static_cast<long long>(count_), static_cast<long long>(count_ * 1000 / elapsed));
  } else {
    std::snprintf(text, sizeof text, "Directories searched: %lld", static_cast<long long>(count_));
  }
  return text;
}

void PaceLine::Draw(const std::string& text) {
  drawn_ = true;
  drawn_ms_ = now_ms_;
  if (below_) {
    below_ = false;
    DrawBelow(text, width_);
  } else {
    Redraw(text, width_);
  }
}

void PaceLine::End(bool stopped) {
  if (!enabled_) return;
  enabled_ = false;
  now_ms_ = NowMs();
  Draw(Text() + (stopped ? ", stopped." : ""));
}

}  // namespace fw
