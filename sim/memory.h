// Board memory: RAM from address 0, one contiguous block so that the CPU
// emulator can map it directly. Accesses are big-endian, as on the board;
// an address outside RAM reads as 0xFF and ignores writes (the caller can
// tell with contains()). The block is reserved, not committed: a page takes
// memory only once something touches it, so eight boards of 256 MiB cost
// what their programs use.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <memory>

namespace sim {

class Memory {
 public:
  static constexpr std::uint32_t kDefaultSize = 1u << 20;  // 1 MiB
  explicit Memory(std::uint32_t size = kDefaultSize) : ram_(reserve(size)), size_(ram_ ? size : 0) {}

  std::uint32_t size() const { return size_; }
  bool contains(std::uint32_t addr, std::uint32_t len = 1) const {
    return addr < size_ && len <= size_ - addr;
  }
  std::uint8_t read8(std::uint32_t a) const { return contains(a) ? ram_[a] : 0xFF; }
  void write8(std::uint32_t a, std::uint8_t v) {
    if (contains(a)) {
      ram_[a] = v;
      if (a < written_lo_) written_lo_ = a;
      if (a >= written_hi_) written_hi_ = a + 1;
    }
    ++writes_;
  }
  // Count of writes so far: the processor translates code again after
  // anyone else wrote memory.
  std::uint64_t writes() const { return writes_; }
  // The range [lo, hi) written since the last call (false: none); the
  // processor looks at that code again.
  bool take_written(std::uint32_t& lo, std::uint32_t& hi) {
    if (written_lo_ >= written_hi_) return false;
    lo = written_lo_;
    hi = written_hi_;
    written_lo_ = ~0u;
    written_hi_ = 0;
    return true;
  }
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
  std::uint8_t* data() { return ram_.get(); }
  const std::uint8_t* data() const { return ram_.get(); }

 private:
  // Anonymous pages read as zero until written, which is the cleared RAM of
  // a board at power-on.
  struct Unmap {
    std::size_t size;
    void operator()(std::uint8_t* p) const { munmap(p, size); }
  };
  using Block = std::unique_ptr<std::uint8_t[], Unmap>;
  static Block reserve(std::uint32_t size) {
    if (size == 0) return Block(nullptr, Unmap{0});
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return Block(static_cast<std::uint8_t*>(p), Unmap{size});
  }

  Block ram_;
  std::uint32_t size_;
  std::uint64_t writes_ = 0;
  std::uint32_t written_lo_ = ~0u, written_hi_ = 0;
};

}  // namespace sim
