// A real DOS program run with E through FILEWARD_DOSRUN and a DOS emulator
// without a window. The program is a few bytes of our own: it creates OUT.TXT,
// writes a line, its command tail and its two default FCBs into it, and ends.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "harness/screens.h"
#include "harness/transcript.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

// 16-bit code, loaded at 100h:
//   mov ah,3Ch / xor cx,cx / mov dx,name / int 21h / jc done   create OUT.TXT
//   mov bx,ax / mov ah,40h / mov cx,16 / mov dx,line / int 21h  the line
//   mov cl,[80h] / xor ch,ch / mov dx,81h / mov ah,40h / int 21h  the tail
//   mov ah,40h / mov cx,12 / mov dx,5Ch / int 21h                FCB 1
//   mov ah,40h / mov cx,12 / mov dx,6Ch / int 21h                FCB 2
//   mov ah,3Eh / int 21h                                         close
//   done: mov ax,4C00h / int 21h                                 end
//   name db 'OUT.TXT',0 / line db 'HELLO FROM DOS',13,10
const std::string kHelloCom(
    "\xB4\x3C\x31\xC9\xBA\x41\x01\xCD\x21\x72\x31"
    "\x89\xC3\xB4\x40\xB9\x10\x00\xBA\x49\x01\xCD\x21"
    "\x8A\x0E\x80\x00\x30\xED\xBA\x81\x00\xB4\x40\xCD\x21"
    "\xB4\x40\xB9\x0C\x00\xBA\x5C\x00\xCD\x21"
    "\xB4\x40\xB9\x0C\x00\xBA\x6C\x00\xCD\x21"
    "\xB4\x3E\xCD\x21"
    "\xB8\x00\x4C\xCD\x21"
    "OUT.TXT\0"
    "HELLO FROM DOS\r\n",
    89);

// No sound devices, nothing that needs a window.
const char kEmulatorConfig[] =
    "[sdl]\noutput=surface\n[mixer]\nnosound=true\n[sblaster]\nsbtype=none\noplmode=none\n"
    "[gus]\ngus=false\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
    "[midi]\nmpu401=none\nmididevice=none\n";

// The runner: the program's host path, then its parameters. The current
// directory becomes the DOS program's drive C: and its current directory; the
// program's own directory is D:. The emulator's own messages go to a log.
const char kRunner[] =
    "#!/bin/sh\n"
    "here=$(cd \"$(dirname \"$0\")\" && pwd)\n"
    "prog=$1\n"
    "shift\n"
    "export HOME=\"$here\" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy\n"
    "exec dosbox -conf \"$here/dosbox.conf\" -c \"mount c \\\"$PWD\\\"\" "
    "-c \"mount d \\\"$(dirname \"$prog\")\\\"\" -c \"c:\" -c \"d:\\\\$(basename \"$prog\") $*\" "
    "-c \"exit\" >\"$here/log.txt\" 2>&1\n";

TEST(DosProgram, RunsInTheEmulatorThroughTheRunner) {
  if (std::system("command -v dosbox >/dev/null 2>&1") != 0) {
    FAIL() << "no DOS emulator (dosbox) on this machine: .ci/deps installs it; "
              "the DOS program could not be run";
  }
  TempTree tree({{.path = "hello.com", .content = kHelloCom},
                 {.path = "zemu/"},
                 {.path = "zemu/dosbox.conf", .content = kEmulatorConfig},
                 {.path = "zemu/run", .content = kRunner}});
  ASSERT_EQ(::chmod((tree.root() + "/zemu/run").c_str(), 0755), 0);
  const RunResult r = RunFileward(tree, {.keys = "EIN.TXT C:OUT.DAT\r X",
                                         .env = {"FILEWARD_DOSRUN={root}/zemu/run"},
                                         .timeout_seconds = 60});
  EXPECT_FALSE(r.timed_out);
  const std::string line = Line(1, "HELLO.COM", "Jun 15,1990 10:07a [ARC] (    89)");
  EXPECT_TRUE(SameOutput(StartOf("C:\\", 1000000, 250000, 2) + line + "E" +
                             "\n\rEnter program parameters: IN.TXT C:OUT.DAT\r\n" +
                             AsWritten("\n\nC:HELLO.COM IN.TXT C:OUT.DAT\n") +
                             AsWritten("\n\nPress any key to return to FILEWARD\n") +
                             kReadingDirectory + StatusHeader("C:\\", 1000000, 250000, 3) + line,
                         r.out))
      << "stderr: " << r.err;
  // The emulator always ends with 0: what the program did shows only in its file.
  const auto written = HostFile(tree, "OUT.TXT");
  ASSERT_TRUE(written.has_value()) << "the DOS program wrote nothing; the emulator said:\n"
                                   << HostFile(tree, "zemu/log.txt").value_or("(no log)");
  EXPECT_EQ(*written, std::string("HELLO FROM DOS\r\n IN.TXT C:OUT.DAT"
                                  "\0IN      TXT"
                                  "\3OUT     DAT",
                                  16 + 17 + 24));
}

}  // namespace
}  // namespace fw_test
