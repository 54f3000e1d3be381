#include "contacts/contact_merge.h"

#include <algorithm>
#include <unordered_map>

#include "contacts/char_forms.h"
#include "contacts/record_uid.h"
#include "read/field_text.h"

namespace quarn::exporter {
namespace {

// The name space of the UIDs of merged contacts, apart from the records' own.
constexpr Uuid kMergeSpace = {0x6b, 0x1e, 0x3c, 0x52, 0x9a, 0x4f, 0x4d, 0x0e,
                              0x8c, 0x27, 0x51, 0xd3, 0x0f, 0x6a, 0xe2, 0x94};

// A text as it is compared: AsciiForm, full-width katakana for any kana, no spaces or line
// breaks.
std::u32string Folded(std::u32string_view text) {
  std::u32string folded = KatakanaForm(MatchingForm(text));
  std::erase_if(folded, [](char32_t c) { return IsSpace(c) || c == U'\n'; });
  return folded;
}

// The name as compared, without the form of address typed after it; empty for no person's.
std::u32string NameKey(const Contact& contact) {
  std::u32string_view name = TrimSpaces(contact.name);
  name.remove_suffix(HonorificAtEnd(name).size());
  return Folded(name);
}

bool ReadingsAgree(const Contact& a, const Contact& b) {
  const std::u32string first = Folded(a.nameReading);
  const std::u32string second = Folded(b.nameReading);
  return first.empty() || second.empty() || first == second;
}

// A number as compared: its digits, a Japanese number after +81 with its trunk prefix.
std::string NumberKey(const std::string& dialable) {
  std::string digits;
  for (const char c : dialable) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (!dialable.starts_with("+81")) return digits;
  // Built anew rather than replaced in place, which GCC 12 at -O3 takes for an overlapping copy.
  std::string national = "0";
  national.append(digits, 2);
  return national;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return text;
}

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) AppendUtf8(out, c);
  return out;
}

bool SameAddress(const std::u32string& code, const std::u32string& address,
                 const std::u32string& otherCode, const std::u32string& otherAddress) {
  return Folded(address) == Folded(otherAddress) &&
         (code.empty() || otherCode.empty() || code == otherCode);
}

// What agrees between two contacts of the same name: each telephone number, e-mail address
// and postal code with its address that both hold.
std::vector<std::string> Agreements(const Contact& a, const Contact& b) {
  std::vector<std::string> agreed;
  for (const Telephone& number : a.telephones) {
    const std::string key = NumberKey(number.number);
    if (std::any_of(b.telephones.begin(), b.telephones.end(),
                    [&](const Telephone& other) { return NumberKey(other.number) == key; })) {
      agreed.push_back("telephone " + number.number);
    }
  }
  for (const std::string& email : a.emails) {
    if (std::any_of(b.emails.begin(), b.emails.end(),
                    [&](const std::string& other) { return Lower(other) == Lower(email); })) {
      agreed.push_back("e-mail " + email);
    }
  }
  if (!a.postalCode.empty() && a.postalCode == b.postalCode && !Folded(a.address).empty() &&
      Folded(a.address) == Folded(b.address)) {
    agreed.push_back("postal code and address " + Utf8(a.postalCode));
  }
  return agreed;
}

// The company, department and title, a full-width space between them.
std::u32string Organisation(const Contact& c) {
  std::u32string text;
  for (const std::u32string* part : {&c.company, &c.department, &c.title}) {
    const std::u32string_view trimmed = TrimSpaces(*part);
    if (trimmed.empty()) continue;
    if (!text.empty()) text += U'\u3000';
    text += trimmed;
  }
  return text;
}

// Another record's text that the merged contact holds otherwise, in a note of its own where it
// says something else, so that nothing of it is lost.
void Keep(Contact& into, std::u32string_view label, const std::u32string& held,
          const std::u32string& other) {
  if (Folded(other).empty() || Folded(other) == Folded(held)) return;
  into.notes.push_back(std::u32string(label) + U": " + other);
}

struct Group {
  std::vector<std::size_t> members;  // indexes of the contacts, in the order they came
  std::vector<std::string> agreed;
};

