// libFuzzer entry point for the packet decoder: see packet_decoder_check.h for the property.
#include <cstdlib>

#include "packet_decoder_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!engine::net::decodedPacketIsCanonical({data, size})) std::abort();
  return 0;
}
