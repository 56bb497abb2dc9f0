/*
 * Turns a zip entry into XML nodes on demand: Next asks libxml2's text reader for a node, and
 * libxml2 calls back into ReadInput when it needs more bytes. A failed read is only flagged there,
 * and Next turns it into an exception. Node and attribute accessors share one cursor, so what they
 * return depends on where it stands. The string views borrow libxml2's memory and must be copied
 * before the cursor moves.
 */
#include "XmlPartReader.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <charconv>
#include <mutex>

namespace corvan::automation {

namespace {

std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// The parser reports through the reader's handler; the reader's result is
// all that matters here.
void IgnoreError(void*, xmlErrorPtr) {}
void IgnoreGenericError(void*, const char*, ...) {}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string_view TrimXmlSpace(std::string_view s) {
  while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The whole trimmed text must be digits: " 12 " gives 12, while "-5", "+5" and "1.0" fail. Ten
// digits reach 9999999999, beyond 32 bits, so callers still have to check the range. After a
// failure out may have changed: "12x" leaves 12 in it.
bool ParseXmlCount(std::string_view s, uint64_t& out) {
  s = TrimXmlSpace(s);
  if (s.empty() || s.size() > 10) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

void CheckPartSize(GsfInput* input, const std::string& name) {
  // A zip entry's size is the one its directory declares, and libgsf never
  // inflates past it, so the bound on the declared size bounds what is read.
  const gsf_off_t size = gsf_input_size(input);
  if (size < 0 || size > kMaxPartBytes) {
    throw WorkbookFileError("The part " + name + " is too large to be a workbook's");
  }
}

void InitXml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// The saved handler belongs to the current thread, so the object must be destroyed on the thread
// that made it, and nested ones in reverse order.
QuietXmlErrors::QuietXmlErrors() : handler_(xmlGenericError), context_(xmlGenericErrorContext) {
  xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
}

QuietXmlErrors::~QuietXmlErrors() { xmlSetGenericErrorFunc(context_, handler_); }

XmlPartReader::XmlPartReader(GsfInput* input, std::string name)
    : input_(input), name_(std::move(name)) {
  InitXml();
  CheckPartSize(input_, name_);
  // libxml2 keeps this as the callback's context, so the object must stay at its address. The size
  // is checked first because creating the reader may already pull bytes through ReadInput.
  reader_ = xmlReaderForIO(ReadInput, nullptr, this, nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!reader_) throw WorkbookFileError("Cannot read the part " + name_);
  xmlTextReaderSetStructuredErrorHandler(reader_, IgnoreError, nullptr);
}

XmlPartReader::~XmlPartReader() { xmlFreeTextReader(reader_); }

int XmlPartReader::ReadInput(void* context, char* buffer, int length) {
  auto* self = static_cast<XmlPartReader*>(context);
  const gsf_off_t left = gsf_input_remaining(self->input_);
  // gsf_input_read gives all the bytes asked for or fails, so the last request is cut to what is
  // left. Returning 0 then tells libxml2 the input has ended.
  const gsf_off_t count = std::min<gsf_off_t>(left, length);
  if (count <= 0) return 0;
  if (!gsf_input_read(self->input_, size_t(count), reinterpret_cast<guint8*>(buffer))) {
    // An exception must not cross libxml2's C frames, so the failure waits here for Next to report
    // it.
    self->inputFailed_ = true;
    return -1;
  }
  return int(count);
}

void XmlPartReader::Damaged(const std::string& why) const {
  throw WorkbookFileError("The part " + name_ + " is damaged: " + why);
}

bool XmlPartReader::Next() {
  const int result = xmlTextReaderRead(reader_);
  if (result < 0) Damaged(inputFailed_ ? "it cannot be inflated" : "it is not well-formed XML");
  if (result == 0) return false;
  if (xmlTextReaderNodeType(reader_) == XML_READER_TYPE_DOCUMENT_TYPE) {
    Damaged("it declares a document type");
  }
  return true;
}

bool XmlPartReader::AtStart() const {
  return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_ELEMENT;
}

bool XmlPartReader::AtEnd() const {
  return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_END_ELEMENT;
}

bool XmlPartReader::IsEmptyElement() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }

int XmlPartReader::Depth() const { return xmlTextReaderDepth(reader_); }

std::string_view XmlPartReader::LocalName() const {
  return View(xmlTextReaderConstLocalName(reader_));
}

bool XmlPartReader::MoveToFirstAttribute() {
  return xmlTextReaderMoveToFirstAttribute(reader_) == 1;
}

bool XmlPartReader::MoveToNextAttribute() { return xmlTextReaderMoveToNextAttribute(reader_) == 1; }

// While the cursor is on an attribute, Depth and LocalName describe that attribute; going back
// makes them describe the element again.
void XmlPartReader::MoveToElement() { xmlTextReaderMoveToElement(reader_); }

std::string_view XmlPartReader::AttributeLocalName() const {
  return View(xmlTextReaderConstLocalName(reader_));
}

std::string_view XmlPartReader::AttributeNamespace() const {
  return View(xmlTextReaderConstNamespaceUri(reader_));
}

std::string_view XmlPartReader::AttributeValue() const {
  return View(xmlTextReaderConstValue(reader_));
}

// Depth tells the element's own end from a child's: with <t> at depth 3, the </b> in
// <t>a<b>c</b></t> comes at depth 4 and is passed over, giving "ac". An empty element must return
// at once, as the loop would otherwise run on into its siblings.
void XmlPartReader::ReadText(std::string& out) {
  if (IsEmptyElement()) return;
  const int depth = Depth();
  while (Next()) {
    switch (xmlTextReaderNodeType(reader_)) {
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        out.append(View(xmlTextReaderConstValue(reader_)));
        break;
      case XML_READER_TYPE_END_ELEMENT:
        if (Depth() == depth) return;
        break;
      default:
        break;
    }
  }
  Damaged("an element is not closed");
}

void XmlPartReader::Skip() {
  if (IsEmptyElement()) return;
  const int depth = Depth();
  while (Next()) {
    if (AtEnd() && Depth() == depth) return;
  }
  Damaged("an element is not closed");
}

}  // namespace corvan::automation
