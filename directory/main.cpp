#include "bostran.h"
#include "quarn/tool_main.h"

int main(int argc, char** argv) {
  return quarn::RunTool(quarn::BostranMain, argc, argv);
}
