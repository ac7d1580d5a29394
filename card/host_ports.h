// The ports of a host program: TERNA_ZIC picks the backend; unset, the
// card of a ternasim serving the default socket, else the built-in
// simulated card where the program was built with the simulator; without
// the simulator the socket of a running ternasim. Header-only, so that
// each program compiles it with its own TERNA_WITH_SIM.
#pragma once
#include "platform/ports.h"
#include "card/card_socket.h"
#ifdef TERNA_WITH_SIM
#include "sim/inprocess.h"
#endif

namespace card {

// The TERNA_ZIC lines of a host's --help, for this build.
#ifdef TERNA_WITH_SIM
inline constexpr char kHostCardHelp[] =
    "  TERNA_ZIC    unset: the card of a ternasim that serves the default socket\n"
    "               (\"ternasim --card\"), else the built-in simulated card; sim:\n"
    "               the built-in card; unix: the default socket's ternasim;\n"
    "               unix:PATH: the one at PATH; io: real I/O ports (root). The\n"
    "               first screen says which card is in use\n";
#else
inline constexpr char kHostCardHelp[] =
    "  TERNA_ZIC    unset or unix: the card of a running ternasim at its default\n"
    "               socket (this build has no simulated card of its own);\n"
    "               unix:PATH: the one at PATH; io: real I/O ports (root). The\n"
    "               first screen says which card is in use\n";
#endif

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
