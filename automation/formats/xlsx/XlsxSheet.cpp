#include "XlsxSheet.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "CellValues.h"
#include "PartPipe.h"
#include "SheetBodyScanner.h"
#include "XmlPartReader.h"

namespace corvan::automation {

namespace {

std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

void IgnoreError(void*, xmlErrorPtr) {}

struct FreeParser {
  void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// The worksheet read by libxml2's push parser, which calls back for each
// start, end and run of text and builds nothing: a sheet of a million rows
// is ten million nodes, and making each one costs more than what is done
// with it.  The cells are the ones a reader walking the document node by
// node takes (tests/oracles keeps one): the first <sheetData> anywhere in
// the part; in it each <c> whose ancestors up to there are <row>s, the
// rest skipped with all it holds; in a cell, the text of its own <v>s and
// <is>.  Reading ends at the end of <sheetData>.  An element or attribute
// whose prefix is bound to no namespace has the prefixed name, and each
// namespace declaration counts as an attribute named by its prefix, ahead
// of the element's own, as they do in the tree such a reader walks.
//
// With plain allowed, the data of the sheet is handed to SheetBodyScanner
// once the parser has read the start tag of <sheetData>, when the part is
// in UTF-8 and the parser leaves the bytes as they are.
class SheetParser {
 public:
  SheetParser(SheetData& sheet, bool plainAllowed) : sheet_(sheet), plainAllowed_(plainAllowed) {}

  // Reads the part; false when SheetBodyScanner gave up on its data, and
  // the cells it recorded are to be rolled back.
  bool Parse(GsfInput* part) {
    CheckPartSize(part, "worksheet");
    InitXml();
    QuietXmlErrors quiet;
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = OnStart;
    sax.endElementNs = OnEnd;
    sax.characters = OnText;
    sax.ignorableWhitespace = OnText;
    sax.cdataBlock = OnCData;
    sax.comment = OnComment;
    sax.processingInstruction = OnInstruction;
    sax.internalSubset = OnDocumentType;
    sax.serror = IgnoreError;
    const std::unique_ptr<xmlParserCtxt, FreeParser> ctxt(
        xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr));
    if (!ctxt) throw WorkbookFileError("Cannot read the part worksheet");
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ctxt_ = ctxt.get();
    rowName_ = Name("row");
    cName_ = Name("c");
    vName_ = Name("v");
    isName_ = Name("is");
    tName_ = Name("t");
    rPhName_ = Name("rPh");
    sheetDataName_ = Name("sheetData");

    PartPipe pipe(part, "worksheet");
    for (;;) {
      piece_ = pipe.Next();
      const int result =
          xmlParseChunk(ctxt_, piece_.data(), int(piece_.size()), piece_.empty() ? 1 : 0);
      if (failure_) std::rethrow_exception(failure_);
      if (plainFrom_) return ScanPlain(pipe, piece_.subspan(*plainFrom_));
      if (done_) return true;
      if (result != 0) WorksheetDamaged("it is not well-formed XML");
      if (piece_.empty()) return true;
      fed_ += piece_.size();
    }
  }

 private:
  bool ScanPlain(PartPipe& pipe, std::span<const char> rest) {
    SheetBodyScanner scanner(sheet_);
    for (;;) {
      if (!rest.empty() || piece_.empty()) {
        switch (scanner.Scan(rest)) {
          case SheetBodyScanner::Step::kDone:
            return true;
          case SheetBodyScanner::Step::kGaveUp:
            return false;
          case SheetBodyScanner::Step::kMore:
            break;
        }
      }
      piece_ = pipe.Next();
      rest = piece_;
    }
  }

  // At the start of <sheetData>: where its data begins in the piece being
  // parsed, when the scanner may read it.  The parser stands at the start
  // tag's closing "/>" or ">", and an empty <sheetData/> has no data.
  void MaybeHandOver(const xmlChar* prefix) {
    if (!plainAllowed_ || prefix || !ctxt_->input || !ctxt_->input->buf ||
        ctxt_->input->buf->encoder) {
      return;
    }
    const long at = xmlByteConsumed(ctxt_);
    if (at < long(fed_) || size_t(at) - fed_ >= piece_.size()) return;
    if (piece_[size_t(at) - fed_] != '>') return;
    plainFrom_ = size_t(at) - fed_ + 1;
    xmlStopParser(ctxt_);
  }

  const xmlChar* Name(const char* name) {
    const xmlChar* interned = xmlDictLookup(ctxt_->dict, BAD_CAST name, -1);
    if (!interned) throw WorkbookFileError("Cannot read the part worksheet");
    return interned;
  }

