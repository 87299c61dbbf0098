// XML property lists through expat, read as Python's plistlib reads them: plistlib is expat too, so
// both see the same well-formed documents, encodings and references, and the handlers below take
// the same structure from them, quirks included, so that the two can be compared on any input.
//
// expat parses in one pass over the bytes with its own stacks, so time is linear in the input and
// no nesting reaches the machine stack; libplist 2.2's XML parser was quadratic in entity and
// character references and recursive in nesting.
#include "platform/linux/info_dictionary_xml.h"

#include <expat.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/xml_value_texts.h"

namespace platform {
namespace {

enum class Container : unsigned char { kDictionary, kArray };

// The reading state, the same as plistlib's: one text gathered since the last start tag or the last
// value that took it, one pending key shared by all levels, and the open containers.
struct Reading {
  XML_Parser parser = nullptr;
  bool refused = false;
  std::size_t depth = 0;
  std::string text;
  bool keyPending = false;
  std::string key;
  std::vector<Container> open;
  bool rootIsDictionary = false;
  InfoStrings strings;
  std::vector<XmlEntry>* entries = nullptr;

  void refuse() {
    refused = true;
    XML_StopParser(parser, XML_FALSE);
  }

  // A value ends up under the pending key, as an element of the open array, or as the root, which
  // the last value at the top replaces. Only string values under our keys of the root
  // dictionary are kept; any other value there makes its key absent again.
  void addValue(XmlValueType type, std::string_view value = {}) {
    if (keyPending) {
      if (open.empty() || open.back() != Container::kDictionary) return refuse();
      if (open.size() == 1) keep(type, value);
      keyPending = false;
    } else if (open.empty()) {
      rootIsDictionary = type == XmlValueType::kDictionary;
      strings = {};
      if (entries) entries->clear();
    } else if (open.back() != Container::kArray) {
      return refuse();
    }
    if (type == XmlValueType::kDictionary) open.push_back(Container::kDictionary);
    if (type == XmlValueType::kArray) open.push_back(Container::kArray);
  }

  void keep(XmlValueType type, std::string_view value) {
    if (entries) entries->push_back({key, type, std::string(value)});
    const auto named = std::find_if(std::begin(kInfoStringKeys), std::end(kInfoStringKeys),
                                    [&](const InfoStringKey& k) { return key == k.key; });
    if (named == std::end(kInfoStringKeys)) return;
    std::optional<std::string>* slot = &(strings.*named->member);
    if (type == XmlValueType::kString) {
      *slot = value;
    } else {
      slot->reset();
    }
  }

