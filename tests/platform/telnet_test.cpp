// The telnet codec of serial lines behind a serial-device server: what the
// server sends, what reaches the line, and what the client answers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/telnet.h"

using platform::TelnetComPort;

namespace {

// Bytes written as words: IAC, WILL, WONT, DO, DONT, SB, SE, NOP, GA, a
// decimal number, or 'text' (no blanks inside).
std::string bytes(const std::string& words) {
  static const struct {
    const char* name;
    int value;
  } kNames[] = {{"IAC", 255}, {"DONT", 254}, {"DO", 253}, {"WONT", 252}, {"WILL", 251},
                {"SB", 250},  {"GA", 249},   {"NOP", 241}, {"SE", 240}};
  std::istringstream in(words);
  std::string w, out;
  while (in >> w) {
    if (w.front() == '\'') {
      out += w.substr(1, w.size() - 2);
      continue;
    }
    bool named = false;
    for (const auto& n : kNames)
      if (w == n.name) {
        out += char(n.value);
        named = true;
      }
    if (!named) out += char(std::stoi(w));
  }
  return out;
}

// What the client sends once the server takes the COM-PORT option:
// 9600 baud, 8 bits, no parity, the stop bits, no flow control, DTR, RTS.
std::string settings(int stop_bits) {
  return bytes("IAC SB 44 1 0 0 37 128 IAC SE  IAC SB 44 2 8 IAC SE  IAC SB 44 3 1 IAC SE  IAC SB 44 4 " +
               std::to_string(stop_bits) +
               " IAC SE  IAC SB 44 5 1 IAC SE  IAC SB 44 5 8 IAC SE  IAC SB 44 5 11 IAC SE");
}

struct Case {
  const char* what;
  std::string from_server;
  std::string data;   // reaches the line
  std::string reply;  // goes back to the server
};

TEST(TelnetComPort, ServerBytesGiveLineDataAndAnswers) {
  const Case cases[] = {
      {"plain data passes", bytes("'0200' 0 1 127 254"), bytes("'0200' 0 1 127 254"), ""},
      {"a doubled 0xFF is one data byte", bytes("'3a' IAC IAC 'ff' IAC IAC IAC IAC"), bytes("'3a' 255 'ff' 255 255"), ""},
      {"the server takes the option: settings", bytes("IAC DO 44"), "", settings(2)},
      {"taken twice: settings once", bytes("IAC DO 44 'a' IAC DO 44"), "a", settings(2)},
      {"echo and other offers refused once each", bytes("IAC WILL 1 IAC WILL 3 IAC DO 0 IAC WILL 1 IAC DO 0"), "",
       bytes("IAC DONT 1 IAC DONT 3 IAC WONT 0")},
      {"refusals of what is off need no answer", bytes("IAC DONT 1 IAC WONT 3 IAC DONT 0 'x'"), "x", ""},
      {"the server's own COM-PORT offer is refused", bytes("IAC WILL 44"), "", bytes("IAC DONT 44")},
      {"refused, then taken after all", bytes("IAC DONT 44 IAC DO 44"), "", bytes("IAC WILL 44") + settings(2)},
      {"taken, then refused", bytes("IAC DO 44 IAC DONT 44"), "", settings(2) + bytes("IAC WONT 44")},
      {"a sub-negotiation is skipped, 0xFF inside too",
       bytes("'1' IAC SB 44 101 0 0 37 128 IAC SE '2' IAC SB 44 107 IAC IAC IAC SE '3'"), "123", ""},
      {"a command ends an unterminated sub-negotiation", bytes("IAC SB 44 104 IAC DO 3 'z'"), "z",
       bytes("IAC WONT 3")},
      {"NOP, GA and a stray SE carry nothing", bytes("'a' IAC NOP 'b' IAC GA IAC SE 'c'"), "abc", ""},
      {"a serial server's greeting", bytes("IAC WILL 3 IAC DO 3 IAC WILL 1 IAC DONT 1 IAC DO 0 IAC WILL 0 IAC DO 44 '01'"),
       "01", bytes("IAC DONT 3 IAC WONT 3 IAC DONT 1 IAC WONT 0 IAC DONT 0") + settings(2)},
  };
  for (const Case& c : cases) {
    // Whole, and one byte at a time: the state must carry across reads.
    for (std::size_t step : {c.from_server.size(), std::size_t(1)}) {
      TelnetComPort t(2);
      std::string data, reply;
      const auto* in = reinterpret_cast<const std::uint8_t*>(c.from_server.data());
      for (std::size_t i = 0; i < c.from_server.size(); i += step)
        t.receive(in + i, std::min(step, c.from_server.size() - i), &data, &reply);
      EXPECT_EQ(data, c.data) << c.what << " (step " << step << ")";
      EXPECT_EQ(reply, c.reply) << c.what << " (step " << step << ")";
    }
  }
}

TEST(TelnetComPort, StopBitsOfTheProgramAndTheOffer) {
  TelnetComPort one(1);
  std::string data, reply;
  const std::string agree = bytes("IAC DO 44");
  one.receive(reinterpret_cast<const std::uint8_t*>(agree.data()), agree.size(), &data, &reply);
  EXPECT_EQ(reply, settings(1));
  EXPECT_EQ(one.com_port(), TelnetComPort::ComPort::Agreed);
  EXPECT_EQ(TelnetComPort::start(), bytes("IAC WILL 44"));
}

TEST(TelnetComPort, LineDataGoesOutWithEvery0xFFDoubled) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"3a0d", "3a0d"},
      {bytes("255"), bytes("255 255")},
      {bytes("'a' 255 255 'b' 0 254"), bytes("'a' 255 255 255 255 'b' 0 254")},
  };
  for (const auto& c : cases) {
    std::string out;
    TelnetComPort::escape(c.in.data(), c.in.size(), &out);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
