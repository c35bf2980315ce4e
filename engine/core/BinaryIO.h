/*
 * Reads and writes little-endian fields at a moving position in a byte buffer that the caller owns
 * and must keep alive. Put and Get check the bounds for the field methods. An overrun clears ok_
 * and nothing sets it again, so a caller can process a whole record and test Ok once at the end.
 * Shifts fix the byte order: 0x12345678 is stored as 78 56 34 12.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Little-endian field access for records stored raw on disk; every record is
// read and written field by field, never by copying a struct.
class ByteWriter {
 public:
  ByteWriter(uint8_t* data, size_t size) : data_(data), size_(size) {}
  void U8(uint8_t v) { Put(&v, 1); }
  void U16(uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Put(b, 2);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Put(b, 4);
  }
  void F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(u >> (8 * i));
    Put(b, 8);
  }
  void Bytes(const void* p, size_t n) { Put(static_cast<const uint8_t*>(p), n); }
  // Works byte by byte, so a run too long for the buffer fills what is left before Ok turns false.
  void Zeros(size_t n) {
    for (size_t i = 0; i < n; ++i) U8(0);
  }
  size_t Offset() const { return pos_; }
  bool Ok() const { return ok_; }

 private:
  // A field that does not fit is dropped whole and the position stays: at 8 of 10 bytes, U32
  // writes nothing.
  void Put(const uint8_t* p, size_t n) {
    if (pos_ + n > size_) {
      ok_ = false;
      return;
    }
    std::memcpy(data_ + pos_, p, n);
    pos_ += n;
  }
  uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t U8() {
    uint8_t v = 0;
    Get(&v, 1);
    return v;
  }
  uint16_t U16() {
    uint8_t b[2] = {};
    Get(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint32_t U32() {
    uint8_t b[4] = {};
    Get(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  double F64() {
    uint8_t b[8] = {};
    Get(b, 8);
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= uint64_t(b[i]) << (8 * i);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }
  void Bytes(void* p, size_t n) { Get(static_cast<uint8_t*>(p), n); }
  void Skip(size_t n) {
    if (pos_ + n > size_) {
      ok_ = false;
      pos_ = size_;
    } else {
      pos_ += n;
    }
  }
  size_t Offset() const { return pos_; }
  bool Ok() const { return ok_; }

 private:
  // An overrun yields zeros and moves to the end, so later fields fail too instead of being read
  // from the wrong place: at 8 of 10 bytes, U32 returns 0 and leaves the position at 10.
  void Get(uint8_t* p, size_t n) {
    if (pos_ + n > size_) {
      ok_ = false;
      std::memset(p, 0, n);
      pos_ = size_;
      return;
    }
    std::memcpy(p, data_ + pos_, n);
    pos_ += n;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};