  // The parser's names come from its dictionary, where each is held once.
  // A prefix bound to nothing keeps the name from matching any of ours.
  static bool Is(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                 const xmlChar* name) {
    return local == name && !(prefix && !uri);
  }

  // Runs f for the parser behind context; an exception stops the parser and
  // waits for Parse, as it cannot pass through libxml2's frames.
  template <typename F>
  static void Guard(void* context, F&& f) {
    SheetParser& self = *static_cast<SheetParser*>(context);
    try {
      f(self);
    } catch (...) {
      self.failure_ = std::current_exception();
      xmlStopParser(self.ctxt_);
    }
  }

  static void OnStart(void* context, const xmlChar* local, const xmlChar* prefix,
                      const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                      int attributeCount, int, const xmlChar** attributes) {
    Guard(context, [&](SheetParser& self) {
      self.textRun_ = 0;
      const Attributes attrs{namespaceCount, namespaces, attributeCount, attributes};
      self.Start(local, prefix, uri, attrs);
    });
  }

  static void OnEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    Guard(context, [](SheetParser& self) {
      self.textRun_ = 0;
      self.End();
    });
  }

  static void OnText(void* context, const xmlChar* text, int length) {
    Guard(context, [&](SheetParser& self) { self.Text(text, length, true); });
  }

  static void OnCData(void* context, const xmlChar* text, int length) {
    Guard(context, [&](SheetParser& self) { self.Text(text, length, false); });
  }

  static void OnComment(void* context, const xmlChar*) {
    static_cast<SheetParser*>(context)->textRun_ = 0;
  }

  static void OnInstruction(void* context, const xmlChar*, const xmlChar*) {
    static_cast<SheetParser*>(context)->textRun_ = 0;
  }

  static void OnDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    Guard(context, [](SheetParser&) { WorksheetDamaged("it declares a document type"); });
  }

  // An element's namespace declarations and attributes as the parser hands
  // them over: prefix and URI pairs, then five pointers an attribute.
  struct Attributes {
    int namespaceCount;
    const xmlChar** namespaces;
    int attributeCount;
    const xmlChar** attributes;

    // Calls f(localName, value) for each, declarations first.
    template <typename F>
    void ForEach(F&& f) const {
      for (int i = 0; i < namespaceCount; ++i) {
        const xmlChar* prefix = namespaces[2 * i];
        f(View(prefix ? prefix : BAD_CAST "xmlns"), View(namespaces[2 * i + 1]));
      }
      for (int i = 0; i < attributeCount; ++i) {
        const xmlChar* const* a = attributes + 5 * i;
        const std::string_view value(reinterpret_cast<const char*>(a[3]), size_t(a[4] - a[3]));
        // A prefix bound to nothing leaves the prefixed name.
        f(a[1] && !a[2] ? std::string_view() : View(a[0]), value);
      }
    }
  };

  void Start(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
             const Attributes& attrs) {
    const int depth = ++depth_;
    if (skipDepth_ || valueDepth_ || textDepth_) return;
    if (!dataDepth_) {
      if (Is(local, prefix, uri, sheetDataName_)) {
        dataDepth_ = depth;
        MaybeHandOver(prefix);
      }
      return;
    }
    if (inlineDepth_) {
      if (Is(local, prefix, uri, tName_)) {
        textDepth_ = depth;
      } else if (Is(local, prefix, uri, rPhName_)) {
        skipDepth_ = depth;
      }
      return;
    }
    if (cellDepth_) {
      if (Is(local, prefix, uri, vName_)) {
        valueDepth_ = depth;
        cell_.hasValue = true;
      } else if (Is(local, prefix, uri, isName_)) {
        inlineDepth_ = depth;
        cell_.hasInline = true;
        inlineRaw_.clear();
      } else {
        skipDepth_ = depth;  // the formula, or what a later version adds
      }
      return;
    }
    if (Is(local, prefix, uri, rowName_)) {
      StartRow(attrs);
    } else if (Is(local, prefix, uri, cName_)) {
      StartCell(attrs, depth);
    } else {
      skipDepth_ = depth;
    }
  }

