// Scripted management traffic: a text file of packets that a simulated
// board sends to the host, at start or each one after a given packet from
// the host, and a record of the management packets the host sends back.
//
// Script form, one packet a line:
//
//   # The board opens out.txt for writing; once confirmed, writes "hi".
//   7005 0001 06 86 0040 00 00 00000000 00000000 0008 6f75742e74787400
//   after 3005: 7009 0002 06 86 0040 00 00 00000000 00000000 000b 00000001 0000 0000 00 6869
//   code 0200: 48656c6c6f0d0a
//
// - Blank lines and lines whose first non-blank character is '#' are skipped.
// - The bytes are hexadecimal, two digits a byte, in board order (most
//   significant byte first), as they travel on the link. Blanks may separate
//   groups of bytes anywhere; every group has an even number of digits.
// - The packet's code is its first two bytes (a management message's type),
//   unless the line says "code HHHH:" before its bytes (e.g. 0200, console
//   data). At most 65535 bytes a line.
// - "after HHHH:" at the start of a line holds that line, and every line
//   behind it, until the host has sent the board a management packet with
//   code HHHH (counted from the moment the line before it went out). Lines
//   without it go out one after the other as soon as their turn comes.
// - A handle in a file request is the value the host gave out; the host
//   numbers the files it opens 1, 2, 3, ... from its start.
//
// The record holds one line per management packet the host sent, in the
// same form as a script line with its code: "code 3005: 3005 0001 ...".
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sim/board.h"

namespace sim {

struct ScriptLine {
  int line = 0;             // line number in the script, for messages
  bool waits = false;       // held until the host sends code `after`
  std::uint16_t after = 0;
  Packet packet;
};

// Parses a script. On a bad line: false, and *error says "NAME:LINE: what".
bool parse_mng_script(std::string_view text, const std::string& name, std::vector<ScriptLine>* out,
                      std::string* error);
// Reads and parses the script file at path.
bool load_mng_script(const std::string& path, std::vector<ScriptLine>* out, std::string* error);

// A packet in the script's line form, with its code: "code HHHH: ...".
std::string format_packet_line(const Packet& p);

// Plays lines on board b: the first lines go out now, the held ones as the
// host's packets arrive. Every management packet the host sends to b is
// written to record (if given) and flushed. Takes over b.on_management
// until stop_mng_script(b).
void play_mng_script(Board& b, std::vector<ScriptLine> lines, std::FILE* record = nullptr);
void stop_mng_script(Board& b);
// Lines of b's script not sent yet.
std::size_t mng_script_pending(const Board& b);

}  // namespace sim
