#include "quarn/tool_main.h"
#include "rumel.h"

int main(int argc, char** argv) {
  return quarn::RunTool(quarn::RumelMain, argc, argv);
}
