/*
 * Encodes values into the standard codec's bytes and decodes them back. CodecWriter appends a type
 * byte and payload per value, recursing through lists and maps, with variable-length sizes and
 * padding before float64 and typed-list payloads. CodecReader walks the same layout, checks every
 * read against the bytes left and throws CodecError on any mismatch or on excessive nesting.
 * StandardMessageCodec applies both to one whole message.
 */
#include "platform/channels/message_codec.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/channels/codec_error.h"

namespace platform {
namespace {

// Type bytes of the standard codec.
enum Type : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kLargeInt = 5,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

static_assert(
    std::endian::native == std::endian::little,
    "the codec copies numbers in host order, which the other side reads as little-endian");

// Nesting deeper than this is treated as corrupt rather than risking the stack.
constexpr int kMaxDepth = 1000;

[[noreturn]] void corrupted() { throw CodecError("Message corrupted"); }

template <class T>
void writeScalar(CodecWriter& writer, T value) {
  // Copies the value's bytes in host order, which the static assert pins to little-endian.
  writer.writeBytes(&value, sizeof value);
}

template <class T>
void writeTypedList(CodecWriter& writer, std::uint8_t type, const std::vector<T>& list) {
  writer.writeByte(type);
  writer.writeSize(list.size());
  // Padding comes after the size, so the payload starts at a multiple of the element size. An
  // int32 list of 3 at buffer start is the type byte, size byte 3, two zero bytes, then 12 bytes
  // at offsets 4 to 15.
  if constexpr (sizeof(T) > 1) writer.align(sizeof(T));
  if (!list.empty()) writer.writeBytes(list.data(), list.size() * sizeof(T));
}

}  // namespace

void CodecWriter::writeBytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

void CodecWriter::align(std::size_t alignment) {
  while (bytes_.size() % alignment != 0) bytes_.push_back(0);
}

void CodecWriter::writeSize(std::size_t size) {
  // For example, 300 is 254 or more, so it goes out as 254 then uint16 bytes 0x2C 0x01. 70000
  // exceeds 0xFFFF and takes 255 plus four bytes.
  if (size < 254) {
    writeByte(static_cast<std::uint8_t>(size));
  } else if (size <= 0xFFFF) {
    writeByte(254);
    writeScalar(*this, static_cast<std::uint16_t>(size));
  } else {
    writeByte(255);
    writeScalar(*this, static_cast<std::uint32_t>(size));
  }
}

void CodecWriter::writeValue(const EncodableValue& value) {
  std::visit(
      [this](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          writeByte(kNull);
        } else if constexpr (std::is_same_v<T, bool>) {
          writeByte(v ? kTrue : kFalse);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          writeByte(kInt32);
          writeScalar(*this, v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          // One integer type on the other side: small values go out as int32.
          if (v >= std::numeric_limits<std::int32_t>::min() &&
              v <= std::numeric_limits<std::int32_t>::max()) {
            // For example, 5 goes out as type 3 with four bytes and decodes as an int32, which
            // does not compare equal to the int64 it came from; 1 << 40 keeps type 4.
            writeByte(kInt32);
            writeScalar(*this, static_cast<std::int32_t>(v));
          } else {
            writeByte(kInt64);
            writeScalar(*this, v);
          }
        } else if constexpr (std::is_same_v<T, double>) {
          writeByte(kFloat64);
          // The pad is measured from the buffer start. In a standalone message, type byte 0 is
          // followed by seven zero bytes and the double fills offsets 8 to 15.
          align(8);
          writeScalar(*this, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          writeByte(kString);
          // The size is the byte length of the UTF-8 text, with no terminator.
          writeSize(v.size());
          writeBytes(v.data(), v.size());
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
          writeTypedList(*this, kUint8List, v);
        } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
          writeTypedList(*this, kInt32List, v);
        } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
          writeTypedList(*this, kInt64List, v);
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          writeTypedList(*this, kFloat32List, v);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          writeTypedList(*this, kFloat64List, v);
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          writeByte(kList);
          writeSize(v.size());
          for (const auto& element : v) writeValue(element);
        } else {
          static_assert(std::is_same_v<T, EncodableMap>);
          writeByte(kMap);
          writeSize(v.size());
          for (const auto& [key, element] : v) {
            writeValue(key);
            writeValue(element);
          }
        }
      },
      value.variant());
}

std::uint8_t CodecReader::readByte() {
  // offset_ never passes the end, so this single comparison keeps the index in range.
  if (offset_ >= bytes_.size()) corrupted();
  return bytes_[offset_++];
}

void CodecReader::readBytes(void* out, std::size_t size) {
  // Comparing with the bytes left, rather than offset plus size, cannot overflow for a huge size.
  if (size > bytes_.size() - offset_) corrupted();
  if (size > 0) std::memcpy(out, bytes_.data() + offset_, size);
  offset_ += size;
}

