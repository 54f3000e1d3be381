#include "quarn.h"
#include "quarn/output.h"

int main(int argc, char** argv) {
  return quarn::RunTool(quarn::exporter::QuarnMain, argc, argv);
}
