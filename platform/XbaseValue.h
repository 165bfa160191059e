#pragma once
// The values of a dBASE record as the xBase expression evaluator sees them,
// and the one interface through which the evaluator reads a record. The
// table layer (DbfTable) implements XbaseRecord; the evaluator, record
// orders and filters only use this interface.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexi {

// A date as a Julian day number (0 = empty date).
struct XDate {
  int32_t julian = 0;
  bool empty() const { return julian == 0; }
  friend bool operator==(XDate, XDate) = default;
};

struct XValue {
  enum class Type { Character, Numeric, Date, Logical, Null };
  Type type = Type::Null;
  std::string text;      // Character (cp1252, as stored: padded to the field width)
  double number = 0.0;   // Numeric (N, F, B, I, Y)
  XDate date;            // Date (D, and the date part of T)
  bool logical = false;  // Logical

  static XValue Char(std::string s) { XValue v; v.type = Type::Character; v.text = std::move(s); return v; }
  static XValue Num(double d) { XValue v; v.type = Type::Numeric; v.number = d; return v; }
  static XValue Dat(XDate d) { XValue v; v.type = Type::Date; v.date = d; return v; }
  static XValue Log(bool b) { XValue v; v.type = Type::Logical; v.logical = b; return v; }
  bool IsNull() const { return type == Type::Null; }
};

// The field types of a field as the evaluator needs them.
enum class XFieldKind { Character, Numeric, Date, Logical, Memo, Blob };

// One positioned record of a table.
class XbaseRecord {
 public:
  virtual ~XbaseRecord() = default;
  // The field's 0-based index, matching the name regardless of letter case;
  // nothing when the table has no such field.
  virtual std::optional<int> FieldIndex(std::string_view name) const = 0;
  virtual XFieldKind FieldKind(int field) const = 0;
  virtual int FieldWidth(int field) const = 0;
  virtual int FieldDecimals(int field) const = 0;
  // The field's value in the current record. A blank numeric, date or
  // logical field is Null (never 0). Memo fields give their text.
  virtual XValue FieldValue(int field) const = 0;
  // The bytes of FieldValue(field).text (a character field as stored, a
  // memo's text) into out, whose room is used again: a reader of many
  // records keeps one buffer per field instead of a new string each time.
  virtual void FieldText(int field, std::string& out) const { out = FieldValue(field).text; }
  virtual uint32_t RecNo() const = 0;  // 1-based physical record number
  virtual bool Deleted() const = 0;
};

}  // namespace lexi
