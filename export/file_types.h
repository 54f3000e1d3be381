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

struct FileTypeTraits {
  FileType type;
  // The command that exports it, the value of --type, and "file_type" in JSON.
  std::string_view name;
  // The file type in a sentence, with its article.
  std::string_view phrase;
  std::span<const std::string_view> columns;

  // The phrase without its article: "card file".
  constexpr std::string_view Noun() const { return phrase.substr(phrase.find(' ') + 1); }
};

inline constexpr FileTypeTraits kFileTypes[] = {
    {FileType::kDirectory, "directory", "a directory file", kDirectoryColumnNames},
    {FileType::kCards, "cards", "a card file", kCardColumnNames},
    {FileType::kAddresses, "addresses", "an address file", kAddressColumnNames},
};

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
