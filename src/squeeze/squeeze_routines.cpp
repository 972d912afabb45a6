#include "squeeze/squeeze_routines.h"

#include <cstdio>
#include <string_view>

#include "codec/decoder.h"
#include "codec/input_buffer.h"
#include "codec/output_buffer.h"
#include "codec/squeeze_encoder.h"
#include "codec/squeeze_header.h"
#include "codec/stored_name.h"
#include "dialogue/console_dialogue.h"
#include "dialogue/progress_line.h"
#include "dialogue/work_files.h"
#include "platform/block_ring.h"
#include "platform/console.h"
#include "platform/dos_name.h"
#include "platform/file_layer.h"
#include "platform/same_file.h"
#include "platform/worker_processes.h"
#include "squeeze/file_streams.h"
#include "table/file_table.h"

namespace fw::sq {

namespace {

// The two buffers the squeezer and the unsqueezer share; never both at once.
InputBuffer g_input;
OutputBuffer g_output;
SqueezeHeader g_header;

// Formats a message with a file name; the names are DOS names of at most 12
// characters, so every message stays within the 75 of the message form.
void ShowNamed(const char* format, const char* name) {
  char text[96];
  std::snprintf(text, sizeof text, format, name);
  ShowMessage(text);
}

// Outcome when the input cannot be opened.
Outcome OpenFailed(const InputFile& input) {
  if (input.open_failure == OpenFailure::kMessage) {
    ShowNamed("Cannot open %s.", input.name);
    return Outcome::kSkipped;
  }
  return Outcome::kNotOpened;
}

std::string PathOf(const InputFile& input) { return PathIn(input.dir, input.name); }

std::string_view OwnName(std::string_view path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The message for a header the unsqueezer refuses; null when it is accepted.
const char* RefusalFormat(HeaderStatus status) {
  switch (status) {
    case HeaderStatus::kOk:
      return nullptr;
    case HeaderStatus::kNotSqueezed:
      return "%s is not a squeezed file.";
    case HeaderStatus::kBadNodeCount:
      return "File cannot be squeezed with this utility. .";
    case HeaderStatus::kDamaged:
      return "%s is damaged. Cannot unsqueeze file.";
    case HeaderStatus::kNameTooLong:
      return "%s holds a name that is not allowed. Cannot unsqueeze file.";
    case HeaderStatus::kReadFailed:
      return "%s cannot be read. Cannot unsqueeze file.";
  }
  return nullptr;
}

// The threads an unsqueeze may use; 0: one for each processor the program may run on.
int g_unsqueeze_threads = 0;

// The threads for decoding an input of `size` bytes: one for a small file, whose
// decode is over before more threads would pay for their start.
DecodeThreads ThreadsFor(int64_t size) {
  DecodeThreads threads;
  if (size >= Decoder::kThreadedMinimum) {
    const int n = g_unsqueeze_threads > 0 ? g_unsqueeze_threads : dos::ProcessorCount();
    threads.count = n > 1 ? static_cast<unsigned>(n) : 1;
    threads.start = dos::StartHelperThread;
  }
  return threads;
}

// The progress line of the file being squeezed, while there is one.
ProgressLine* g_progress = nullptr;

// Progress words are shown as they happen, not when the console next waits for a
// key: squeezing a large file takes a while. While a progress line is shown
// they wait for it to be finished.
void ShowProgress(const char* text) {
  if (g_progress != nullptr) return g_progress->Say(text);
  ConsoleOut(text);
  dos::ConsoleFlush();
}

// The squeezer's progress line for one file, reached by its progress words.
class SqueezeProgress {
 public:
  explicit SqueezeProgress(int64_t total) : line_(total) { g_progress = &line_; }
  ~SqueezeProgress() { g_progress = nullptr; }
  SqueezeProgress(const SqueezeProgress&) = delete;
  SqueezeProgress& operator=(const SqueezeProgress&) = delete;
  ProgressLine& line() { return line_; }

 private:
  ProgressLine line_;
};

}  // namespace

void EmptyInputBuffer() { g_input.Empty(); }

void SetUnsqueezeThreads(int threads) { g_unsqueeze_threads = threads; }

Outcome SqueezeFile(const InputFile& input, const std::string& output_path) {
  WorkFiles& slots = g_work_files;
  // Every return closes the input (before it drops the output); the output is
  // made whole only by its own close below, any other return drops it.
  SlotGuard out(slots.squeeze_output, SlotGuard::AtReturn::kAbandon);
  SlotGuard in(slots.squeeze_input);
  const char* input_name = input.name;
  if (!in.Hold(dos::FileOpen(PathOf(input), dos::kOpenRead))) return OpenFailed(input);
  if (!out.Hold(dos::FileCreate(output_path))) {
    ShowMessage("Create or write error. Cannot squeeze file.");
    return Outcome::kStop;
  }
  std::string line = "\nSQ: ";
  line += input_name;
  line += "  -->  ";
  line += OwnName(output_path);
  line += ", ";
  ShowProgress(line.c_str());

  HandleSource source(slots.squeeze_input, true);
  HandleSink sink(slots.squeeze_output);
  // The input is read twice, and the line counts both readings.
  const int64_t size = dos::FileSizeAtOpen(slots.squeeze_input);
  SqueezeProgress progress(size > 0 ? 2 * size : size);
  source.ShowProgress(&progress.line());
  const EncodeStatus status =
      SqueezeStream(source, sink, input_name, g_input, g_output, ShowProgress);
  // No read ahead left running, and every block written (or the first failure
  // known), before the files close.
  source.Finish();
  const bool written = sink.Finish();
  if (source.stopped()) {
    progress.line().Stopped();
    // Stopped by ESC: dropped as a failed output is, without a message.
    out.Discard();
    return Outcome::kStop;
  }
  progress.line().Finish();
  // A network file system reports a cut connection at the input's close: the
  // bytes squeezed may not be the file's, so that close is a failed read.
  bool read_whole = true;
  if (status == EncodeStatus::kDone && written) {
    // A close that fails may have lost the last blocks: "done." only after the
    // output is safely closed, else it is a failed write like any other.
    read_whole = in.Close() == 0;
    if (read_whole) {
      if (out.Finish() == 0) {
        ConsoleOut("done.\n");
        return Outcome::kDone;
      }
    }
  }
  // A half-written squeezed file is worth nothing; do not leave it behind. An
  // older squeezed file it was to replace stays as it was.
  ShowMessage((status == EncodeStatus::kReadFailed || !read_whole) && written
                  ? "Read error. Cannot squeeze file."
                  : "Create or write error. Cannot squeeze file.");
  out.Discard();
  return Outcome::kStop;
}

Outcome UnsqueezeFile(const InputFile& input, const std::string& output_dir) {
  WorkFiles& slots = g_work_files;
  // As in SqueezeFile: a return closes the input, then drops an output that
  // was not closed below.
  SlotGuard out(slots.squeeze_output, SlotGuard::AtReturn::kAbandon);
  SlotGuard in(slots.squeeze_input);
  const char* input_name = input.name;
  const std::string input_path = PathOf(input);
  if (!in.Hold(dos::FileOpen(input_path, dos::kOpenRead))) return OpenFailed(input);
  HandleSource source(slots.squeeze_input, true);
  g_input.Attach(&source);
  const HeaderStatus status = ReadSqueezeHeader(g_input, g_header);
  const std::string_view stored(g_header.name, static_cast<size_t>(g_header.name_length));
  const char* refusal = RefusalFormat(status);
  // A device name would send the output to the console, the printer or a port.
  if (refusal == nullptr && (!IsAllowedStoredName(stored) || dos::IsDeviceName(stored))) {
    refusal = "%s holds a name that is not allowed. Cannot unsqueeze file.";
  }
  const std::string output_path = output_dir + std::string(stored);
  // The output replaces a link of its name rather than writing through it, so
  // such a link is no way onto the input.
  if (refusal == nullptr && dos::SameFile(input_path, output_path, dos::SecondPath::kLinkItself)) {
    refusal = "%s would be unsqueezed onto itself. File not changed.";
  }
  if (refusal != nullptr) {
    source.Finish();
    in.Close();
    ShowNamed(refusal, input_name);
    return Outcome::kSkipped;
  }

  std::string line = "USQ: ";
  line += input_name;
  line += "  ->  ";
  line += stored;
  ShowProgress(line.c_str());

  // The name comes from the file's contents: it must not lead the output out
  // of its directory through a symbolic link, so a link of that name is
  // replaced as a file of that name would be.
  if (!out.Hold(dos::FileCreate(output_path, dos::CreateLinks::kReplace))) {
    source.Finish();
    in.Close();
    ShowMessage("Directory is full. Cannot unsqueeze file.");
    return Outcome::kStop;
  }
  HandleSink sink(slots.squeeze_output);
  g_output.Attach(&sink);
  ProgressLine progress(dos::FileSizeAtOpen(slots.squeeze_input));
  source.ShowProgress(&progress);
  Decoder decoder;
  const DecodeResult decoded = decoder.Decode(g_input, g_header.table, g_output,
                                              ThreadsFor(dos::FileSizeAtOpen(slots.squeeze_input)));
  // The last block too (the buffer refuses it after a failed write), and every
  // block written (or the first failure known) before the output closes. A
  // failure the decoder already met is met again by Finish, which then only
  // reports it once more.
  const bool flushed = g_output.Flush();
  const bool written = sink.Finish() && flushed;
  source.Finish();
  if (source.stopped()) {
    progress.Stopped();
    out.Discard();  // stopped by ESC: dropped as a failed output is, without a message
    return Outcome::kStop;
  }
  progress.Finish();
  // A part is kept under the stored name only where no older file stood: an
  // older file wins over a part, and over damaged contents.
  if (!written) {
    ShowMessage("Disk is Full.");
    return Outcome::kStop;
  }
  // A failed close of the input is a failed read: a network file system
  // reports a cut connection there.
  const bool read_failed = g_input.read_failed();
  const bool input_closed = in.Close() == 0;
  const bool damaged = read_failed || !input_closed || decoded.checksum != g_header.checksum;
  if ((damaged ? out.Abandon() : out.Close()) != 0) {
    ShowMessage("Disk is Full.");
    return Outcome::kStop;
  }
  if (read_failed || !input_closed) {
    ShowMessage("Read error. The unsqueezed file may be damaged.");
    return Outcome::kStop;
  }
  if (decoded.checksum != g_header.checksum) {
    ShowMessage("There was a CRC error. The unsqueezed file may be damaged.");
    return Outcome::kStop;
  }
  return Outcome::kDone;
}

}  // namespace fw::sq
