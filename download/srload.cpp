// srload: loads S-record files into a board's memory through the ZIC card.
#include "download/download.h"
#include "platform/cmdline.h"

namespace {
// Hands the command line to the shared download::tool_main, giving it load_srec_file as the loader
// and this text as the help; main itself opens no file and sends nothing to the card.
const char kHelp[] =
    "\n"
    "Loads S-record files (S1/S2/S3 data, S7/S8/S9 start address) into the memory\n"
    "of a board on a ZIC card, one load block per data record and a closing block\n"
    "after each file. On a terminal a progress line shows what went out so far.\n"
    "Records longer than 514 characters, with bad hex digits or with a byte count\n"
    "that does not fit the line are skipped with a warning naming the line. An\n"
    "S5/S6 record count that differs from the data records read is warned of.\n"
    "\n"
    "An ELF file (32-bit, big-endian, 68000 family, linked), known by its first\n"
    "four bytes whatever its name, loads what objcopy -O srec would write for\n"
    "it: each allocated section with contents at its load address, in blocks of\n"
    "up to 8192 bytes, then the closing block at its entry point. Any other ELF\n"
    "file, or one whose tables do not hold together, is refused whole.\n"
    "\n"
    "Options:\n"
    "  -g              (first argument only) the closing blocks start the program\n"
    "                  at the start address of the last termination record (of\n"
    "                  an ELF file: its entry point)\n";
}  // namespace

int main(int argc, char** argv) {
  // With argc 0, argv[0] is a null pointer, so a fixed name stands in; it is set before tool_main
  // so that it holds for the whole run.
  platform::set_program_name(argc > 0 ? argv[0] : "download");
  // The result becomes the exit status; fuzz/download/args_fuzz.cpp runs this same loader and flag
  // and aborts on a value outside 0 to 3.
  return download::tool_main(argc, argv, {download::load_srec_file, kHelp, true});
}
