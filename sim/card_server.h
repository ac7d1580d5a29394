// ternasim's end of the card socket (the wire form is in card/card_socket.h).
#pragma once
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

#include "card/card_socket.h"
#include "sim/inprocess.h"

namespace sim {

// ternasim side: the listening socket, its hosts and the boards of cards.
class CardServer {
 public:
  explicit CardServer(CardBackend& cards) : cards_(cards) {}
  ~CardServer();
  CardServer(const CardServer&) = delete;
  CardServer& operator=(const CardServer&) = delete;

  bool listen(const std::string& path, std::string* error);
  // Serves a host already connected on fd (tests, fuzzing); takes fd.
  void adopt(int fd);
  // Appends what to poll: the listening socket (its slot stays, -1 when
  // none) and every host.
  void poll_fds(std::vector<pollfd>* fds) const;
  // After poll(): accepts hosts, takes their messages, then sends what the
  // boards have for them. fds[first...] are the entries poll_fds added.
  void serve(const std::vector<pollfd>& fds, std::size_t first);
  // Sends the boards' new output and credit (after boards ran).
  void pump();
  // Hosts connected (those gone whose last bytes still wait are not counted).
  std::size_t hosts() const;

 private:
  struct HostSlot {  // what one host was told of one board, and its bytes
    std::uint32_t received = 0;   // bytes it gave the board
    std::uint32_t limit = 0;      // credit limit last sent
    bool final = false;
    // Its bytes that wait while another program's packet or load block is
    // halfway into the board; they are within its credit.
    std::string pending;
    std::size_t pending_pos = 0;
  };
  struct Client {
    int fd = -1;
    long pid = 0;  // the program at the other end, as the kernel tells it
    std::string in, out;
    std::size_t out_pos = 0;
    bool hello = false;
    // The host is gone for writing (it closed): what it sent before that
    // is still read, and then it is dropped.
    bool closed = false;
    std::map<std::uint16_t, HostSlot> slots;  // by board address
  };
  struct Line {  // one board's traffic
    Client* owner = nullptr;  // the host that serves the board: its output goes there
    std::uint32_t sent = 0;   // bytes sent, not yet taken
    bool stuck_sent = false;
    Client* feeding = nullptr;   // whose packet or block is halfway into the board
    Client* last_fed = nullptr;  // whose came last (the next turn goes to another)
    Client* loader = nullptr;    // another program whose load runs into it
  };
  Board* board_at(std::uint16_t addr);
  void handle(Client& c, const card::wire::Message& m);
  void open_card(Client& c, std::uint16_t base);
  void claim(Client& c, std::uint16_t addr);
  void grant(Client& c, std::uint16_t addr, HostSlot& hs, Board& b);
  void feed(std::uint16_t addr, Board& b);
  Client* next_sender(std::uint16_t addr, const Client* after);
  void set_loader(std::uint16_t addr, Line& l, Client* loader);
  void send_output(std::uint16_t addr, Board& b, Line& o);
  void flush(Client& c);
  void drop(Client& c);
  static bool has_pending(const Client& c);

  CardBackend& cards_;
  std::string path_;
  int listen_fd_ = -1;
  std::vector<std::unique_ptr<Client>> clients_;
  std::map<std::uint16_t, Line> lines_;  // by board address
};

}  // namespace sim