void CodecReader::require(std::size_t count, std::size_t elementSize) const {
  // Dividing the bytes left avoids overflowing count times elementSize. With 10 bytes left and 3
  // elements of 4 bytes, 3 > 10 / 4 = 2, so it throws.
  if (count > (bytes_.size() - offset_) / elementSize) corrupted();
}

void CodecReader::align(std::size_t alignment) {
  // For example, offset 9 with alignment 8 gives mod 1 and skips 7 padding bytes; their contents
  // are not checked.
  std::size_t mod = offset_ % alignment;
  if (mod == 0) return;
  std::size_t pad = alignment - mod;
  if (pad > bytes_.size() - offset_) corrupted();
  offset_ += pad;
}

std::size_t CodecReader::readSize() {
  std::uint8_t first = readByte();
  // Values below 254 are the size itself; 254 and 255 announce a following uint16 or uint32.
  if (first < 254) return first;
  if (first == 254) {
    std::uint16_t size;
    readBytes(&size, sizeof size);
    return size;
  }
  std::uint32_t size;
  readBytes(&size, sizeof size);
  return size;
}

EncodableValue CodecReader::readValue() { return readValueAtDepth(0); }

EncodableValue CodecReader::readValueAtDepth(int depth) {
  // Each list or map level adds one, so nesting beyond 1000 levels throws before the stack grows
  // further.
  if (depth > kMaxDepth) corrupted();
  return readValueOfType(readByte(), depth);
}

namespace {

template <class T>
std::vector<T> readList(CodecReader& reader, std::size_t size) {
  // Callers check with require first, so allocating the vector up front is bounded by the input
  // length.
  std::vector<T> list(size);
  if (size > 0) reader.readBytes(list.data(), size * sizeof(T));
  return list;
}

}  // namespace

EncodableValue CodecReader::readValueOfType(std::uint8_t type, int depth) {
  switch (type) {
    case kNull:
      return EncodableValue();
    case kTrue:
      return EncodableValue(true);
    case kFalse:
      return EncodableValue(false);
    case kInt32: {
      std::int32_t v;
      readBytes(&v, sizeof v);
      return EncodableValue(v);
    }
    case kInt64: {
      std::int64_t v;
      readBytes(&v, sizeof v);
      return EncodableValue(v);
    }
    case kFloat64: {
      align(8);
      double v;
      readBytes(&v, sizeof v);
      return EncodableValue(v);
    }
    case kLargeInt:  // hexadecimal digits, read as text
    case kString: {
      std::size_t size = readSize();
      require(size, 1);
      std::string text(reinterpret_cast<const char*>(bytes_.data() + offset_), size);
      offset_ += size;
      return EncodableValue(std::move(text));
    }
    case kUint8List: {
      std::size_t size = readSize();
      require(size, 1);
      return EncodableValue(readList<std::uint8_t>(*this, size));
    }
    case kInt32List: {
      std::size_t size = readSize();
      // The count precedes the padding, matching the writer, so alignment follows readSize.
      align(4);
      require(size, 4);
      return EncodableValue(readList<std::int32_t>(*this, size));
    }
    case kInt64List: {
      std::size_t size = readSize();
      align(8);
      require(size, 8);
      return EncodableValue(readList<std::int64_t>(*this, size));
    }
    case kFloat32List: {
      std::size_t size = readSize();
      align(4);
      require(size, 4);
      return EncodableValue(readList<float>(*this, size));
    }
    case kFloat64List: {
      std::size_t size = readSize();
      align(8);
      require(size, 8);
      return EncodableValue(readList<double>(*this, size));
    }
    case kList: {
      std::size_t size = readSize();
      require(size, 1);  // every value takes at least its type byte
      EncodableList list;
      // The check above bounds reserve by the bytes left, so a large size byte cannot force a huge
      // allocation.
      list.reserve(size);
      for (std::size_t i = 0; i < size; ++i) list.push_back(readValueAtDepth(depth + 1));
      return EncodableValue(std::move(list));
    }
    case kMap: {
      std::size_t size = readSize();
      // Each entry needs at least one byte for its key and one for its value.
      require(size, 2);
      EncodableMap map;
      map.reserve(size);
      for (std::size_t i = 0; i < size; ++i) {
        EncodableValue key = readValueAtDepth(depth + 1);
        EncodableValue value = readValueAtDepth(depth + 1);
        map.emplace_back(std::move(key), std::move(value));
      }
      return EncodableValue(std::move(map));
    }
    default:
      corrupted();
  }
}

std::vector<std::uint8_t> StandardMessageCodec::encodeMessage(const EncodableValue& value) {
  // Null encodes to zero bytes, not to type byte 0, and decodeMessage maps empty input back to
  // null.
  if (value.isNull()) return {};
  CodecWriter writer;
  writer.writeValue(value);
  return writer.take();
}

EncodableValue StandardMessageCodec::decodeMessage(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return EncodableValue();
  CodecReader reader(bytes);
  EncodableValue value = reader.readValue();
  if (reader.hasRemaining()) corrupted();
  return value;
}

}  // namespace platform
