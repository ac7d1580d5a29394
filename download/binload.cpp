// binload: loads a.out images into a board's memory through the ZIC card.
#include "download/download.h"
#include "sim/inprocess.h"

namespace {
const char kHelp[] =
    "\n"
    "Loads a.out images (magic 0407, 0410 or 0413) into the memory of the board\n"
    "on a ZIC card, from the entry address on in blocks of at most 8192 bytes (a\n"
    "dot for each), then a closing block at the entry address.\n"
    "  -g          (first argument only) the closing blocks start the program at\n"
    "              the entry address\n"
    "  -add HEX    add HEX to every address sent from here on\n"
    "  -sub HEX    subtract HEX from every address sent from here on\n"
    "  board       hexadecimal: card base address plus ZEB number (30B: card 308,\n"
    "              ZEB 3)\n"
    "  --help      this text    --version  the version\n"
    "An image shorter than its header says is loaded as far as it goes and still\n"
    "closed; a file with a header shorter than 32 bytes is closed without a start.\n"
    "TERNA_ZIC selects the card: unset or sim (simulated, in this process),\n"
    "unix:PATH (the card of a running ternasim), io (real ports, root only).\n";
}  // namespace

int main(int argc, char** argv) {
  return download::tool_main(argc, argv, download::load_aout_file, kHelp, sim::make_card_backend);
}
