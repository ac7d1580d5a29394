// S-record files written by other tools (srec_cat, objcopy) from random
// binaries load byte-identical into board memory: in-process for every
// form, and once through the real srload and a real ternasim process.
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "platform/ports.h"
#include "card/card_socket.h"

namespace {
using dltest::srec_line;

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = std::uint8_t(rng());
  return v;
}

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// Starts ternasim with args (after the program name); back once it has
// printed its first line (*up), with its pid (-1 when it could not be started).
pid_t start_ternasim(std::vector<std::string> args, bool* up) {
  int ready[2];
  *up = false;
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ready[1], 1);
    args.insert(args.begin(), TERNASIM_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(TERNASIM_PATH, argv.data());
    _exit(127);
  }
  ::close(ready[1]);
  char line[256] = {};
  std::FILE* f = ::fdopen(ready[0], "r");
  *up = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  return pid;
}

class PeerFiles : public dltest::ToolOnSimCard {
 protected:
  std::string binary(std::size_t n, unsigned seed) {
    auto v = random_bytes(n, seed);
    return file("in.bin", std::string(v.begin(), v.end()));
  }
};

TEST_F(PeerFiles, SrecCatAndObjcopyFormsLoadByteIdentical) {
  if (!have("srec_cat") || !have("objcopy")) GTEST_SKIP() << "srec_cat or objcopy not installed";
  const std::string objcopy = have("m68k-linux-gnu-objcopy") ? "m68k-linux-gnu-objcopy" : "objcopy";
  struct Case {
    const char* form;
    std::size_t size;
    std::uint32_t at;
    std::string cmd;  // %IN %OUT %AT replaced
  } cases[] = {
      {"S19 srec_cat", 40000, 0x2000, "srec_cat %IN -binary -offset %AT -o %OUT -motorola -address-length=2"},
      {"S28 srec_cat", 300000, 0x40000, "srec_cat %IN -binary -offset %AT -o %OUT -motorola -address-length=3"},
      {"S37 srec_cat", 200000, 0xC0000, "srec_cat %IN -binary -offset %AT -o %OUT -motorola -address-length=4"},
      {"S37 objcopy", 100000, 0x80000,
       objcopy + " -I binary -O srec --srec-forceS3 --change-addresses %AT %IN %OUT"},
      {"S28 objcopy", 70000, 0x30000, objcopy + " -I binary -O srec --srec-len 64 --change-addresses %AT %IN %OUT"},
      // The longest records: 514 characters a line.
      {"S37 srec_cat 250", 100000, 0x10000,
       "srec_cat %IN -binary -offset %AT -o %OUT -motorola -obs=250 -address-length=4"},
      {"S37 objcopy 252", 100000, 0x10000,
       objcopy + " -I binary -O srec --srec-forceS3 --srec-len=252 --change-addresses %AT %IN %OUT"},
      // More than 65,535 records: the count is an S6 record.
      {"S6 count srec_cat", 70000, 0x20000, "srec_cat %IN -binary -offset %AT -o %OUT -motorola -obs=1"},
  };
  unsigned seed = 1;
  int board_no = 0;
  for (const auto& c : cases) {
    ++board_no;  // a clean board for each form, on the cards at 300 and 308
    const auto base = std::uint16_t(0x300 + 8 * (board_no / 8));
    const int zeb = board_no % 8;
    SCOPED_TRACE(c.form);
    const std::string in = binary(c.size, seed++), out = dir + "out.srec";
    char at[16];
    std::snprintf(at, sizeof at, "0x%X", c.at);
    std::string cmd = c.cmd;
    for (auto [k, v] : {std::pair<std::string, std::string>{"%IN", in}, {"%OUT", out}, {"%AT", at}})
      cmd.replace(cmd.find(k), k.size(), v);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // The image and nothing else changes: 16 bytes either side stay.
    const std::uint32_t from = c.at - 16, len = std::uint32_t(c.size) + 32;
    auto expect = memory(from, len, base, zeb);
    const auto image = read_file(in);
    std::copy(image.begin(), image.end(), expect.begin() + 16);
    char board[8];
    std::snprintf(board, sizeof board, "%X", unsigned(base | zeb));
    auto r = srload({out, board});
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(memory(from, len, base, zeb) == expect);
  }
}

// S5/S6 record counts, right and wrong: srload warns exactly where srec_cat
// finds a mismatch, and loads the data either way.
TEST_F(PeerFiles, RecordCountsAreCheckedAsSrecCatChecksThem) {
  if (!have("srec_cat")) GTEST_SKIP() << "srec_cat not installed";
  const std::string data = srec_line(1, 2, 0x1000, {1, 2, 3, 4}) + srec_line(1, 2, 0x1004, {5, 6}) +
                           srec_line(3, 4, 0x1006, std::vector<std::uint8_t>(250, 7));  // a 514-character line
  struct Case {
    const char* name;
    std::string text;
    const char* warning;  // nullptr: none
  } cases[] = {
      {"S5 right", data + srec_line(5, 2, 3) + srec_line(9, 2, 0), nullptr},
      {"S5 wrong", data + srec_line(5, 2, 4) + srec_line(9, 2, 0), "line 4: record count 4, but 3 data records read"},
      {"S6 right", data + srec_line(6, 3, 3) + srec_line(9, 2, 0), nullptr},
      {"S6 wrong", data + srec_line(6, 3, 0x10003) + srec_line(9, 2, 0),
       "line 4: record count 65539, but 3 data records read"},
      {"S5 first", srec_line(5, 2, 0) + data, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    card->strobed.clear();
    const std::string f = file("count.srec", c.text);
    const bool peer_ok = std::system(("srec_cat " + f + " -o /dev/null 2>/dev/null").c_str()) == 0;
    EXPECT_EQ(peer_ok, c.warning == nullptr);
    auto r = srload({f, "300"});
    EXPECT_EQ(r.rc, c.warning ? download::kExitFileFault : 0);
    if (c.warning)
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    else
      EXPECT_EQ(r.err, "");
    EXPECT_EQ(memory(0x1000, 8), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 7}));
    EXPECT_EQ(memory(0x1006 + 249, 1), std::vector<std::uint8_t>{7});
  }
}

