#include "app/quarn.h"
#include "quarn/tool_main.h"

int main(int argc, char** argv) {
  return quarn::RunTool(quarn::exporter::QuarnMain, argc, argv);
}
