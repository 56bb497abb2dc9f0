#include "DelimitedRecord.h"

#include "Errors.h"

namespace corvan {

DelimitedRecord::DelimitedRecord(char separator, Ends ends)
    : separator_(separator), ends_(ends), decimalComma_(separator == ';') {
  Reset();
}

void DelimitedRecord::Reset() {
  verdict_ = Verdict::kOpen;
  phase_ = Phase::kLead;
  field_ = 0;
  anything_ = false;
  started_ = false;
  trailing_ = false;
  unclosed_ = false;
  innerLineEnds_ = 0;
  values_[0] = values_[1] = 0.0f;
  item_.Reset();
}

// The item machine takes the byte only if it extends the number; a byte
// it leaves would begin a second item, which a field may not hold.
bool DelimitedRecord::TakeNumberByte(char c) {
  if (trailing_) return false;
  if (c == ',' && decimalComma_) c = '.';
  started_ = true;
  return item_.Feed(&c, &c + 1) == &c + 1;
}

void DelimitedRecord::EndField() {
  if (field_ < 2) {
    if (!started_) {
      verdict_ = Verdict::kBad;
      return;
    }
    try {
      values_[field_] = item_.Finish();
    } catch (const DataFormatError&) {
      verdict_ = Verdict::kBad;
      return;
    }
    item_.Reset();
    started_ = false;
    trailing_ = false;
    ++field_;
  }
  phase_ = Phase::kLead;
}

// A record that ends before its second field has ended is bad, unless it
// held nothing at all.
void DelimitedRecord::EndRecord() {
  if (field_ == 0 && !anything_) {
    verdict_ = Verdict::kEmpty;
    return;
  }
  if (phase_ != Phase::kLead || field_ < 2) EndField();
  if (verdict_ == Verdict::kOpen) verdict_ = field_ >= 2 ? Verdict::kPair : Verdict::kBad;
}

void DelimitedRecord::Take(char c) {
  if (c != ' ' && c != '\r' && c != '\n') anything_ = true;
  const bool number = field_ < 2;
  switch (phase_) {
    case Phase::kLead:
      if (c == '\n') return EndRecord();
      if (c == separator_) return EndField();
      if (IsBlank(c)) return;
      if (c == '"') {
        phase_ = Phase::kQuoted;
        return;
      }
      phase_ = Phase::kUnquoted;
      [[fallthrough]];
    case Phase::kUnquoted:
      if (c == '\n') return EndRecord();
      if (c == separator_) return EndField();
      if (!number) return;
      if (IsBlank(c)) {
        phase_ = Phase::kTrail;
        return;
      }
      if (c == '"' || !TakeNumberByte(c)) verdict_ = Verdict::kBad;
      return;
    case Phase::kTrail:
      if (c == '\n') return EndRecord();
      if (c == separator_) return EndField();
      if (!IsBlank(c)) verdict_ = Verdict::kBad;
      return;
    case Phase::kQuoted:
      if (c == '"') {
        phase_ = Phase::kQuoteSeen;
        return;
      }
      if (c == '\n') {
        // A number never spans lines; a header's quotes are not trusted.
        if (number) {
          verdict_ = Verdict::kBad;
        } else if (ends_ == Ends::OneLine) {
          EndRecord();
        } else {
          ++innerLineEnds_;
        }
        return;
      }
      if (!number) return;
      if (IsBlank(c) || c == '\t') {
        trailing_ = started_;
        return;
      }
      if (!TakeNumberByte(c)) verdict_ = Verdict::kBad;
      return;
    case Phase::kQuoteSeen:
      if (c == '\n') return EndRecord();
      if (c == separator_) return EndField();
      if (number) {
        // A doubled quote stands for a quote, which no number holds.
        if (IsBlank(c)) {
          phase_ = Phase::kTrail;
        } else {
          verdict_ = Verdict::kBad;
        }
        return;
      }
      // Beyond the numbers, "" is a quote and anything else after a closing
      // quote is taken as it stands, as spreadsheets take it.
      phase_ = c == '"' ? Phase::kQuoted : Phase::kUnquoted;
      return;
  }
}

// Fields beyond the first two are only looked through for their end, a
// byte at a time but without the machine, so that a line of gigabytes
// passes at the speed of memory.
const char* DelimitedRecord::Feed(const char* p, const char* end) {
  while (p != end && verdict_ == Verdict::kOpen) {
    if (field_ >= 2 && phase_ == Phase::kUnquoted) {
      while (p != end && *p != '\n' && *p != separator_) ++p;
      anything_ = true;
      if (p == end) break;
    } else if (field_ >= 2 && phase_ == Phase::kQuoted) {
      while (p != end && *p != '\n' && *p != '"') ++p;
      if (p == end) break;
    }
    Take(*p++);
  }
  return p;
}

void DelimitedRecord::Finish() {
  if (verdict_ != Verdict::kOpen) return;
  // A quoted field still open: where the record ends cannot be known.
  if (phase_ == Phase::kQuoted && (field_ < 2 || ends_ == Ends::AtRecordEnd)) {
    verdict_ = Verdict::kBad;
    unclosed_ = true;
    return;
  }
  EndRecord();
}

}  // namespace corvan