  void End() {
    const int depth = depth_--;
    if (skipDepth_) {
      if (depth == skipDepth_) skipDepth_ = 0;
    } else if (textDepth_) {
      if (depth == textDepth_) textDepth_ = 0;
    } else if (valueDepth_) {
      if (depth == valueDepth_) valueDepth_ = 0;
    } else if (inlineDepth_) {
      if (depth == inlineDepth_) {
        inlineDepth_ = 0;
        cell_.inlineText = DecodeEscapes(inlineRaw_);
      }
    } else if (cellDepth_) {
      cellDepth_ = 0;
      cell_.type = type_;
      cell_.value = value_;
      StoreCell(sheet_, cellRow_, cellCol_, cell_);
    } else if (depth == dataDepth_) {
      done_ = true;
      xmlStopParser(ctxt_);
    }
  }

  // A tree builder refuses a run of text longer than this, as the parser
  // does its names and attributes; so does this reader, so that its cells
  // are the tree's.
  void Text(const xmlChar* text, int length, bool counts) {
    if (counts) {
      textRun_ += size_t(length);
      if (textRun_ > XML_MAX_TEXT_LENGTH) WorksheetDamaged("it is not well-formed XML");
    } else {
      textRun_ = 0;
    }
    if (textDepth_) {
      inlineRaw_.append(reinterpret_cast<const char*>(text), size_t(length));
    } else if (valueDepth_) {
      value_.append(reinterpret_cast<const char*>(text), size_t(length));
    }
  }

  void StartRow(const Attributes& attrs) {
    uint64_t number = place_.NextRowNumber();
    attrs.ForEach([&](std::string_view name, std::string_view value) {
      if (name == "r" && !ParseXmlCount(value, number)) WorksheetDamaged("a row number is not one");
    });
    place_.StartRow(number);
  }

  void StartCell(const Attributes& attrs, int depth) {
    cellRow_ = place_.Row();
    cellCol_ = place_.NextColumn();
    bool placed = false;
    type_.clear();
    attrs.ForEach([&](std::string_view name, std::string_view value) {
      if (name == "r") {
        if (!ParseCellReference(value, cellRow_, cellCol_)) {
          WorksheetDamaged("a cell reference is not one");
        }
        placed = true;
      } else if (name == "t") {
        type_.assign(value);
      }
    });
    place_.StartCell(cellCol_, placed);
    cellDepth_ = depth;
    cell_.hasValue = false;
    cell_.hasInline = false;
    cell_.inlineText.clear();
    value_.clear();
  }

  SheetData& sheet_;
  const bool plainAllowed_;
  std::span<const char> piece_;      // the piece being parsed
  size_t fed_ = 0;                   // the bytes of the pieces before it
  std::optional<size_t> plainFrom_;  // where the scanner takes over in it
  xmlParserCtxtPtr ctxt_ = nullptr;
  std::exception_ptr failure_;
  bool done_ = false;
  const xmlChar *rowName_ = nullptr, *cName_ = nullptr, *vName_ = nullptr, *isName_ = nullptr,
                *tName_ = nullptr, *rPhName_ = nullptr, *sheetDataName_ = nullptr;
  size_t textRun_ = 0;  // the length of the run of text the parser is in

  // Depths count the open elements, the document's own as 1; each is 0
  // while the reader is not inside such an element.
  int depth_ = 0;
  int dataDepth_ = 0;    // <sheetData>
  int skipDepth_ = 0;    // an element whose content does not count
  int cellDepth_ = 0;    // <c>
  int valueDepth_ = 0;   // <v>: all of its text counts
  int inlineDepth_ = 0;  // <is>
  int textDepth_ = 0;    // a <t> of the <is>: all of its text counts

  CellPlacement place_;
  uint32_t cellRow_ = 0, cellCol_ = 0;
  std::string type_;
  std::string value_;
  std::string inlineRaw_;
  CellXml cell_;
};

}  // namespace

void ReadSharedStrings(GsfInput* part, SheetData& sheet) {
  XmlPartReader xml(part, "sharedStrings");
  while (xml.Next()) {
    if (xml.AtStart() && xml.LocalName() == "si") {
      if (sheet.SharedStringCount() == UINT32_MAX) xml.Damaged("too many shared strings");
      sheet.AppendSharedString(ReadRichText(xml));
    }
  }
}

void ReadWorksheet(GsfInput* part, SheetData& sheet) {
  const SheetData::Mark mark = sheet.Marked();
  if (SheetParser(sheet, true).Parse(part)) return;
  // Not the plain form: the general parser reads the whole part again.
  sheet.RollBack(mark);
  if (gsf_input_seek(part, 0, G_SEEK_SET)) WorksheetDamaged("it cannot be inflated");
  SheetParser(sheet, false).Parse(part);
}

}  // namespace corvan::automation
