// Telnet client codec for a serial line behind a serial-device server.
#include "platform/telnet.h"

#include <initializer_list>

namespace platform {

using namespace telnet;

namespace {
void put3(std::string* out, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  out->push_back(char(a));
  out->push_back(char(b));
  out->push_back(char(c));
}

// IAC SB COM-PORT cmd value... IAC SE, the value escaped like data.
void sub(std::string* out, std::uint8_t cmd, std::initializer_list<std::uint8_t> value) {
  put3(out, kIac, kSb, kComPort);
  out->push_back(char(cmd));
  for (std::uint8_t v : value) {
    out->push_back(char(v));
    if (v == kIac) out->push_back(char(kIac));
  }
  out->push_back(char(kIac));
  out->push_back(char(kSe));
}
}  // namespace

std::string TelnetComPort::start() {
  std::string s;
  put3(&s, kIac, kWill, kComPort);
  return s;
}

void TelnetComPort::escape(const char* in, std::size_t n, std::string* out) {
  for (std::size_t i = 0; i < n; ++i) {
    out->push_back(in[i]);
    if (std::uint8_t(in[i]) == kIac) out->push_back(char(kIac));
  }
}

void TelnetComPort::settings(std::string* reply) const {
  constexpr std::uint32_t baud = 9600;
  sub(reply, kSetBaudrate,
      {std::uint8_t(baud >> 24), std::uint8_t(baud >> 16), std::uint8_t(baud >> 8), std::uint8_t(baud)});
  sub(reply, kSetDatasize, {8});
  sub(reply, kSetParity, {kParityNone});
  sub(reply, kSetStopsize, {std::uint8_t(stop_bits_)});
  sub(reply, kSetControl, {kControlNoFlow});
  sub(reply, kSetControl, {kControlDtrOn});
  sub(reply, kSetControl, {kControlRtsOn});
}

// One option command of the server. The client wants COM-PORT on its own
// side and nothing else, so each other proposal gets one refusal; a refusal
// of something already off needs no answer (that is how loops are avoided).
void TelnetComPort::command(std::uint8_t verb, std::uint8_t option, std::string* reply) {
  if (option == kComPort && (verb == kDo || verb == kDont)) {
    if (verb == kDo && com_port_ != ComPort::Agreed) {
      if (com_port_ == ComPort::Refused) put3(reply, kIac, kWill, kComPort);
      com_port_ = ComPort::Agreed;
      settings(reply);
    } else if (verb == kDont && com_port_ != ComPort::Refused) {
      if (com_port_ == ComPort::Agreed) put3(reply, kIac, kWont, kComPort);
      com_port_ = ComPort::Refused;
    }
    return;
  }
  if (verb == kDo && !wont_sent_[option]) {
    wont_sent_[option] = true;
    put3(reply, kIac, kWont, option);
  } else if (verb == kWill && !dont_sent_[option]) {
    dont_sent_[option] = true;
    put3(reply, kIac, kDont, option);
  }
}

void TelnetComPort::receive(const std::uint8_t* in, std::size_t n, std::string* data, std::string* reply) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = in[i];
    switch (state_) {
      case State::Data:
        if (b == kIac)
          state_ = State::Iac;
        else
          data->push_back(char(b));
        break;
      case State::Iac:
        switch (b) {
          case kIac: data->push_back(char(b)); state_ = State::Data; break;
          case kWill: state_ = State::Will; break;
          case kWont: state_ = State::Wont; break;
          case kDo: state_ = State::Do; break;
          case kDont: state_ = State::Dont; break;
          case kSb: state_ = State::Sb; break;
          default: state_ = State::Data; break;  // NOP, GA, break, a stray SE: nothing for the line
        }
        break;
      case State::Will: command(kWill, b, reply); state_ = State::Data; break;
      case State::Wont: command(kWont, b, reply); state_ = State::Data; break;
      case State::Do: command(kDo, b, reply); state_ = State::Data; break;
      case State::Dont: command(kDont, b, reply); state_ = State::Data; break;
      case State::Sb:
        if (b == kIac) state_ = State::SbIac;
        break;
      case State::SbIac:
        if (b == kSe) {
          state_ = State::Data;
        } else if (b == kIac) {
          state_ = State::Sb;  // a doubled 0xFF inside the sub-negotiation
        } else {
          // A command inside an unterminated sub-negotiation: the server
          // left it; take the command as it stands.
          state_ = State::Iac;
          --i;
        }
        break;
    }
  }
}

}  // namespace platform
