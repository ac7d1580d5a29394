// srload: loads S-record files into a board's memory through the ZIC card.
#include "download/download.h"
#include "sim/inprocess.h"

namespace {
const char kHelp[] =
    "\n"
    "Loads S-record files (S1/S2/S3 data, S7/S8/S9 start address) into the memory\n"
    "of the board on a ZIC card, one load block per data record and a closing\n"
    "block after each file.\n"
    "  -g          (first argument only) the closing blocks start the program at\n"
    "              the start address of the last termination record\n"
    "  -add HEX    add HEX to every address sent from here on\n"
    "  -sub HEX    subtract HEX from every address sent from here on\n"
    "  board       hexadecimal: card base address plus ZEB number (30B: card 308,\n"
    "              ZEB 3)\n"
    "  --help      this text    --version  the version\n"
    "Records longer than 511 characters, with bad hex digits or with a byte count\n"
    "that does not fit the line are skipped with a warning naming the line.\n"
    "TERNA_ZIC selects the card: unset or sim (simulated, in this process),\n"
    "unix:PATH (the card of a running ternasim), io (real ports, root only).\n";
}  // namespace

int main(int argc, char** argv) {
  return download::tool_main(argc, argv, download::load_srec_file, kHelp, sim::make_card_backend);
}
