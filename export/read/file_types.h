// The three file types as quarn names and describes them: one entry each, looked up by type,
// never by the enum's value.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include "quarn/address_walk.h"
#include "quarn/card_walk.h"

namespace quarn::exporter {

enum class FileType { kDirectory, kCards, kAddresses };

// The columns of each file type in the order of a record's cells, each enum beside its names
// as the CSV header and the JSON keys give them.
enum class DirectoryColumn { kKind, kName, kPassword };
inline constexpr std::string_view kDirectoryColumnNames[] = {"kind", "name", "password"};
// The names of the device's own programs, for --header=ja: the titles of the directory
// listing's header line without their padding.
inline constexpr std::string_view kDirectoryColumnNamesJa[] = {"文書の種類", "ファイル名",
                                                               "パスワード"};

// A card item's column is the low four bits of its type; column_15 only for an item whose
// type asks for it.
enum class CardColumn {
  kCompanyReading,
  kNameReading,
  kCompany,
  kName,
  kTelephone,
  kDepartment,
  kJobTitle,
  kPostalCode,
  kAddress,
  kOther1,  // to kOther6
  kColumn15 = 15,
};
inline constexpr std::string_view kCardColumnNames[] = {
    "company_reading", "name_reading", "company", "name",     "telephone", "department",
    "job_title",       "postal_code",  "address", "other_1",  "other_2",   "other_3",
    "other_4",         "other_5",      "other_6", "column_15"};
// The labels of the card program's labelled layout, without their padding; for column_15 its
// label of the item type 0x1F.
inline constexpr std::string_view kCardColumnNamesJa[] = {
    "会社名読み", "名前読み", "会社名",   "名前",     "電話番号", "所属",
    "役職",       "郵便番号", "住所",     "その他 1", "その他 2", "その他 3",
    "その他 4",   "その他 5", "その他 6", "項目種1f"};

enum class AddressColumn {
  kReading,
  kName,
  kCompany,
  kDepartmentPosition,
  kHonorific,
  kTelephone1,
  kTelephone2,
  kPostalCode,
  kAddress,
  kRemarks,
  kJointNames,
};
inline constexpr std::string_view kAddressColumnNames[] = {
    "reading",   "name",        "company",     "department_position",
    "honorific", "telephone_1", "telephone_2", "postal_code",
    "address",   "remarks",     "joint_names"};
// The address program's header line.
inline constexpr std::string_view kAddressColumnNamesJa[] = {
    "よみ",   "名前",     "会社名", "所属役職", "敬称役職", "電話１",
    "電話２", "郵便番号", "住所",   "備考",     "連名"};

// The index of a column in a record's cells and in its file type's names.
template <class Column>
constexpr int ColumnIndex(Column column) {
  return static_cast<int>(column);
}

static_assert(std::ssize(kDirectoryColumnNames) == ColumnIndex(DirectoryColumn::kPassword) + 1);
static_assert(ColumnIndex(CardColumn::kColumn15) == kCardItemTypeCount);
static_assert(std::ssize(kCardColumnNames) == ColumnIndex(CardColumn::kColumn15) + 1);
static_assert(std::ssize(kAddressColumnNames) == ColumnIndex(AddressColumn::kJointNames) + 1);
static_assert(std::ssize(kAddressColumnNames) == kAddressEntryFields);
static_assert(std::ssize(kDirectoryColumnNamesJa) == std::ssize(kDirectoryColumnNames));
static_assert(std::ssize(kCardColumnNamesJa) == std::ssize(kCardColumnNames));
static_assert(std::ssize(kAddressColumnNamesJa) == std::ssize(kAddressColumnNames));

struct FileTypeTraits {
  FileType type;
  // The command that exports it, the value of --type, and "file_type" in JSON.
  std::string_view name;
  // The file type in a sentence, with its article.
  std::string_view phrase;
  // The same of a file read with anomalies, with its article and without: each a message of
  // its own, which the catalogue translates whole.
  std::string_view damagedPhrase;
  std::string_view damaged;
  std::span<const std::string_view> columns;
  std::span<const std::string_view> japaneseColumns;  // the same columns, for --header=ja

  // The phrase without its article: "card file", "document list".
  constexpr std::string_view Noun() const { return phrase.substr(phrase.find(' ') + 1); }
};

inline constexpr FileTypeTraits kFileTypes[] = {
    {FileType::kDirectory, "directory", "a document list", "a damaged document list",
     "damaged document list", kDirectoryColumnNames, kDirectoryColumnNamesJa},
    {FileType::kCards, "cards", "a card file", "a damaged card file", "damaged card file",
     kCardColumnNames, kCardColumnNamesJa},
    {FileType::kAddresses, "addresses", "an address file", "a damaged address file",
     "damaged address file", kAddressColumnNames, kAddressColumnNamesJa},
};

// Whether `text` is `first` followed by `rest`: without a std::string, which the libc++ of
// Debian's Emscripten cannot make at compile time.
constexpr bool IsJoined(std::string_view text, std::string_view first, std::string_view rest) {
  return text.size() == first.size() + rest.size() && text.starts_with(first) &&
         text.ends_with(rest);
}

// The damaged phrases say the phrase of the type.
constexpr bool DamagedPhrasesAgree() {
  for (const FileTypeTraits& traits : kFileTypes) {
    if (!IsJoined(traits.damagedPhrase, "a ", traits.damaged) ||
        !IsJoined(traits.damaged, "damaged ", traits.Noun())) {
      return false;
    }
  }
  return true;
}
static_assert(DamagedPhrasesAgree());

constexpr const FileTypeTraits& TraitsOf(FileType type) {
  for (const FileTypeTraits& traits : kFileTypes) {
    if (traits.type == type) return traits;
  }
  return kFileTypes[0];  // not reached: the assertions below find every type's entry
}
static_assert(TraitsOf(FileType::kDirectory).type == FileType::kDirectory);
static_assert(TraitsOf(FileType::kCards).type == FileType::kCards);
static_assert(TraitsOf(FileType::kAddresses).type == FileType::kAddresses);

}  // namespace quarn::exporter
