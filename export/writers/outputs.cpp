/*
 * Turns the command line's choices into the options of one output, and finds the choices that an
 * output cannot honour. Both sides read the tables of formats and layouts, so a default and the
 * refusal that goes with it rest on the same row. OptionsFor refuses nothing: a layout that does
 * not fit is dropped there without a message, and only the Refused functions report one. Each of
 * those returns its first objection, or nothing when the choices stand.
 */
#include "writers/outputs.h"

#include "base/messages.h"
#include "contacts/contact.h"
#include "read/field_text.h"

namespace quarn::exporter {

WriteOptions OptionsFor(const OutputChoices& chosen, FileType type, Format format, Writer writer) {
  WriteOptions options;
  options.format = format;
  const FormatTraits& traits = TraitsOf(format);
  if (traits.family == FormatFamily::kDelimited) {
    // A file without contacts is given its records whatever the layout (convert's directory).
    const Layout layout = chosen.layout.value_or(Layout::kRecords);
    // Both conditions must hold, or options.layout keeps its initial value.
    if (format == kLayoutFormat && (TraitsOf(layout).files & FileTypeBit(type)) != 0) {
      options.layout = layout;
    }
    // This reads options.layout, not the chosen one, so that a dropped layout brings no byte order
    // mark. Google's CSV gets the mark from convert but not from an export command; atena's gets
    // it from both.
    const bool byteOrderMark = TraitsOf(options.layout).byteOrderMark ||
                               (traits.spreadsheet && writer == Writer::kConvert);
    options.encoding =
        chosen.encoding.value_or(byteOrderMark ? Encoding::kUtf8Bom : Encoding::kUtf8);
    options.header = !chosen.noHeader;
    // The contact layouts name their columns as the programs that import them read them.
    options.japaneseHeader =
        options.layout == Layout::kRecords && chosen.japaneseHeader.value_or(false);
    options.escapeFormulas = chosen.escapeFormulas;
  }
  options.newline = chosen.newline.value_or(traits.newline);
  options.fold = chosen.fold.value_or(true);
  options.dialablePhones = chosen.dialablePhones.value_or(false);
  // An empty category that was chosen stays empty, because the test is for presence; the type's
  // default applies only when none was given.
  if (type != FileType::kDirectory) {
    options.category = chosen.category ? ToUnicode(TextFromUtf8(*chosen.category))
                                       : std::u32string(DefaultCategory(type));
  }
  return options;
}

std::optional<Refusal> RefusedFormat(const OutputChoices& chosen, FileType type, Format format) {
  const FormatTraits& traits = TraitsOf(format);
  if ((traits.files & FileTypeBit(type)) == 0) {
    return Refusal{{}, Say("{0} output is for cards and addresses", {traits.shown})};
  }
  // UTF-8 named explicitly passes; UTF-8 with a byte order mark counts as another encoding.
  if (traits.family != FormatFamily::kDelimited &&
      chosen.encoding.value_or(Encoding::kUtf8) != Encoding::kUtf8) {
    return Refusal{{}, Say("{0} output is UTF-8 only", {traits.shown})};
  }
  return std::nullopt;
}

std::optional<Refusal> RefusedCategory(const OutputChoices& chosen, Formats formats) {
  // One vCard format in the set is enough to give the category a place, whatever the layout.
  if (!chosen.category || (formats & FormatsIn(FormatFamily::kVcard)) != 0) return std::nullopt;
  if (TraitsOf(chosen.layout.value_or(Layout::kRecords)).category) return std::nullopt;
  return Refusal{"category", {}};
}

std::optional<Refusal> RefusedCombination(const OutputChoices& chosen, FileType type) {
  const LayoutTraits& layout = TraitsOf(chosen.layout.value_or(Layout::kRecords));
  if ((layout.files & FileTypeBit(type)) == 0) return Refusal{"layout", {}};
  // Presence alone is refused here, even an explicit false, whereas the header below is refused
  // only when it is Japanese.
  if (type == FileType::kDirectory && chosen.dialablePhones) return Refusal{"phones", {}};
  if (layout.layout == Layout::kRecords) return std::nullopt;
  if (chosen.japaneseHeader.value_or(false)) {
    return Refusal{
        {}, Say("--header applies to the records layout; the others name their own columns")};
  }
  if (chosen.dialablePhones) {
    return Refusal{{},
                   Say("--phones applies to the records layout; the others are always dialable")};
  }
  return std::nullopt;
}

}  // namespace quarn::exporter
