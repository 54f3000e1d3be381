// qdmbuild: writes the QDM file that a description describes (see fixture/fixture.h).
#include <fstream>
#include <iostream>
#include <sstream>

#include "fixture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: qdmbuild DESCRIPTION OUTPUT\n";
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "qdmbuild: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream description;
  description << in.rdbuf();
  try {
    const std::string file = quarn::fixture::BuildFixture(description.str());
    std::ofstream out(argv[2], std::ios::binary);
    out << file;
    if (!out.flush()) {
      std::cerr << "qdmbuild: cannot write " << argv[2] << "\n";
      return 1;
    }
  } catch (const quarn::fixture::FixtureError& error) {
    std::cerr << "qdmbuild: " << argv[1] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
