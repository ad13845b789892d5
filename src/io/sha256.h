// SHA-256 of a byte stream, for the file list of the debug-info file: a
// tool can tell from it whether a source still is the one assembled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

class Sha256 {
 public:
  // The processor's SHA instructions are used where it has them, unless
  // `portable` asks for the plain code (the tests compare the two).
  explicit Sha256(bool portable = false);
  void update(const void* data, size_t n);
  // Whether this processor has the SHA instructions the fast path uses.
  static bool accelerated();
  // The digest as 64 lower-case hexadecimal digits; the object is used up.
  std::string hex_digest();

 private:
  // Compresses `n` blocks of 64 bytes at `p` into the state.
  void blocks(const uint8_t* p, size_t n);
  void block(const uint8_t* p);
  bool fast_;
  uint32_t state_[8];
  uint8_t buffer_[64];
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes so far
};

inline std::string sha256_hex(std::string_view bytes) {
  Sha256 h;
  h.update(bytes.data(), bytes.size());
  return h.hex_digest();
}

}  // namespace vorn
