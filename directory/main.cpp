#include "bostran.h"
#include "quarn/output.h"

int main(int argc, char** argv) {
  return quarn::RunTool(quarn::BostranMain, argc, argv);
}
