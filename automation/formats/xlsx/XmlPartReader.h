// A forward-only reader of one XML part of a workbook package, built on
// libxml2's streaming reader: the part is parsed as it is inflated, a piece
// at a time, so that reading a sheet costs memory for the cells it keeps,
// never for the document.
//
// The part comes from a file the user picked.  Its size is bounded before
// anything is read (kMaxPartBytes), a document type declaration is refused
// (a workbook part has none, and entity declarations are the way to make a
// small document expand), nothing is fetched from the network, and every
// failure of the XML throws WorkbookFileError.
#pragma once

#include <gsf/gsf.h>
#include <libxml/xmlerror.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "WorkbookContents.h"

using xmlTextReaderPtr = struct _xmlTextReader*;

namespace corvan::automation {

// The largest a part may inflate to.  The sheet of a million rows of two
// numbers that a spreadsheet program writes takes a few hundred megabytes at
// most; a part declaring more is a zip bomb or damage, and is refused before
// a byte is inflated.
inline constexpr gsf_off_t kMaxPartBytes = gsf_off_t(512) << 20;

// Throws WorkbookFileError when the part declares more than kMaxPartBytes;
// name is for the message.
void CheckPartSize(GsfInput* input, const std::string& name);

// s without the XML white space around it.
std::string_view TrimXmlSpace(std::string_view s);

// A count written in decimal digits (white space around allowed), of at
// most ten digits so that it cannot overflow.
bool ParseXmlCount(std::string_view s, uint64_t& out);

// Starts libxml2 once per process.
void InitXml();

// libxml2's character decoders report through the thread's generic error
// handler, to the process's error stream unless told otherwise; a user's
// damaged file is no reason to write there.  The handler is quiet while
// this lives and put back when it goes.
class QuietXmlErrors {
 public:
  QuietXmlErrors();
  ~QuietXmlErrors();
  QuietXmlErrors(const QuietXmlErrors&) = delete;
  QuietXmlErrors& operator=(const QuietXmlErrors&) = delete;

 private:
  xmlGenericErrorFunc handler_ = nullptr;
  void* context_ = nullptr;
};

class XmlPartReader {
 public:
  // Reads the part input, which must outlive the reader; name is for
  // messages.  Throws WorkbookFileError when the part declares more than
  // kMaxPartBytes.
  XmlPartReader(GsfInput* input, std::string name);
  ~XmlPartReader();
  XmlPartReader(const XmlPartReader&) = delete;
  XmlPartReader& operator=(const XmlPartReader&) = delete;

  // Moves to the next node; false at the end of the document.  Throws
  // WorkbookFileError when the XML is not well formed or has a DTD.
  bool Next();

  bool AtStart() const;  // the start of an element
  bool AtEnd() const;    // the end of an element that was not empty
  // At the start of an element written as <name/>: no end follows.
  bool IsEmptyElement() const;
  int Depth() const;
  // The element's name without its prefix.
  std::string_view LocalName() const;

  // Calls f(localName, namespaceUri, value) for each attribute of the
  // element the reader is at; namespaceUri is empty when it has none.
  template <typename F>
  void ForEachAttribute(F&& f) {
    if (!MoveToFirstAttribute()) return;
    do {
      f(AttributeLocalName(), AttributeNamespace(), AttributeValue());
    } while (MoveToNextAttribute());
    MoveToElement();
  }

  // At the start of an element: appends the text it holds, its children's
  // included, to out and moves to its end.  An empty element adds nothing.
  void ReadText(std::string& out);
  // At the start of an element: moves to its end, skipping what it holds.
  void Skip();

  [[noreturn]] void Damaged(const std::string& why) const;

 private:
  static int ReadInput(void* context, char* buffer, int length);
  bool MoveToFirstAttribute();
  bool MoveToNextAttribute();
  void MoveToElement();
  std::string_view AttributeLocalName() const;
  std::string_view AttributeNamespace() const;
  std::string_view AttributeValue() const;

  GsfInput* input_;
  std::string name_;
  bool inputFailed_ = false;
  QuietXmlErrors quiet_;
  xmlTextReaderPtr reader_ = nullptr;
};

}  // namespace corvan::automation