// `other`'s items that `into` lacks, added to it: the person's own data where a card gives
// none, each number, address and note once.
void Absorb(Contact& into, Contact&& other) {
  if (into.nameReading.empty()) into.nameReading = std::move(other.nameReading);
  std::u32string organisation = Organisation(into);
  if (organisation.empty()) {
    into.company = std::move(other.company);
    into.companyReading = std::move(other.companyReading);
    into.department = std::move(other.department);
    into.title = std::move(other.title);
  } else {
    Keep(into, U"勤務先", organisation, Organisation(other));
  }
  if (into.honorific.empty()) into.honorific = std::move(other.honorific);
  Keep(into, U"敬称", into.honorific, other.honorific);
  if (into.jointNames.empty()) into.jointNames = std::move(other.jointNames);
  Keep(into, U"連名", into.jointNames, other.jointNames);
  for (Telephone& number : other.telephones) {
    const std::string key = NumberKey(number.number);
    if (std::none_of(into.telephones.begin(), into.telephones.end(),
                     [&](const Telephone& own) { return NumberKey(own.number) == key; })) {
      into.telephones.push_back(std::move(number));
    }
  }
  for (std::string& email : other.emails) {
    if (std::none_of(into.emails.begin(), into.emails.end(),
                     [&](const std::string& own) { return Lower(own) == Lower(email); })) {
      into.emails.push_back(std::move(email));
    }
  }
  for (std::string& url : other.urls) {
    if (std::find(into.urls.begin(), into.urls.end(), url) == into.urls.end()) {
      into.urls.push_back(std::move(url));
    }
  }
  const bool held =
      SameAddress(into.postalCode, into.address, other.postalCode, other.address) ||
      std::any_of(
          into.otherAddresses.begin(), into.otherAddresses.end(), [&](const OtherAddress& own) {
            return SameAddress(own.postalCode, own.address, other.postalCode, other.address);
          });
  if (other.hasAddress && !held) {
    OtherAddress& added = into.otherAddresses.emplace_back();
    added.postalCode = std::move(other.postalCode);
    added.address = std::move(other.address);
    added.forms.type = other.postal.type;
  }
  for (std::u32string& note : other.notes) into.notes.push_back(std::move(note));
}

// Whether `contact` is the person of `group`: from another file than each of its records, its
// reading agreeing with theirs, and something besides the name agreeing with one of them.
bool Joins(const std::vector<SourcedContact>& contacts, Group& group, const SourcedContact& c) {
  for (const std::size_t member : group.members) {
    const SourcedContact& joined = contacts[member];
    if (joined.file == c.file || !ReadingsAgree(joined.contact, c.contact)) return false;
  }
  for (const std::size_t member : group.members) {
    std::vector<std::string> agreed = Agreements(contacts[member].contact, c.contact);
    if (agreed.empty()) continue;
    group.agreed.insert(group.agreed.end(), agreed.begin(), agreed.end());
    return true;
  }
  return false;
}

// The groups of contacts that are one person each, in the order of their first contacts.
std::vector<Group> Grouped(const std::vector<SourcedContact>& contacts) {
  std::vector<Group> groups;
  std::unordered_map<std::u32string, std::vector<std::size_t>> byName;  // the groups of a name
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    const std::u32string key = NameKey(contacts[i].contact);
    if (key.empty()) {
      groups.push_back({{i}, {}});
      continue;
    }
    std::vector<std::size_t>& named = byName[key];
    const auto joined = std::find_if(named.begin(), named.end(), [&](std::size_t g) {
      return Joins(contacts, groups[g], contacts[i]);
    });
    if (joined != named.end()) {
      groups[*joined].members.push_back(i);
      continue;
    }
    named.push_back(groups.size());
    groups.push_back({{i}, {}});
  }
  return groups;
}

// The UID of a merged contact: its record's own for one record, else one made of its records'
// UIDs in their order, which no other file of the run changes.
std::string MergedUid(const std::vector<SourcedContact>& contacts, const Group& group) {
  if (group.members.size() == 1) return contacts[group.members.front()].uid;
  std::vector<std::string> uids;
  for (const std::size_t member : group.members) uids.push_back(contacts[member].uid);
  std::sort(uids.begin(), uids.end());
  std::string name;
  for (const std::string& uid : uids) name += uid + '\n';
  return NameBasedUuid(kMergeSpace, name);
}

}  // namespace

void ContactCollector::BeginFile(FileType type) {
  type_ = type;
  ++file_;
  uids_ = RecordUids(type);
}

bool ContactCollector::Add(const Record& record) {
  if (!HoldsText(record)) return false;
  contacts_.push_back(
      {ContactOf(type_, record), type_, file_ - 1, record.offset, uids_.Next(record)});
  return true;
}

std::vector<MergedContact> MergeContacts(std::vector<SourcedContact> contacts) {
  std::vector<Group> groups = Grouped(contacts);
  std::vector<MergedContact> merged;
  merged.reserve(groups.size());
  for (Group& group : groups) {
    // The card's first: its work data are the contact's.
    std::stable_sort(group.members.begin(), group.members.end(), [&](std::size_t a, std::size_t b) {
      return contacts[a].type == FileType::kCards && contacts[b].type != FileType::kCards;
    });
    MergedContact out{{},
                      MergedUid(contacts, group),
                      contacts[group.members.front()].type,
                      {},
                      std::move(group.agreed)};
    for (const std::size_t member : group.members) {
      SourcedContact& source = contacts[member];
      out.sources.push_back({source.file, source.offset});
      if (member == group.members.front()) {
        out.contact = std::move(source.contact);
      } else {
        Absorb(out.contact, std::move(source.contact));
      }
    }
    if (group.members.size() > 1) CompleteContact(out.contact);
    merged.push_back(std::move(out));
  }
  return merged;
}

}  // namespace quarn::exporter
