#include "quarn/tool_main.h"
#include "tavik.h"

int main(int argc, char** argv) {
  return quarn::RunTool(quarn::TavikMain, argc, argv);
}
