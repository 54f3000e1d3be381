// The program runs that the fault tests put damaged input through: each program on each layout,
// with what the rules guarantee about its output.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "output_rules.h"
#include "run_program.h"

namespace quarn::testing {

// "パケットの解析に失敗。": RUMEL's one message about the data.
inline constexpr std::string_view kPacketFailed =
    "\x83p\x83P\x83\x62\x83g\x82\xcc\x89\xf0\x90\xcd\x82\xc9\x8e\xb8\x94s\x81\x42";

struct ProgramLayout {
  const char* name;
  const char* program;
  std::vector<std::string> options;
  std::string (*checkPrefix)(std::string_view whole, std::string_view cut);
  std::size_t (*outputBound)(std::size_t inputSize);
  bool mayReportPacketFailure;
  const char* ownSample;  // the sample in the program's format
};

inline void PrintTo(const ProgramLayout& layout, std::ostream* os) {
  *os << layout.name;
}

inline const std::vector<ProgramLayout>& ProgramLayouts() {
  static const std::vector<ProgramLayout> layouts = {
      {"Bostran",
       BOSTRAN_PATH,
       {},
       rules::CheckDirectoryPrefix,
       rules::DirectoryOutputBound,
       false,
       "FILENAME.QDM"},
      {"Tavik",
       TAVIK_PATH,
       {},
       rules::CheckCsvCardPrefix,
       rules::CardOutputBound,
       false,
       "MEISHI.QDM"},
      {"TavikLabelled",
       TAVIK_PATH,
       {"-v"},
       rules::CheckLabelledCardPrefix,
       rules::CardOutputBound,
       false,
       "MEISHI.QDM"},
      {"Rumel",
       RUMEL_PATH,
       {},
       rules::CheckAddressPrefix,
       rules::AddressOutputBound,
       true,
       "ADDRESS.QDM"},
  };
  return layouts;
}

inline const std::vector<std::string>& SampleNames() {
  static const std::vector<std::string> names = {"FILENAME.QDM", "MEISHI.QDM", "ADDRESS.QDM"};
  return names;
}

// A program layout and the sample it runs on: the parameter of the tests over every sample.
using LayoutAndSample = std::tuple<ProgramLayout, std::string>;

inline auto EveryLayoutAndSample() {
  return ::testing::Combine(::testing::ValuesIn(ProgramLayouts()),
                            ::testing::ValuesIn(SampleNames()));
}

// "Layout_Sample", the sample's name without its extension.
inline std::string LayoutAndSampleName(const ::testing::TestParamInfo<LayoutAndSample>& info) {
  std::string sample = std::get<1>(info.param);
  sample.resize(sample.find('.'));
  return std::string(std::get<0>(info.param).name) + "_" + sample;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), {}};
}

// Runs `layout` on the file at `path`.
inline ProgramResult RunLayout(const ProgramLayout& layout, const std::string& path) {
  std::vector<std::string> args = layout.options;
  args.push_back(path);
  return RunProgram(layout.program, args);
}

// Empty when a run on a file that loads ended as every such run must: status 0, and no message
// but RUMEL's packet failure.
inline std::string CheckCleanEnd(const ProgramLayout& layout, const ProgramResult& result) {
  if (result.status != 0) return "status " + std::to_string(result.status);
  if (result.err.empty() || (layout.mayReportPacketFailure && result.err == kPacketFailed)) {
    return "";
  }
  return "standard error: " + Escaped(result.err);
}

}  // namespace quarn::testing