// The real programs: ternasim serving a card socket and dumping memory at exit.
TEST(PeerProcess, SrloadIntoATernasimProcess) {
  if (!have("srec_cat")) GTEST_SKIP() << "srec_cat not installed";
  const std::string dir = ::testing::TempDir() + "dl_process." + std::to_string(::getpid()) + "/";
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
  const auto data = random_bytes(12000, 99);
  std::ofstream(dir + "in.bin", std::ios::binary).write(reinterpret_cast<const char*>(data.data()), long(data.size()));
  ASSERT_EQ(std::system(("srec_cat " + dir + "in.bin -binary -offset 0x7000 -o " + dir +
                         "in.s37 -motorola -address-length=4 && objcopy -I binary -O srec --change-addresses 0x20000 " +
                         dir + "in.bin " + dir + "in.s28")
                            .c_str()),
            0);
  bool up = false;
  const pid_t pid = start_ternasim({"--card", dir + "zic", "--dump", dir + "mem"}, &up);
  ASSERT_GT(pid, 0) << "ternasim could not be started";
  int rc = -1;
  if (up) {
    // Two runs of the tool: the board keeps the first load while the second comes.
    rc = std::system(("TERNA_ZIC=unix:" + dir + "zic " SRLOAD_PATH " " + dir + "in.s37 " + dir + "in.s28 302 >" +
                      dir + "out.txt 2>&1 && TERNA_ZIC=unix:" + dir + "zic " SRLOAD_PATH " -add 10000 " + dir +
                      "in.s37 302 >>" + dir + "out.txt 2>&1")
                         .c_str());
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  ASSERT_TRUE(up) << "ternasim did not start";
  EXPECT_EQ(rc, 0);
  const auto out = read_file(dir + "out.txt");
  EXPECT_EQ(std::string(out.begin(), out.end()), "");
  // Board 2 is an untouched board (board 1) with the three loads on it.
  const auto mem = read_file(dir + "mem.300.2");
  auto expect = read_file(dir + "mem.300.1");
  ASSERT_EQ(expect.size(), 1u << 20);
  for (std::size_t at : {0x7000, 0x17000, 0x20000}) std::copy(data.begin(), data.end(), expect.begin() + long(at));
  EXPECT_TRUE(mem == expect);
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// Another host hard-resets the board while srload loads into it: the load
// is reported as failed, not as done.
TEST(PeerProcess, HardResetByAnotherHostFailsTheLoad) {
  const std::string dir = ::testing::TempDir() + "dl_reset." + std::to_string(::getpid()) + "/";
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
  {
    std::ofstream f(dir + "big.s37");
    char rec[96];
    for (std::uint32_t i = 0; i < 50000; ++i) {
      const std::uint32_t a = 0x10000 + 32 * i;
      int n = std::snprintf(rec, sizeof rec, "S325%08X", a);
      for (int k = 0; k < 32; ++k) n += std::snprintf(rec + n, sizeof rec - std::size_t(n), "%02X", (i + k) & 0xFF);
      f << rec << "00\n";  // the checksum is not checked
    }
  }
  bool up = false;
  const pid_t sim = start_ternasim({"--card", dir + "zic", "--boards", "1", "--ram", "4"}, &up);
  ASSERT_GT(sim, 0) << "ternasim could not be started";
  int status = -1;
  bool loading = false;
  if (up) {
    const pid_t load = ::fork();
    if (load == 0) {
      const std::string zic = "TERNA_ZIC=unix:" + dir + "zic";
      ::putenv(const_cast<char*>(zic.c_str()));
      if (!::freopen((dir + "err.txt").c_str(), "w", stderr)) ::_exit(127);
      // The file twenty times over: the load lasts some seconds without the reset.
      std::string prog = SRLOAD_PATH, file = dir + "big.s37";
      std::vector<char*> argv{prog.data()};
      for (int i = 0; i < 20; ++i) argv.push_back(file.data());
      argv.push_back(const_cast<char*>("300"));
      argv.push_back(nullptr);
      ::execv(prog.c_str(), argv.data());
      _exit(127);
    }
    if (load > 0) {
      ::usleep(300 * 1000);
      loading = ::waitpid(load, &status, WNOHANG) == 0;
      platform::set_card_socket_client(card::card_socket_client);
      std::string error;
      auto other = platform::connect_card_socket(dir + "zic", &error);
      EXPECT_TRUE(other) << error;
      if (other) {
        other->out(0x300, 0x00);  // board 0
        other->out(0x302, 0x40);  // hard reset
        other->out(0x302, 0x00);
      } else if (loading) {
        ::kill(load, SIGTERM);
      }
      if (loading) ::waitpid(load, &status, 0);
    }
  }
  ::kill(sim, SIGTERM);
  ::waitpid(sim, nullptr, 0);
  ASSERT_TRUE(up) << "ternasim did not start";
  ASSERT_TRUE(loading) << "the load ended before the reset";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == download::kExitNoBoard) << status;
  const auto err = read_file(dir + "err.txt");
  EXPECT_NE(std::string(err.begin(), err.end()).find("the board was reset during the load"), std::string::npos)
      << std::string(err.begin(), err.end());
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