  // plistlib converts the text before it places the value, and refuses the file where that fails.
  void addConverted(XmlValueType type, std::optional<std::string> (*convert)(std::string_view)) {
    const std::optional<std::string> value = convert(text);
    text.clear();
    if (!value) return refuse();
    addValue(type, *value);
  }
};

Reading& readingOf(void* data) { return *static_cast<Reading*>(data); }

void onStart(void* data, const XML_Char* name, const XML_Char** /*attributes*/) {
  Reading& reading = readingOf(data);
  if (reading.refused) return;
  if (++reading.depth > kMaxXmlNesting) return reading.refuse();
  reading.text.clear();
  if (std::strcmp(name, "dict") == 0) {
    reading.addValue(XmlValueType::kDictionary);
  } else if (std::strcmp(name, "array") == 0) {
    reading.addValue(XmlValueType::kArray);
  }
}

void onEnd(void* data, const XML_Char* name) {
  Reading& reading = readingOf(data);
  if (reading.refused) return;
  --reading.depth;
  // plistlib tests a pending key for truth, so an empty key passes where a named one is refused.
  const bool namedKeyPending = reading.keyPending && !reading.key.empty();
  if (std::strcmp(name, "dict") == 0) {
    if (namedKeyPending) return reading.refuse();
    reading.open.pop_back();
  } else if (std::strcmp(name, "array") == 0) {
    reading.open.pop_back();
  } else if (std::strcmp(name, "key") == 0) {
    if (namedKeyPending || reading.open.empty() || reading.open.back() != Container::kDictionary) {
      return reading.refuse();
    }
    reading.key.assign(reading.text);
    reading.keyPending = true;
    reading.text.clear();
  } else if (std::strcmp(name, "string") == 0) {
    reading.addValue(XmlValueType::kString, reading.text);
    reading.text.clear();
  } else if (std::strcmp(name, "true") == 0) {
    reading.addValue(XmlValueType::kTrue);
  } else if (std::strcmp(name, "false") == 0) {
    reading.addValue(XmlValueType::kFalse);
  } else if (std::strcmp(name, "integer") == 0) {
    reading.addConverted(XmlValueType::kInteger, integerValue);
  } else if (std::strcmp(name, "real") == 0) {
    reading.addConverted(XmlValueType::kReal, realValue);
  } else if (std::strcmp(name, "date") == 0) {
    reading.addConverted(XmlValueType::kDate, dateValue);
  } else if (std::strcmp(name, "data") == 0) {
    reading.addConverted(XmlValueType::kData, dataValue);
  }
}

void onText(void* data, const XML_Char* text, int length) {
  readingOf(data).text.append(text, static_cast<std::size_t>(length));
}

// plistlib refuses every entity declaration; it also leaves no entity that could grow the text.
void onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*) {
  readingOf(data).refuse();
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Encodings beyond expat's own four, as Python hands them to expat: the 256 byte values are decoded
// in one go, replacing what does not decode, and the encoding is taken when that gives 256
// characters, each byte its own character or none. ICU stands in for Python's codecs.
int onUnknownEncoding(void* /*data*/, const XML_Char* name, XML_Encoding* info) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return XML_STATUS_ERROR;
  char bytes[256];
  for (int byte = 0; byte < 256; ++byte) bytes[byte] = static_cast<char>(byte);
  UChar characters[512];
  const int32_t length = ucnv_toUChars(converter.get(), characters, 512, bytes, 256, &status);
  if (U_FAILURE(status) || length != 256) return XML_STATUS_ERROR;
  for (int byte = 0; byte < 256; ++byte) {
    const UChar c = characters[byte];
    if (U16_IS_SURROGATE(c)) return XML_STATUS_ERROR;
    info->map[byte] = c == 0xFFFD ? -1 : c;
  }
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// One parser for each thread, reset for every list: making one costs more allocations than a
// small list's parse. After a large list it is let go, and with it the buffer that list grew.
class ThreadParser {
 public:
  XML_Parser get() {
    if (parser_ && XML_ParserReset(parser_.get(), nullptr) == XML_TRUE) return parser_.get();
    parser_.reset(XML_ParserCreate(nullptr));
    return parser_.get();
  }
  void done(std::size_t bytes) {
    if (bytes > (std::size_t{64} << 10)) parser_.reset();
  }

 private:
  std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
};

}  // namespace

std::optional<InfoStrings> parseXmlInfoDictionary(std::string_view bytes,
                                                  std::vector<XmlEntry>* entries) {
  if (entries) entries->clear();
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  thread_local ThreadParser threadParser;
  const XML_Parser parser = threadParser.get();
  if (parser == nullptr) return std::nullopt;
  // No external entity handler is set and parameter entities are never parsed, so nothing outside
  // the bytes is ever read; expat's limits on entity amplification stay at their defaults.
  Reading reading;
  reading.parser = parser;
  reading.entries = entries;
  XML_SetUserData(parser, &reading);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  XML_SetEntityDeclHandler(parser, onEntityDeclaration);
  XML_SetUnknownEncodingHandler(parser, onUnknownEncoding, nullptr);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  const XML_Status status =
      XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
  threadParser.done(bytes.size());
  if (status != XML_STATUS_OK || reading.refused || !reading.rootIsDictionary) {
    if (entries) entries->clear();
    return std::nullopt;
  }
  return std::move(reading.strings);
}

}  // namespace platform
