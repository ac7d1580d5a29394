// For fuzz targets that run the download tools: a card whose acknowledge
// follows the strobe at once; the bytes sent go nowhere.
#pragma once
#include <cstdint>

#include "download/download.h"
#include "platform/ports.h"

namespace fuzzdev {

class EchoCard final : public platform::PortBackend {
 public:
  std::uint8_t in(std::uint16_t) override { return std::uint8_t(control_ & download::kCtlStrobe ? 0x04 : 0); }
  void out(std::uint16_t port, std::uint8_t v) override {
    if ((port & 7) == 0) control_ = v;
  }

 private:
  std::uint8_t control_ = 0;
};

}  // namespace fuzzdev
