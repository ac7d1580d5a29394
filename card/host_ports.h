// The ports of a host program: TERNA_ZIC picks the backend; unset, the
// built-in simulated card where the program was built with the simulator,
// otherwise the socket of a running ternasim. Header-only, so that each
// program compiles it with its own TERNA_WITH_SIM.
#pragma once
#include "platform/ports.h"
#include "card/card_socket.h"
#ifdef TERNA_WITH_SIM
#include "sim/inprocess.h"
#endif

namespace card {

inline int open_host_ports() {
  platform::set_card_socket_client(card_socket_client);
#ifdef TERNA_WITH_SIM
  return platform::ports_open(sim::make_card_backend);
#else
  // Built for real hardware: TERNA_ZIC unset reaches a ternasim's default socket.
  return platform::ports_open(nullptr);
#endif
}

}  // namespace card
