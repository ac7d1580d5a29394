// binload: loads a.out images into a board's memory through the ZIC card.
#include "download/download.h"
#include "platform/cmdline.h"

namespace {
const char kHelp[] =
    "\n"
    "Loads a.out images (magic 0407, 0410 or 0413) into the memory of a board on\n"
    "a ZIC card, from the entry address on in blocks of at most 8192 bytes (a dot\n"
    "on standard output for each), then a closing block at the entry address.\n"
    "An image shorter than its header says is loaded as far as it goes and still\n"
    "closed; a file with a header shorter than 32 bytes is closed without a start.\n"
    "\n"
    "An ELF file (32-bit, big-endian, 68000 family, linked), known by its first\n"
    "four bytes whatever its name, loads what objcopy -O srec would write for\n"
    "it: each allocated section with contents at its load address, in blocks of\n"
    "up to 8192 bytes (a dot for each), then the closing block at its entry\n"
    "point. Any other ELF file, or one whose tables do not hold together, is\n"
    "refused whole.\n"
    "\n"
    "Options:\n"
    "  -g              (first argument only) the closing blocks start the program\n"
    "                  at the entry address\n";
}  // namespace

int main(int argc, char** argv) {
  platform::set_program_name(argc > 0 ? argv[0] : "download");
  return download::tool_main(argc, argv, {download::load_aout_file, kHelp, false});
}
