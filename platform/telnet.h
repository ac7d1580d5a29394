// The client side of a telnet connection to a serial-device server with the
// COM-PORT option: the line settings go out once the server agrees to the
// option, 0xFF (IAC) is doubled in data both ways, and every other option
// the server proposes is refused, once per option. A pure byte codec: the
// caller moves the bytes over its socket.
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

namespace telnet {
constexpr std::uint8_t kSe = 240;
constexpr std::uint8_t kNop = 241;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kComPort = 44;  // serial line settings over telnet

// COM-PORT sub-commands sent by the client (the server answers with +100).
constexpr std::uint8_t kSetBaudrate = 1;
constexpr std::uint8_t kSetDatasize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopsize = 4;
constexpr std::uint8_t kSetControl = 5;
// Values of the settings above.
constexpr std::uint8_t kParityNone = 1;
constexpr std::uint8_t kControlNoFlow = 1;
constexpr std::uint8_t kControlDtrOn = 8;
constexpr std::uint8_t kControlRtsOn = 11;
}  // namespace telnet

class TelnetComPort {
 public:
  enum class ComPort { Asked, Agreed, Refused };

  // 9600 baud, 8 data bits, no parity, stop_bits (1 or 2), no flow
  // control, DTR and RTS on.
  explicit TelnetComPort(int stop_bits) : stop_bits_(stop_bits == 2 ? 2 : 1) {}

  // What the client sends first: its offer of the COM-PORT option.
  static std::string start();
  // Decodes received bytes: the line's data is appended to *data, what the
  // client must answer the server to *reply.
  void receive(const std::uint8_t* in, std::size_t n, std::string* data, std::string* reply);
  // Appends data to *out with every 0xFF doubled.
  static void escape(const char* in, std::size_t n, std::string* out);

  ComPort com_port() const { return com_port_; }

 private:
  enum class State { Data, Iac, Will, Wont, Do, Dont, Sb, SbIac };
  void command(std::uint8_t verb, std::uint8_t option, std::string* reply);
  void settings(std::string* reply) const;

  int stop_bits_;
  State state_ = State::Data;
  ComPort com_port_ = ComPort::Asked;
  std::bitset<256> wont_sent_, dont_sent_;  // options already refused
  // A sub-negotiation's content is skipped: the server's answers to the
  // settings and its line-state notices change nothing here.
};

}  // namespace platform
