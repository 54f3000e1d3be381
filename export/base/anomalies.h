// The anomalies found in damaged input, each with the byte offset where it was found. They are
// handed on as the walk finds them and only counted here, so that a file damaged throughout
// takes no more memory than an intact one; AnomalyReport writes them on standard error, the
// first few of each kind with their offsets, then one summary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quarn::exporter {

// What kind of damage an anomaly is, for the counts of the summary.
enum class AnomalyKind {
  kFileHeader,       // the file header cut short or stating an impossible data length
  kCutShort,         // a slot, record, entry or packet cut short by the end of the data
  kNoEndMark,        // the cards end without their record of length 0
  kUnknownItemType,  // a card item of a type no card holds
  kRepeatedColumn,   // a card item whose column an earlier item took
  kPastItsEnd,       // an item, entry or packet that runs past the part that holds it
  kPacketFailure,    // a packet that announces more entries than it holds
  kNoCharacter,      // a field with codes that are no character
};
inline constexpr std::size_t kAnomalyKinds = 8;
static_assert(static_cast<std::size_t>(AnomalyKind::kNoCharacter) + 1 == kAnomalyKinds);

// The name of each kind, for one anomaly and for many.
struct AnomalyKindName {
  std::string_view one;
  std::string_view many;
};
inline constexpr std::array<AnomalyKindName, kAnomalyKinds> kAnomalyKindNames = {{
    {"damaged file header", "damaged file headers"},
    {"part cut short by the end of the data", "parts cut short by the end of the data"},
    {"missing end mark", "missing end marks"},
    {"unknown item type", "unknown item types"},
    {"repeated column", "repeated columns"},
    {"part running past its end", "parts running past their ends"},
    {"packet failure", "packet failures"},
    {"field with codes that are no character", "fields with codes that are no character"},
}};

struct Anomaly {
  AnomalyKind kind;
  std::uint32_t offset;
  std::string message;
};

// Receives each anomaly as it is found.
class AnomalySink {
 public:
  virtual ~AnomalySink() = default;
  // False when the sink would drop an anomaly of `kind`: its text is then not made.
  virtual bool Takes(AnomalyKind) const { return true; }
  virtual void OnAnomaly(const Anomaly& anomaly) = 0;
};

// Thrown by Diagnostics::Report when the walk is to stop at the first anomaly.
struct StopAtAnomaly {};

class Diagnostics {
 public:
  // Hands each anomaly to `sink`, if any, and keeps the first. With `stopAtFirst` the first
  // report throws StopAtAnomaly, ending the walk there.
  explicit Diagnostics(AnomalySink* sink = nullptr, bool stopAtFirst = false)
      : sink_(sink), stopAtFirst_(stopAtFirst) {}

  // `message` is called for the text only where it is needed: for the first anomaly and for
  // those that the sink takes.
  template <class Message>
  void Report(AnomalyKind kind, std::uint32_t offset, Message&& message) {
    ++counts_[static_cast<std::size_t>(kind)];
    const bool wanted = sink_ != nullptr && sink_->Takes(kind);
    if (first_ && !wanted) return;
    Anomaly anomaly{kind, offset, std::string(message())};
    if (wanted) sink_->OnAnomaly(anomaly);
    if (!first_) first_ = std::move(anomaly);
    if (stopAtFirst_) throw StopAtAnomaly{};
  }
  bool Any() const { return first_.has_value(); }
  std::size_t Count() const {
    std::size_t total = 0;
    for (const std::size_t count : counts_) total += count;
    return total;
  }
  std::size_t Count(AnomalyKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  // The first anomaly reported; only when Any().
  const Anomaly& First() const { return *first_; }

 private:
  AnomalySink* sink_;
  bool stopAtFirst_;
  std::array<std::size_t, kAnomalyKinds> counts_{};
  std::optional<Anomaly> first_;
};

// "0x" and `digits` lowercase hexadecimal digits of `value`.
std::string Hex(unsigned value, int digits = 2);

// "offset N: text", as an anomaly is shown.
std::string AtOffset(std::uint32_t offset, std::string_view text);

// How many anomalies of each kind are shown when the command line does not say.
inline constexpr std::size_t kDefaultAnomaliesShown = 10;

class AnomalyReport final : public AnomalySink {
 public:
  // `prefix` begins each line ("quarn: FILE: "); `shown` is how many anomalies of each kind
  // are written, none for all.
  AnomalyReport(std::string prefix, std::optional<std::size_t> shown)
      : prefix_(std::move(prefix)), shown_(shown) {}

  bool Takes(AnomalyKind kind) const override {
    return !shown_ || written_[static_cast<std::size_t>(kind)] < *shown_;
  }
  void OnAnomaly(const Anomaly& anomaly) override;

  // "N anomalies: the count of each kind", and how many of each were shown where some were
  // left out.
  std::string Summary(const Diagnostics& diagnostics) const;

 private:
  std::string prefix_;
  std::optional<std::size_t> shown_;
  std::array<std::size_t, kAnomalyKinds> written_{};
};

}  // namespace quarn::exporter
