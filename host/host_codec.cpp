/*
 * Encodes a method call in the platform's standard message codec and turns a reply envelope back
 * into one line of text. writeValue walks a JSON value recursively and appends each part to one
 * Bytes buffer through the small writer helpers. Reader walks a reply with a cursor and checks the
 * remaining length before every read, so truncated bytes throw instead of reading past the end.
 * describeReply catches those throws. Multi-byte numbers are copied in the host's own byte order,
 * and doubles sit on an 8-byte boundary counted from the start of the message on both sides.
 */
#include "host/host_codec.h"

#include <cstring>
#include <stdexcept>

namespace host {

namespace {

using Json = nlohmann::ordered_json;

// Value types of the standard message codec.
enum Type : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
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

// Sizes below 254 take one byte. A marker byte of 254 is followed by a two-byte size, and 255 by a
// four-byte size. For example, 300 becomes 254 followed by the two bytes of 300, and 70000 becomes
// 255 followed by four bytes.
void writeSize(Bytes& out, std::size_t size) {
  if (size < 254) {
    out.push_back(static_cast<std::uint8_t>(size));
  } else if (size <= 0xffff) {
    out.push_back(254);
    auto v = static_cast<std::uint16_t>(size);
    out.insert(out.end(), reinterpret_cast<std::uint8_t*>(&v),
               reinterpret_cast<std::uint8_t*>(&v) + 2);
  } else {
    out.push_back(255);
    auto v = static_cast<std::uint32_t>(size);
    out.insert(out.end(), reinterpret_cast<std::uint8_t*>(&v),
               reinterpret_cast<std::uint8_t*>(&v) + 4);
  }
}

template <class T>
void writeRaw(Bytes& out, T value) {
  auto* p = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

// Pads with zero bytes from the start of the whole message. Reader::align counts from the start of
// the reply in the same way, so the two agree only while the offsets share that origin.
void align(Bytes& out, std::size_t to) {
  while (out.size() % to != 0) out.push_back(0);
}

void writeString(Bytes& out, const std::string& text) {
  out.push_back(kString);
  writeSize(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
}

void writeValue(Bytes& out, const Json& value) {
  if (value.is_null()) {
    out.push_back(kNull);
  } else if (value.is_boolean()) {
    out.push_back(value.get<bool>() ? kTrue : kFalse);
  } else if (value.is_number_integer()) {
    // Integers that fit in 32 bits take the shorter kInt32 form. For example, 5 is written as type
    // 3 then four bytes, and 5000000000 as type 4 then eight bytes.
    std::int64_t v = value.is_number_unsigned()
                         ? static_cast<std::int64_t>(value.get<std::uint64_t>())
                         : value.get<std::int64_t>();
    if (v >= INT32_MIN && v <= INT32_MAX) {
      out.push_back(kInt32);
      writeRaw(out, static_cast<std::int32_t>(v));
    } else {
      out.push_back(kInt64);
      writeRaw(out, v);
    }
  } else if (value.is_number_float()) {
    out.push_back(kFloat64);
    align(out, 8);
    writeRaw(out, value.get<double>());
  } else if (value.is_string()) {
    writeString(out, value.get<std::string>());
  } else if (value.is_array()) {
    out.push_back(kList);
    writeSize(out, value.size());
    for (const auto& element : value) writeValue(out, element);
  } else {
    out.push_back(kMap);
    writeSize(out, value.size());
    // Map keys are always written as texts. ordered_json keeps insertion order, so the keys go out
    // in the order they were added.
    for (const auto& [key, element] : value.items()) {
      writeString(out, key);
      writeValue(out, element);
    }
  }
}

// Reads values back from a reply; throws std::runtime_error on malformed bytes.
class Reader {
 public:
  explicit Reader(const Bytes& bytes) : bytes_(bytes) {}
  bool atEnd() const { return pos_ == bytes_.size(); }

  std::uint8_t byte() {
    need(1);
    return bytes_[pos_++];
  }
  // Reads the same one-, three- or five-byte size form that writeSize produces.
  std::size_t size() {
    std::uint8_t first = byte();
    if (first < 254) return first;
    if (first == 254) return raw<std::uint16_t>();
    return raw<std::uint32_t>();
  }
  template <class T>
  T raw() {
    need(sizeof(T));
    T value;
    std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return value;
  }
  // Skips padding through byte(), so padding that runs past the end throws "truncated".
  void align(std::size_t to) {
    while (pos_ % to != 0) byte();
  }

  Json value() {
    switch (byte()) {
      case kNull:
        return nullptr;
      case kTrue:
        return true;
      case kFalse:
        return false;
      case kInt32:
        return raw<std::int32_t>();
      case kInt64:
        return raw<std::int64_t>();
      case kFloat64:
        align(8);
        return raw<double>();
      case kString: {
        std::size_t n = size();
        need(n);
        std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return text;
      }
      // A byte list is skipped, and only its length is kept as the text "<n bytes>". The other
      // typed lists fall to the default case and throw.
      case kUint8List: {
        std::size_t n = size();
        need(n);
        pos_ += n;
        return "<" + std::to_string(n) + " bytes>";
      }
      case kList: {
        Json list = Json::array();
        for (std::size_t i = size(); i > 0; --i) list.push_back(value());
        return list;
      }
      case kMap: {
        Json map = Json::object();
        for (std::size_t i = size(); i > 0; --i) {
          Json key = value();
          // A key that is not text is stored under its JSON dump, so an integer key 3 becomes "3".
          // A repeated key overwrites the earlier value.
          map[key.is_string() ? key.get<std::string>() : key.dump()] = value();
        }
        return map;
      }
      default:
        throw std::runtime_error("value type not shown by the host");
    }
  }

 private:
  void need(std::size_t n) const {
    // pos_ never exceeds the size, because every advance is checked here first, so the subtraction
    // cannot wrap.
    if (bytes_.size() - pos_ < n) throw std::runtime_error("truncated");
  }
  const Bytes& bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

// Produces the method name as a text value followed by one argument value. There is no envelope
// byte, and arguments may be any JSON value.
Bytes encodeMethodCall(const std::string& method, const Json& arguments) {
  Bytes out;
  writeString(out, method);
  writeValue(out, arguments);
  return out;
}

// An envelope byte of 0 is success and is followed by one value. A byte of 1 is an error and is
// followed by a code and a message; anything after those is not read. Any other first byte, or
// bytes that run out, give "malformed reply".
std::string describeReply(const Bytes& reply) {
  if (reply.empty()) return "no reply";
  try {
    Reader reader(reply);
    std::uint8_t envelope = reader.byte();
    if (envelope == 0) return "success " + reader.value().dump();
    if (envelope == 1) {
      Json code = reader.value();
      Json message = reader.value();
      return "error " + (code.is_string() ? code.get<std::string>() : code.dump()) + " " +
             (message.is_string() ? message.get<std::string>() : message.dump());
    }
  } catch (const std::exception&) {
  }
  return "malformed reply";
}

}  // namespace host
