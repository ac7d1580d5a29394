// Board memory: RAM from address 0, one contiguous block so that the CPU
// emulator can map it directly. Accesses are big-endian, as on the board;
// an address outside RAM reads as 0xFF and ignores writes (the caller can
// tell with contains()).
#pragma once
#include <cstdint>
#include <vector>

namespace sim {

class Memory {
 public:
  static constexpr std::uint32_t kDefaultSize = 1u << 20;  // 1 MiB
  explicit Memory(std::uint32_t size = kDefaultSize) : ram_(size, 0) {}

  std::uint32_t size() const { return std::uint32_t(ram_.size()); }
  bool contains(std::uint32_t addr, std::uint32_t len = 1) const {
    return addr < ram_.size() && len <= ram_.size() - addr;
  }
  std::uint8_t read8(std::uint32_t a) const { return contains(a) ? ram_[a] : 0xFF; }
  void write8(std::uint32_t a, std::uint8_t v) {
    if (contains(a)) ram_[a] = v;
    ++writes_;
  }
  // Count of writes so far: the processor translates code again after
  // anyone else wrote memory.
  std::uint64_t writes() const { return writes_; }
  std::uint16_t read16(std::uint32_t a) const { return std::uint16_t(read8(a) << 8 | read8(a + 1)); }
  std::uint32_t read32(std::uint32_t a) const { return std::uint32_t(read16(a)) << 16 | read16(a + 2); }
  void write16(std::uint32_t a, std::uint16_t v) {
    write8(a, std::uint8_t(v >> 8));
    write8(a + 1, std::uint8_t(v));
  }
  void write32(std::uint32_t a, std::uint32_t v) {
    write16(a, std::uint16_t(v >> 16));
    write16(a + 2, std::uint16_t(v));
  }
  std::uint8_t* data() { return ram_.data(); }
  const std::uint8_t* data() const { return ram_.data(); }

 private:
  std::vector<std::uint8_t> ram_;
  std::uint64_t writes_ = 0;
};

}  // namespace sim
